/*
 * Resolves role names to bit numbers by scanning one process-wide role list on each call, so a
 * list replaced through setRoles takes effect at the next lookup.
 */
#include "utils/acl_role_bits.h"

namespace {
QList<AclRole>& systemRoles() {
  // Created on first use, which avoids depending on the initialisation order of static objects
  // elsewhere.
  static QList<AclRole> roles;
  return roles;
}
}  // namespace

const QList<AclRole>& AclRoleBits::roles() {
  return systemRoles();
}

void AclRoleBits::setRoles(QList<AclRole> roles) {
  systemRoles() = std::move(roles);
}

std::optional<int> AclRoleBits::_resolveBitByName(const QString& name) {
  const QString wanted = name.trimmed().toLower();
  for (const AclRole& role : roles()) {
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

int AclRoleBits::admin() {
  return _resolveBitByName(QStringLiteral("admin")).value_or(2);
}

QList<int> AclRoleBits::privileged() {
  return {root(), admin()};
}
