#include "utils/acl_role_bits.h"

#include "helpers/services/session/system_info_service.h"

std::optional<int> AclRoleBits::_resolveBitByName(const QString& name) {
  const QString wanted = name.trimmed().toLower();
  for (const AclRole& role : SystemInfoService::instance().info().aclList) {
    if (role.name.trimmed().toLower() == wanted) return int(role.bit);
  }
  return std::nullopt;
}

int AclRoleBits::user() {
  return _resolveBitByName(QStringLiteral("user")).value_or(3);
}

int AclRoleBits::root() {
  return _resolveBitByName(QStringLiteral("root")).value_or(1);
}

int AclRoleBits::admin() { return _resolveBitByName(QStringLiteral("admin")).value_or(2); }

QList<int> AclRoleBits::privileged() { return {root(), admin()}; }
