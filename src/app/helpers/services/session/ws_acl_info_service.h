#pragma once

#include <QList>

#include "domain/entities/acl_role.h"

// The role list of the connected workspace (names and bit numbers), loaded when a workspace is
// entered and emptied when its session ends. The list is kept where the workspace role bits look it
// up by name (WsAclRoleBits); this service sets it.
class WsAclInfoService {
 public:
  static WsAclInfoService& instance();

  const QList<AclRole>& aclWsList() const;
  void setAclWsList(QList<AclRole> list);
  void clear();
};
