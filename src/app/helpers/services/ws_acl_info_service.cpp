/*
 * Provides one shared instance, built on first use.
 */
#include "helpers/services/ws_acl_info_service.h"

WsAclInfoService& WsAclInfoService::instance() {
  static WsAclInfoService service;
  return service;
}
