/*
 * Builds the replies of the fake backend and encodes their error details by hand in protobuf wire
 * form. The factories start a reply as either a message or a status, and the with... methods add
 * to it and return the same object, so calls can be chained. Details are kept as pairs of type URL
 * and bytes until encodedDetails wraps them in one google.rpc.Status, so a detail may be added at
 * any point before that call.
 */
#include "fake_backend/fake_reply.h"

#include "core/config.h"

#include <google/protobuf/message.h>

#include <cstdint>

namespace test {
namespace {

// The fake writes google.rpc.Status and ErrorInfo in their wire form itself: it is what the service
// sends, and it keeps the fake independent of how the client decodes them.
class WireWriter {
 public:
  void string(int field, const std::string& value) {
    // Wire type 2 is length-delimited: tag, byte count, bytes. Nested messages have the same form,
    // so callers pass their encoding through here too.
    tag(field, 2);
    varint(value.size());
    _bytes += value;
  }
  void int32(int field, int value) {
    // proto3 leaves a zero scalar out; a reader takes the missing field as 0.
    if (value == 0) return;
    tag(field, 0);
    // Sign-extended to 64 bits first, as protobuf encodes int32: a negative value takes ten bytes.
    varint(static_cast<uint64_t>(static_cast<int64_t>(value)));
  }
  std::string take() { return std::move(_bytes); }

 private:
  void tag(int field, int wireType) {
    // Field 1 with wire type 2 gives 1 << 3 | 2 = 0x0A.
    varint(static_cast<uint64_t>(field) << 3 | static_cast<uint64_t>(wireType));
  }
  void varint(uint64_t value) {
    // Seven bits at a time, lowest first, with the high bit set while more follow: 300 becomes
    // 0xAC 0x02.
    for (; value >= 0x80; value >>= 7) _bytes += static_cast<char>((value & 0x7f) | 0x80);
    _bytes += static_cast<char>(value);
  }

  std::string _bytes;
};

const char* const kTypeUrlPrefix = "type.googleapis.com/";

}  // namespace

FakeReply FakeReply::message(const google::protobuf::Message& response) {
  FakeReply reply;
  reply._isMessage = true;
  reply._responseType = response.GetDescriptor()->full_name();
  reply._responseBytes = response.SerializeAsString();
  return reply;
}

FakeReply FakeReply::status(grpc::StatusCode code, std::string message) {
  FakeReply reply;
  reply._code = code;
  reply._statusMessage = std::move(message);
  return reply;
}

FakeReply FakeReply::serviceError(const FakeServiceError& error) {
  FakeErrorInfo info{std::to_string(error.code), error.domain, {}};
  info.metadata["http"] = std::to_string(error.http);
  info.metadata["grpc"] = std::to_string(static_cast<int>(error.grpc));
  if (!error.messageEn.empty()) info.metadata["message_en"] = error.messageEn;
  if (!error.messageRu.empty()) info.metadata["message_ru"] = error.messageRu;
  if (!error.detail.empty()) info.metadata["detail"] = error.detail;
  const std::string& text = !error.messageEn.empty() ? error.messageEn : error.messageRu;
  return status(error.grpc, text).withErrorInfo(std::move(info));
}

FakeReply& FakeReply::withErrorInfo(FakeErrorInfo info) {
  WireWriter out;
  out.string(1, info.reason);
  out.string(2, info.domain.empty() ? config::errorDomain().toStdString() : info.domain);
  for (const auto& [key, value] : info.metadata) {
    // On the wire a map is a repeated message with the key in field 1 and the value in field 2.
    WireWriter entry;
    entry.string(1, key);
    entry.string(2, value);
    out.string(3, entry.take());
  }
  _details.push_back({std::string(kTypeUrlPrefix) + "google.rpc.ErrorInfo", out.take()});
  return *this;
}

FakeReply& FakeReply::withDetail(const google::protobuf::Message& detail) {
  _details.push_back({kTypeUrlPrefix + detail.GetDescriptor()->full_name(), detail.SerializeAsString()});
  return *this;
}

FakeReply& FakeReply::withAppended(const std::string& bytes) {
  _responseBytes += bytes;
  // Counted so that recordedBytes can cut exactly these bytes off the end again.
  _appended += bytes.size();
  return *this;
}

FakeReply& FakeReply::withTrailer(std::string key, std::string value) {
  _trailers.emplace_back(std::move(key), std::move(value));
  return *this;
}

std::string FakeReply::encodedDetails() const {
  if (_details.empty()) return {};
  WireWriter status;
  status.int32(1, static_cast<int>(_code));
  if (!_statusMessage.empty()) status.string(2, _statusMessage);
  for (const Detail& detail : _details) {
    WireWriter any;
    any.string(1, detail.typeUrl);
    any.string(2, detail.value);
    status.string(3, any.take());
  }
  return status.take();
}

}  // namespace test
