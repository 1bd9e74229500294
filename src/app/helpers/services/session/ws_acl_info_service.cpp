#include "helpers/services/session/ws_acl_info_service.h"

WsAclInfoService& WsAclInfoService::instance() {
  static WsAclInfoService service;
  return service;
}
