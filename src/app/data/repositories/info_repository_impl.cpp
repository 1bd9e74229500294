#include "data/repositories/info_repository_impl.h"

#include "data/api_client_info.h"
#include "data/models/model_rules.h"
#include "data/models/user_models.h"

InfoRepositoryImpl::InfoRepositoryImpl(std::shared_ptr<InfoApiClient> baseClient)
    : _client(std::move(baseClient)) {}

QCoro::Task<QList<AclRole>> InfoRepositoryImpl::getAclInfo() {
  const QList<AclRoleModel> roles = co_await _client->getAclInfo();
  co_return toDomainList(roles);
}

QCoro::Task<QList<AclRole>> InfoRepositoryImpl::getAclWsInfo() {
  const QList<AclRoleModel> roles = co_await _client->getAclWsInfo();
  co_return toDomainList(roles);
}
