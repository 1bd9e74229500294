// RefreshingApiClient: InfoService.
#include "data/refreshing_api_client_info.h"
#include "data/refreshing_api_client_modes.h"
#include "domain/entities/acl_role.h"

// Open mode checks no token, so this can be called with neither a session nor a workspace held.
QCoro::Task<QList<AclRole>> RefreshingInfoApi::getAclInfo() {
  return open(&Api::getAclInfo);
}

QCoro::Task<QList<AclRole>> RefreshingInfoApi::getAclWsInfo() {
  return open(&Api::getAclWsInfo);
}
