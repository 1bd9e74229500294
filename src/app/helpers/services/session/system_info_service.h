#pragma once

#include "domain/entities/acl_role.h"

// The service's system role list (names and bit numbers), loaded once a user is signed in and emptied
// at logout. The list itself is kept where the role bits of the access checks look it up by name
// (AclRoleBits); this service sets it and remembers whether it has been loaded.
class SystemInfoService {
 public:
  static SystemInfoService& instance();

  SystemInfo info() const { return SystemInfo{aclList()}; }
  void setInfo(SystemInfo info);
  void clear();

  // The system roles in the service's order.
  const QList<AclRole>& aclList() const;
  void setAclList(QList<AclRole> list) { setInfo(SystemInfo{std::move(list)}); }

  // True when the system role list has been loaded.
  bool hasAclInfo() const { return _loaded; }

 private:
  bool _loaded = false;
};
