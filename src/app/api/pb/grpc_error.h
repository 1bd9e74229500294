#pragma once

#include <exception>
#include <map>
#include <memory>
#include <string>

namespace google::rpc {
class Status;
}

// The failure of a remote call as gRPC reported it: the status code, the status message, the rich error
// details of the "grpc-status-details-bin" trailer and the trailing metadata, all as received. The
// stubs raise it for every status other than OK; the API client turns it into ApiException.
class GrpcError : public std::exception {
 public:
  using Metadata = std::multimap<std::string, std::string>;

  // `rawDetails` is the serialized google.rpc.Status of the details trailer, or empty when the call had
  // none; it is decoded here once.
  GrpcError(int code, std::string message, std::string rawDetails = {}, Metadata trailers = {});

  int code() const { return _code; }
  const std::string& message() const { return _message; }

  // The decoded rich status; null when the call carried no details or they could not be decoded.
  const google::rpc::Status* details() const { return _details.get(); }
  const std::string& rawDetails() const { return _rawDetails; }

  const Metadata& trailers() const { return _trailers; }

  // "gRPC status 14: message"
  const char* what() const noexcept override { return _what.c_str(); }

 private:
  int _code;
  std::string _message;
  std::string _rawDetails;
  std::shared_ptr<const google::rpc::Status> _details;
  Metadata _trailers;
  std::string _what;
};
