#pragma once

#include <QList>
#include <QString>

// A role of the service's ACL: its name and its bit number in ACL masks.
struct AclRole {
  QString name{};
  qint64 bit = 0;
};

// The system roles in the order the service listed them. The default, with no roles, stands for a
// role list not loaded yet.
struct SystemInfo {
  QList<AclRole> aclList{};
};
