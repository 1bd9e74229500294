// GrpcApiClient: CheckService.
#include "data/grpc_api_client_check.h"
#include "api/pb/check.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/auth_models.h"

using namespace grpc_api_detail;

// Takes no token: the call runs with the options from open(), and the request is an empty message.
// The lambda turns the protobuf reply into the model before it reaches the caller.
QCoro::Task<HealthResponseModel> GrpcCheckApi::health() {
  auto convert = [](const zenmor::HealthResponse& reply) { return HealthResponseModel::fromProto(reply); };
  auto call = _grpc().call(QStringLiteral("CheckService.Health"), zenmor::HealthRequest(),
                           &zenmor::CheckServiceClient::health, _grpc().open(), convert);
  co_return co_await std::move(call);
}
