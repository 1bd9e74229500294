#pragma once

#include <grpcpp/support/status_code_enum.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace google::protobuf {
class Message;
}

namespace test {

// A `google.rpc.ErrorInfo` detail. Empty `domain`: the client's configured error domain.
struct FakeErrorInfo {
  std::string reason{};
  std::string domain{};
  std::map<std::string, std::string> metadata{};
};

// The service's own error as it sends it: a gRPC status whose details carry one ErrorInfo of the
// service's domain, the application code as its reason and the five metadata keys the client reads.
// Empty texts are left out of the metadata.
struct FakeServiceError {
  int code = 0;
  int http = 400;
  grpc::StatusCode grpc = grpc::StatusCode::FAILED_PRECONDITION;
  std::string messageEn{};
  std::string messageRu{};
  std::string detail{};
  std::string domain{};  // empty: the client's configured error domain
};

// What the fake answers to one call: a response message, or a failed status with optional rich
// details; either may carry trailing metadata.
class FakeReply {
 public:
  // A response. Its type must be the method's response type (the fake fails the call otherwise).
  static FakeReply message(const google::protobuf::Message& response);
  // A failed status without details. OK gives an empty response of the method's type.
  static FakeReply status(grpc::StatusCode code, std::string message = {});
  // The service's error: the status of `error.grpc` carrying an ErrorInfo (see FakeServiceError).
  static FakeReply serviceError(const FakeServiceError& error);
  // The status a call gets when its deadline has run out.
  static FakeReply deadlineExceeded() {
    return status(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded");
  }

  // Adds an ErrorInfo detail to a failed status.
  FakeReply& withErrorInfo(FakeErrorInfo info);
  // Adds any message as a detail (packed as google.protobuf.Any).
  FakeReply& withDetail(const google::protobuf::Message& detail);
  // Adds a trailing metadata entry, such as ("http-status", "413").
  FakeReply& withTrailer(std::string key, std::string value);
  // Appends bytes to a response's encoding as it goes out (encodings joined merge: rows in the wire form
  // of a list lengthen it), without making a message of them.
  FakeReply& withAppended(const std::string& bytes);

  bool isMessage() const { return _isMessage; }
  grpc::StatusCode code() const { return _code; }
  const std::string& statusMessage() const { return _statusMessage; }
  const std::string& responseType() const { return _responseType; }
  const std::string& responseBytes() const { return _responseBytes; }
  // The response's bytes without those appended: what the record of calls keeps.
  std::string recordedBytes() const { return _responseBytes.substr(0, _responseBytes.size() - _appended); }
  // The serialized google.rpc.Status of the "grpc-status-details-bin" trailer; empty without details.
  std::string encodedDetails() const;
  const std::vector<std::pair<std::string, std::string>>& trailers() const { return _trailers; }

 private:
  struct Detail {
    std::string typeUrl;
    std::string value;
  };

  bool _isMessage = false;
  grpc::StatusCode _code = grpc::StatusCode::OK;
  std::string _statusMessage;
  std::string _responseType;
  std::string _responseBytes;
  std::size_t _appended = 0;
  std::vector<Detail> _details;
  std::vector<std::pair<std::string, std::string>> _trailers;
};

}  // namespace test
