#include "utils/ws_acl_role_bits.h"

#include "helpers/services/session/ws_acl_info_service.h"

std::optional<int> WsAclRoleBits::_resolveBitByName(const QString& name) {
  const QString wanted = name.trimmed().toLower();
  for (const AclRole& role : WsAclInfoService::instance().aclWsList()) {
    if (role.name.trimmed().toLower() == wanted) return int(role.bit);
  }
  return std::nullopt;
}

int WsAclRoleBits::manager() {
  return _resolveBitByName(QStringLiteral("manager")).value_or(1);
}
int WsAclRoleBits::assistant() {
  return _resolveBitByName(QStringLiteral("assistant")).value_or(2);
}
int WsAclRoleBits::owner() {
  return _resolveBitByName(QStringLiteral("owner")).value_or(3);
}

QList<int> WsAclRoleBits::managerOrAbove() {
  return {owner(), assistant(), manager()};
}
