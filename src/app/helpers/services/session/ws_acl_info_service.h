#pragma once

#include <QList>

#include "domain/entities/acl_role.h"

// The role list of the connected workspace (names and bit numbers), loaded when a workspace is
// entered and emptied when its session ends. The workspace role bits are looked up in it by name.
class WsAclInfoService {
 public:
  static WsAclInfoService& instance();

  const QList<AclRole>& aclWsList() const { return _aclWsList; }
  void setAclWsList(QList<AclRole> list) { _aclWsList = std::move(list); }
  void clear() { _aclWsList.clear(); }

 private:
  QList<AclRole> _aclWsList;
};
