/*
 * Each guard reads the session singletons at the moment of the call and answers with the path to
 * go to instead, or with nothing to let the route open; the requested route plays no part. All
 * three test the sign-in first, so a signed-out user gets the login page before rights or the
 * workspace are looked at.
 */
#include "helpers/services/session/route_middlewares.h"

#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"

namespace {
const QString kLogin = QStringLiteral("/auth/login");
}

std::optional<QString> AuthMiddleware::redirect(const QString&) const {
  if (AuthService::instance().isSignedIn()) return std::nullopt;
  return kLogin;
}

std::optional<QString> AclMiddleware::redirect(const QString&) const {
  const AuthService& auth = AuthService::instance();
  if (!auth.isSignedIn()) return kLogin;
  // An empty list passes unasked: with an empty all-list and an any-list of {3}, bit 3 alone
  // decides.
  const bool allOk = _all.isEmpty() || auth.hasPermissionsAllSync(_all);
  const bool anyOk = _any.isEmpty() || auth.hasPermissionsAnySync(_any);
  if (allOk && anyOk) return std::nullopt;
  return Navigator::notFoundRoute;
}

std::optional<QString> WorkspaceSessionMiddleware::redirect(const QString&) const {
  if (!AuthService::instance().isSignedIn()) return kLogin;
  if (WorkspaceSessionService::instance().isConnected()) return std::nullopt;
  return QStringLiteral("/app/workspace/list");
}
