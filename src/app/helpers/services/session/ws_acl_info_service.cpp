/*
 * Holds no state of its own: reads and writes go straight to the list in WsAclRoleBits, and
 * clearing stores an empty one.
 */
#include "helpers/services/session/ws_acl_info_service.h"

#include "utils/ws_acl_role_bits.h"

WsAclInfoService& WsAclInfoService::instance() {
  static WsAclInfoService service;
  return service;
}

const QList<AclRole>& WsAclInfoService::aclWsList() const {
  return WsAclRoleBits::roles();
}

void WsAclInfoService::setAclWsList(QList<AclRole> list) {
  WsAclRoleBits::setRoles(std::move(list));
}

void WsAclInfoService::clear() {
  WsAclRoleBits::setRoles({});
}
