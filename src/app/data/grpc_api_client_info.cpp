// GrpcApiClient: InfoService.
#include "data/grpc_api_client_info.h"
#include "api/pb/info.client.h"
#include "data/grpc_api_client_call.h"
#include "data/models/user_models.h"

using namespace grpc_api_detail;

namespace {

// One converter serves both calls below, since they have different request types but the same
// reply type.
QList<AclRole> rolesOf(const zenmor::AclInfoResponse& reply) {
  return entityListOf<AclRoleModel>(reply.roles());
}

}  // namespace

// Works without a token: the options come from open(), not bearer().
QCoro::Task<QList<AclRole>> GrpcInfoApi::getAclInfo() {
  co_return co_await _grpc().call(QStringLiteral("InfoService.GetAclInfo"), zenmor::GetAclInfoRequest(),
                                  &zenmor::InfoServiceClient::getAclInfo, _grpc().open(), rolesOf);
}

// Differs from getAclInfo only in the request type and the stub method, which must be changed
// together because they have to match.
QCoro::Task<QList<AclRole>> GrpcInfoApi::getAclWsInfo() {
  co_return co_await _grpc().call(QStringLiteral("InfoService.GetAclWsInfo"), zenmor::GetAclWsInfoRequest(),
                                  &zenmor::InfoServiceClient::getAclWsInfo, _grpc().open(), rolesOf);
}
