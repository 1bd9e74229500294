#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// A reply's bytes in the pieces gRPC received them in, in order, read where they lie: a reply of 64 MiB
// comes in thousands of pieces, and joined into one it would be held twice while it is decoded.
class GrpcReplyBytes {
 public:
  // `pieces` point into bytes that `letGo` frees (none: bytes the caller keeps).
  explicit GrpcReplyBytes(std::vector<std::string_view> pieces, std::function<void()> letGo = {})
      : _pieces(std::move(pieces)), _letGo(std::move(letGo)) {}
  // One piece the caller keeps.
  explicit GrpcReplyBytes(std::string_view whole) : _pieces{whole} {}
  GrpcReplyBytes(const GrpcReplyBytes&) = delete;
  GrpcReplyBytes& operator=(const GrpcReplyBytes&) = delete;
  ~GrpcReplyBytes() { letGo(); }

  const std::vector<std::string_view>& pieces() const { return _pieces; }
  std::size_t size() const {
    std::size_t size = 0;
    for (const std::string_view piece : _pieces) size += piece.size();
    return size;
  }
  // The pieces joined, in one copy.
  std::string joined() const {
    std::string whole;
    whole.reserve(size());
    for (const std::string_view piece : _pieces) whole.append(piece);
    return whole;
  }
  // Frees the bytes, and there are no pieces after: a decoding calls it as soon as it has what it keeps
  // of them, so that a huge reply is not held beside what it became.
  void letGo() {
    _pieces.clear();
    if (_letGo) std::exchange(_letGo, {})();
  }

 private:
  std::vector<std::string_view> _pieces;
  std::function<void()> _letGo;
};

// What a call does with its reply's bytes, away from the UI thread: the API client parses, cuts and
// converts the reply there, so that an answer of any size costs the window nothing.
class GrpcReplyDecoding {
 public:
  virtual ~GrpcReplyDecoding() = default;
  // On a decoding thread, once the call has succeeded: the reply's bytes as they came. False when they do
  // not decode as the reply, and the call then fails with status 13 as a reply the library could not
  // read. Whatever else it makes of them (its value, its own failure) it keeps for the caller, who reads
  // it on the UI thread once the call has completed. Throws nothing.
  virtual bool decode(std::string_view reply) noexcept = 0;
  // The same, as the call hands the reply over: in its pieces. This one joins them into one copy, lets
  // the pieces go and decodes the copy; a decoding that reads the pieces in place (and lets them go once
  // it has what it keeps) holds a huge reply once instead of twice.
  virtual bool decodePieces(GrpcReplyBytes& reply) noexcept {
    std::string whole;
    try {
      whole = reply.joined();
    } catch (...) {  // out of memory: the reply is not read
      return false;
    }
    reply.letGo();
    return decode(whole);
  }
  // The reply's type, for the failure's text.
  virtual std::string replyType() const = 0;
};

// Per-call options of a service stub operation. Empty options send the call with no deadline and no
// metadata; the API client chooses the deadline and the bearer token of every call.
struct GrpcCallOptions {
  // How long the call may take, counted from its start: the call's deadline. None: no deadline.
  std::optional<std::chrono::milliseconds> timeout;
  // Request metadata, key → value. Keys are made of a-z, 0-9, "-", "_" and "."; values are printable
  // ASCII unless the key ends in "-bin". A call with other metadata fails with status 13 unsent.
  std::map<std::string, std::string> metadata;
  // Where the reply goes, when not into the operation's own answer: with a decoding the answer the
  // operation completes with stays empty, and the decoding holds what the reply became.
  std::shared_ptr<GrpcReplyDecoding> decoding;
};
