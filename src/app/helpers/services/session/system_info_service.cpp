/*
 * Forwards the role list to AclRoleBits and keeps only the loaded flag itself.
 */
#include "helpers/services/session/system_info_service.h"

#include "utils/acl_role_bits.h"

SystemInfoService& SystemInfoService::instance() {
  static SystemInfoService service;
  return service;
}

const QList<AclRole>& SystemInfoService::aclList() const {
  return AclRoleBits::roles();
}

void SystemInfoService::setInfo(SystemInfo info) {
  AclRoleBits::setRoles(std::move(info.aclList));
  // Set for an empty list too: it tells that setInfo() ran, not that roles exist.
  _loaded = true;
}

void SystemInfoService::clear() {
  AclRoleBits::setRoles({});
  _loaded = false;
}
