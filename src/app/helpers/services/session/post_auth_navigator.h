#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// The landing rule: which route opens after start-up and after every sign-in, and the per-user memory
// of the last application route it prefers.

// The route's path, trimmed, without query or fragment; "" for a blank route.
QString normalizeAppRoute(const QString& route);
// Whether the route is remembered: an "/app/" route (not "/", "/auth/…" or "/error/…").
bool shouldRememberAppRoute(const QString& route);
// "/app/ws" and everything under it.
bool isWorkspaceSessionRoute(const QString& route);
// Whether a remembered route may be opened after sign-in: a remembered route outside the workspace,
// other than "/app/notifications/broadcast"; an administrative route only for a privileged user.
bool isRestorableHomeRoute(const QString& route, bool privileged);
// The restorable remembered route, else the role default: "/app/workspace/list" for the user role bit,
// "/app/contact/member_list" for a privileged user, else "/".
QString resolvePostAuthRoute(bool privileged, bool hasUserBit, const std::optional<QString>& remembered);

class PostAuthNavigator {
 public:
  static PostAuthNavigator& instance();

  // Opens the landing route. An explicit target (other than "/") opens when it names a route of the
  // table, else the not-found page opens; its own guards then apply.
  QCoro::Task<> openLanding(std::optional<QString> explicitNext = std::nullopt);

  // Remembers an application route for the signed-in user (the routing callback).
  void rememberRoute(const std::optional<QString>& route);

 private:
  void _go(const QString& path);
};
