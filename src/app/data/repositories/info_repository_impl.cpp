/*
 * Fetches two lists of access roles, each by one client call, and returns them as the client gives
 * them.
 */
#include "data/repositories/info_repository_impl.h"

#include "data/api_client_info.h"
#include "domain/entities/acl_role.h"

InfoRepositoryImpl::InfoRepositoryImpl(std::shared_ptr<InfoApiClient> baseClient)
    : _client(std::move(baseClient)) {}

QCoro::Task<QList<AclRole>> InfoRepositoryImpl::getAclInfo() {
  co_return co_await _client->getAclInfo();
}

QCoro::Task<QList<AclRole>> InfoRepositoryImpl::getAclWsInfo() {
  co_return co_await _client->getAclWsInfo();
}
