#pragma once

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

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
