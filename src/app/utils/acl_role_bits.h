#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/acl_role.h"

// Bit numbers of the named system roles, looked up in the loaded system role list, with the numbers
// the service uses by default while the list is not loaded or does not name the role. The session
// layer hands the list over (setRoles) when it loads or forgets it.
class AclRoleBits {
 public:
  // The system role list the bits are looked up in; empty until the session layer sets it.
  static const QList<AclRole>& roles();
  static void setRoles(QList<AclRole> roles);

  // The bit of the "user" role; 3 when not named.
  static int user();
  // The bits of "root" and "admin"; 1 and 2 when not named.
  static QList<int> privileged();
  // The bit of "root"; 1 when not named.
  static int root();
  // The bit of "admin"; 2 when not named.
  static int admin();

  // The bit of the role whose trimmed, lower-cased name equals the trimmed, lower-cased `name`;
  // the first match wins; nothing when the list does not name it (also while it is empty).
  static std::optional<int> _resolveBitByName(const QString& name);
};
