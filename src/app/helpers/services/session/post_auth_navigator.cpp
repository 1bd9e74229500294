/*
 * Picks the page to open once a session is established and stores the page to return to next time.
 * openLanding takes an explicit target first; otherwise it combines the role bits held by
 * AuthService with the route stored for that user, and the free functions decide between them
 * without touching any state. rememberRoute writes under the same user id and in the same
 * normalised form that openLanding reads back, so AuthService must know the user before either can
 * use a stored route.
 */
#include "helpers/services/session/post_auth_navigator.h"

#include <QSet>
#include <QUrl>

#include "core/dev_log.h"
#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/storage/local_storage.h"
#include "utils/acl_role_bits.h"

namespace {
const QSet<QString>& administrativePaths() {
  static const QSet<QString> paths{
      QStringLiteral("/app/contact/member_list"), QStringLiteral("/app/contact/org_list"),
      QStringLiteral("/app/admin/unit_list"),     QStringLiteral("/app/admin/workspace_list"),
      QStringLiteral("/app/admin/tariffs"),       QStringLiteral("/app/admin/issues"),
      QStringLiteral("/app/admin/broadcasts"),    QStringLiteral("/app/admin/broadcast-templates"),
      QStringLiteral("/app/admin/inbox"),
  };
  return paths;
}
}  // namespace

// Reduces a route to its bare path, so "/app/ws?id=7" becomes "/app/ws". Text that does not parse,
// or has no path, comes back trimmed; the result is empty only for blank input.
QString normalizeAppRoute(const QString& route) {
  const QString trimmed = route.trimmed();
  if (trimmed.isEmpty()) return QString();
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid()) return trimmed;
  const QString path = url.path().trimmed();
  return path.isEmpty() ? trimmed : path;
}

bool shouldRememberAppRoute(const QString& route) {
  const QString path = normalizeAppRoute(route);
  if (path.isEmpty() || path == u"/" || path.startsWith(u"/auth/") || path.startsWith(u"/error/"))
    return false;
  return path.startsWith(u"/app/");
}

bool isWorkspaceSessionRoute(const QString& route) {
  const QString path = normalizeAppRoute(route);
  // The slash in the prefix keeps a sibling such as "/app/wsx" from counting as a workspace route.
  return path == u"/app/ws" || path.startsWith(u"/app/ws/");
}

bool isRestorableHomeRoute(const QString& route, bool privileged) {
  const QString path = normalizeAppRoute(route);
  if (!shouldRememberAppRoute(path)) return false;
  // A workspace is never connected right after sign-in.
  if (isWorkspaceSessionRoute(path)) return false;
  if (path == u"/app/notifications/broadcast") return false;
  if (administrativePaths().contains(path)) return privileged;
  return true;
}

// A restorable remembered route beats the role defaults, and the user bit beats privilege. With
// "/app/admin/tariffs?page=2" remembered, a privileged user lands on "/app/admin/tariffs"; without
// privilege but with the user bit, on the workspace list.
QString resolvePostAuthRoute(bool privileged, bool hasUserBit, const std::optional<QString>& remembered) {
  if (remembered && !remembered->trimmed().isEmpty() && isRestorableHomeRoute(*remembered, privileged)) {
    return normalizeAppRoute(*remembered);
  }
  if (hasUserBit) return QStringLiteral("/app/workspace/list");
  if (privileged) return QStringLiteral("/app/contact/member_list");
  return QStringLiteral("/");
}

PostAuthNavigator& PostAuthNavigator::instance() {
  static PostAuthNavigator navigator;
  return navigator;
}

QCoro::Task<> PostAuthNavigator::openLanding(std::optional<QString> explicitNext) {
  // 1. An explicit target: only a path of the route table (with its query), so that a crafted "next"
  //    cannot lead anywhere else.
  const QString next = explicitNext.value_or(QString()).trimmed();
  if (!next.isEmpty() && next != u"/") {
    const QUrl url(next);
    // The authority test is needed beside the leading slash: "//host/x" starts with one too, yet
    // names a host.
    const bool isPath =
        url.isValid() && url.scheme().isEmpty() && url.authority().isEmpty() && next.startsWith(u'/');
    const bool known = isPath && NavigationService::navigatorKey().findPage(url.path()) != nullptr;
    _go(known ? next : Navigator::notFoundRoute);
    co_return;
  }
  // 2. The role bits need the system role list.
  if (!SystemInfoService::instance().hasAclInfo()) co_await AuthService::instance().getAclInfo();
  // 3. The role flags and the remembered route of this user.
  AuthService& auth = AuthService::instance();
  const bool hasUserBit = auth.hasPermissionSync(AclRoleBits::user());
  const bool privileged = auth.hasPermissionsAnySync(AclRoleBits::privileged());
  const std::optional<QString> remembered =
      auth.userId().isEmpty() ? std::nullopt : LocalStorage::getLastAppRoute(auth.userId());
  _go(resolvePostAuthRoute(privileged, hasUserBit, remembered));
}

// The query is dropped before storing, so a page is later reopened without its parameters.
void PostAuthNavigator::rememberRoute(const std::optional<QString>& route) {
  if (!route || !shouldRememberAppRoute(*route)) return;
  const QString userId = AuthService::instance().userId();
  if (userId.isEmpty()) return;
  // Not awaited: the write completes on its own and reports failure only by its result.
  launchIn(nullptr, LocalStorage::setLastAppRoute(normalizeAppRoute(*route), userId),
           QStringLiteral("rememberRoute"));
}

void PostAuthNavigator::_go(const QString& path) {
  Navigator& navigator = NavigationService::navigatorKey();
  // Leaves the page stack alone when the target is already the current route.
  if (navigator.currentRoute() == path) return;
  navigator.offAllNamed(path);
}
