#include "api/pb/grpc_error.h"

#include "api/pb/google/rpc/status.pb.h"

GrpcError::GrpcError(int code, std::string message, std::string rawDetails, Metadata trailers)
    : _code(code),
      _message(std::move(message)),
      _rawDetails(std::move(rawDetails)),
      _trailers(std::move(trailers)),
      _what("gRPC status " + std::to_string(_code) + ": " + _message) {
  if (_rawDetails.empty()) return;
  auto status = std::make_shared<google::rpc::Status>();
  // A details trailer that does not decode is kept raw only: the status code still tells what failed.
  if (status->ParseFromString(_rawDetails)) _details = std::move(status);
}
