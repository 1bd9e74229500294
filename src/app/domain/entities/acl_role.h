#pragma once

#include <QList>
#include <QSet>
#include <QString>

// A role of the service's ACL: its name and its bit number in ACL masks.
struct AclRole {
  QString name{};
  qint64 bit = 0;
};

// The roles that can be held or given, in the list's order: a role is a bit of the 64-bit rights mask,
// so a role of a bit outside it names nothing, and a second role of a bit already listed is the same
// right. A service's list is a handful; one of thousands (a bit listed again and again) is neither laid
// out nor offered role by role.
inline QList<AclRole> distinctRoleBits(const QList<AclRole>& roles) {
  QList<AclRole> distinct;
  QSet<qint64> listed;
  for (const AclRole& role : roles) {
    if (role.bit < 0 || role.bit > 63 || listed.contains(role.bit)) continue;
    listed.insert(role.bit);
    distinct.append(role);
  }
  return distinct;
}

// The system roles in the order the service listed them. The default, with no roles, stands for a
// role list not loaded yet.
struct SystemInfo {
  QList<AclRole> aclList{};
};
