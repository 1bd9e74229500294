#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/acl_role.h"

// Display texts of the system permissions, from "assets/perm/acl_perm.json" in the current UI language
// (English when the language has none). The file must give every bit English and Russian texts. A bit
// with neither a text nor a role of the system role list to name it is an error of the shipped data:
// the resolvers then throw std::logic_error.
class AclPermissionLocalizer {
 public:
  static inline const QString assetPath = QStringLiteral("assets/perm/acl_perm.json");

  // Loads and checks the file once per process; a PermissionFormatError is raised to the caller and
  // the next call tries again.
  static QCoro::Task<> ensureLoaded();
  static bool isLoaded();

  static QString resolveRoleName(const AclRole& role);
  static QString resolveRoleDescription(const AclRole& role);
  static QString resolveBitName(qint64 bit);
  static QString resolveBitDescription(qint64 bit);

  static void resetForTesting();
};

// Display texts of the workspace permissions, from "assets/perm/ws_perm.json"; where a bit has no text,
// the name of its role in the workspace role list, else the bit number.
class WsPermissionLocalizer {
 public:
  static inline const QString assetPath = QStringLiteral("assets/perm/ws_perm.json");

  static QCoro::Task<> ensureLoaded();
  static bool isLoaded();

  static QString resolveRoleName(const AclRole& role);
  static QString resolveRoleDescription(const AclRole& role);
  static QString resolveBitName(qint64 bit);

  static void resetForTesting();
};
