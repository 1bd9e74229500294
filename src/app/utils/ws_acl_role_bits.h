#pragma once

#include <QList>
#include <QString>

#include <optional>

// Bit numbers of the named roles of the connected workspace, looked up in its role list, with the
// numbers the service uses by default while the list is not loaded or does not name the role.
class WsAclRoleBits {
 public:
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
