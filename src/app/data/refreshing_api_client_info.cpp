// RefreshingApiClient: InfoService.
#include "data/refreshing_api_client_info.h"
#include "data/models/user_models.h"
#include "data/refreshing_api_client_modes.h"

QCoro::Task<QList<AclRoleModel>> RefreshingInfoApi::getAclInfo() {
  return open(&Api::getAclInfo);
}

QCoro::Task<QList<AclRoleModel>> RefreshingInfoApi::getAclWsInfo() {
  return open(&Api::getAclWsInfo);
}
