#pragma once

#include <QList>
#include <QString>

#include <optional>

#include "domain/entities/acl_role.h"

// Bit numbers of the named roles of the connected workspace, looked up in its role list, with the
// numbers the service uses by default while the list is not loaded or does not name the role. The
// workspace session hands the list over (setRoles) when it loads or forgets it.
class WsAclRoleBits {
 public:
  // The connected workspace's role list; empty until the session layer sets it.
  static const QList<AclRole>& roles();
  static void setRoles(QList<AclRole> roles);

  // "manager"; 1 when not named.
  static int manager();
  // "assistant"; 2 when not named.
  static int assistant();
  // "owner"; 3 when not named.
  static int owner();
  // owner, assistant and manager, in this order.
  static QList<int> managerOrAbove();

  // The bit of the first role whose trimmed, lower-cased name equals the trimmed, lower-cased `name`.
  static std::optional<int> _resolveBitByName(const QString& name);
};
