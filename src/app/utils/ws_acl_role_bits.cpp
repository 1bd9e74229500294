/*
 * Resolves workspace role names to bit numbers from a process-wide list of its own, scanned anew
 * on each call, so a bit should not be kept across a setRoles call.
 */
#include "utils/ws_acl_role_bits.h"

namespace {
QList<AclRole>& workspaceRoles() {
  static QList<AclRole> roles;
  return roles;
}
}  // namespace

const QList<AclRole>& WsAclRoleBits::roles() {
  return workspaceRoles();
}

void WsAclRoleBits::setRoles(QList<AclRole> roles) {
  workspaceRoles() = std::move(roles);
}

std::optional<int> WsAclRoleBits::_resolveBitByName(const QString& name) {
  const QString wanted = name.trimmed().toLower();
  for (const AclRole& role : roles()) {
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
  // value_or covers a missing name only: a listed role keeps its own bit, even if that is 0.
  return _resolveBitByName(QStringLiteral("owner")).value_or(3);
}

QList<int> WsAclRoleBits::managerOrAbove() {
  return {owner(), assistant(), manager()};
}
