#pragma once

#include "domain/entities/acl_role.h"

// The service's system role list (names and bit numbers), loaded once a user is signed in and emptied
// at logout. The role bits of the access checks are looked up in it by name.
class SystemInfoService {
 public:
  static SystemInfoService& instance();

  const SystemInfo& info() const { return _info; }
  void setInfo(SystemInfo info);
  void clear();

  // The system roles in the service's order.
  const QList<AclRole>& aclList() const { return _info.aclList; }
  void setAclList(QList<AclRole> list) { setInfo(SystemInfo{std::move(list)}); }

  // True when the system role list has been loaded.
  bool hasAclInfo() const { return _loaded; }

 private:
  SystemInfo _info;
  bool _loaded = false;
};
