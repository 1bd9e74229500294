/*
 * Builds the application's route table, in which each entry joins a path, a factory for its page
 * widget and the guards attached to it. getPageRoute makes the guards first, shares them between
 * the entries, and finally adds the requirements found in the two maps that are keyed by path. The
 * maps are read during that call, so a requirement has to be entered before it. Page widgets are
 * not created here: the table holds factories, and a page comes into being when its factory is
 * called.
 */
#include "routes.h"

#include <memory>

#include "controller/auth/oauth_callback_controller.h"
#include "helpers/services/session/route_middlewares.h"
#include "utils/acl_role_bits.h"
#include "view/apps/admin/admin_broadcast_list_screen.h"
#include "view/apps/admin/admin_broadcast_template_list_screen.h"
#include "view/apps/admin/admin_inbox_list_screen.h"
#include "view/apps/admin/admin_tariff_list_screen.h"
#include "view/apps/admin/member_list_screen.h"
#include "view/apps/admin/org_list_screen.h"
#include "view/apps/admin/unit_list_screen.h"
#include "view/apps/admin/workspace_list_screen.h"
#include "view/apps/support/issue_list_screen.h"
#include "view/apps/support/notifications_list_screen.h"
#include "view/apps/tools/talvex_converter_screen.h"
#include "view/apps/workspace/workspace_list_screen.h"
#include "view/apps/workspace/ws_journal_list_screen.h"
#include "view/apps/workspace/ws_members_screen.h"
#include "view/apps/workspace/ws_org_list_screen.h"
#include "view/apps/workspace/ws_product_list_screen.h"
#include "view/apps/workspace/ws_reports_screen.h"
#include "view/apps/workspace/ws_stock_list_screen.h"
#include "view/apps/workspace/ws_supply_plan_list_screen.h"
#include "view/apps/workspace/ws_unit_list_screen.h"
#include "view/auth/forgot_password_screen.h"
#include "view/auth/login_screen.h"
#include "view/auth/oauth_callback_screen.h"
#include "view/auth/sign_up_screen.h"
#include "view/auth/verify_email_screen.h"
#include "view/error_pages/error_404_screen.h"
#include "view/home_screen.h"

// Role bits by path, passed as the first list of an AclMiddleware. The map is created on first use
// and returned by reference, so callers can fill it. A key must equal a path in the table exactly;
// otherwise it has no effect.
QMap<QString, QList<int>>& routeAclAll() {
  static QMap<QString, QList<int>> map;
  return map;
}

// The counterpart whose bits are passed as the second list of the same AclMiddleware.
QMap<QString, QList<int>>& routeAclAny() {
  static QMap<QString, QList<int>> map;
  return map;
}

namespace {
using Guards = std::vector<std::shared_ptr<const RouteMiddleware>>;
using PageFactory = std::function<QWidget*(const RouteSettings&)>;

// Works for a screen that can be constructed without arguments; one that needs the route's data
// gets a factory of its own, as the OAuth callback does.
template <typename Screen>
PageFactory screen() {
  // Each call makes a new screen without a parent, so nothing carries over from an earlier visit
  // and the caller has to take charge of it.
  return [](const RouteSettings&) -> QWidget* { return new Screen(); };
}
// The page of a provider's callback, with the query of the route it was opened with.
PageFactory oauthCallback(const char* provider) {
  // Copied into a QString that the factory keeps, so the factory does not depend on the pointer
  // later.
  const QString name = QString::fromLatin1(provider);
  return [name](const RouteSettings& route) -> QWidget* {
    OAuthCallbackInputs inputs;
    inputs.query = route.parameters;
    return new OAuthCallbackScreen(name, inputs);
  };
}
// Serves the error path itself and also the workspace billing, invitations and config paths, which
// keep their workspace guard.
PageFactory notFound() {
  return [](const RouteSettings&) -> QWidget* { return new Error404Screen(); };
}
}  // namespace

std::vector<GetPage> getPageRoute() {
  // 1. The role bits as the loaded role list names them (defaults before it is loaded).
  const auto auth = std::make_shared<const AuthMiddleware>();
  // The first list is empty, so only the second one, filled with the privileged bits, sets a
  // requirement.
  const auto privileged = std::make_shared<const AclMiddleware>(QList<int>{}, AclRoleBits::privileged());
  // The second list holds a single bit here, so the other privileged bits do not count.
  const auto rootOnly = std::make_shared<const AclMiddleware>(QList<int>{}, QList<int>{AclRoleBits::root()});
  // Entries under /app/ws carry this guard in place of auth; no entry in the table has both.
  const auto workspace = std::make_shared<const WorkspaceSessionMiddleware>();

  // The /auth pages and /error/404 start with no guards. Where an entry has two, the session guard
  // stands before the role guard.
  std::vector<GetPage> pages{
      {"/auth/login", screen<LoginScreen>(), {}},
      {"/auth/oauth/yandex", oauthCallback("yandex"), {}},
      {"/auth/oauth/vk", oauthCallback("vk"), {}},
      {"/auth/forgot_password", screen<ForgotPasswordScreen>(), {}},
      {"/auth/verify_email", screen<VerifyEmailScreen>(), {}},
      {"/auth/register_account", screen<SignUpScreen>(), {}},
      {"/", [](const RouteSettings&) -> QWidget* { return new HomeScreen(); }, {auth}},
      {"/error/404", notFound(), {}},
      {"/app/contact/member_list", screen<MemberListScreen>(), {auth, privileged}},
      {"/app/contact/org_list", screen<OrgListScreen>(), {auth, privileged}},
      {"/app/admin/unit_list", screen<UnitListScreen>(), {auth, privileged}},
      {"/app/admin/workspace_list", screen<AdminWorkspaceListScreen>(), {auth, privileged}},
      {"/app/admin/tariffs", screen<AdminTariffListScreen>(), {auth, privileged}},
      {"/app/workspace/list", screen<WorkspaceListScreen>(), {auth}},
      {"/app/tools/talvex-converter", screen<TalvexConverterScreen>(), {auth}},
      {"/app/notifications", screen<NotificationsListScreen>(), {auth}},
      {"/app/issues/mine", screen<MyIssuesScreen>(), {auth}},
      {"/app/admin/issues", screen<AdminIssuesScreen>(), {auth, privileged}},
      {"/app/admin/broadcasts", screen<AdminBroadcastListScreen>(), {auth, privileged}},
      {"/app/admin/broadcast-templates", screen<AdminBroadcastTemplateListScreen>(), {auth, privileged}},
      {"/app/admin/inbox", screen<AdminInboxListScreen>(), {auth, rootOnly}},
      {"/app/ws/users", screen<WsMembersScreen>(), {workspace}},
      {"/app/ws/orgs", screen<WsOrgListScreen>(), {workspace}},
      {"/app/ws/units", screen<WsUnitListScreen>(), {workspace}},
      {"/app/ws/products", screen<ProductListScreen>(), {workspace}},
      {"/app/ws/warehouses", screen<WsStockListScreen>(), {workspace}},
      {"/app/ws/supply-plans", screen<WsSupplyPlanListScreen>(), {workspace}},
      {"/app/ws/reports", screen<WsReportsScreen>(), {workspace}},
      {"/app/ws/journal", screen<WsJournalListScreen>(), {workspace}},
      // The members screen of the administrators' console: it needs the privileged bits here too.
      {"/app/ws/admin/users", screen<MemberListScreen>(), {workspace, privileged}},
      {"/app/ws/admin/billing", notFound(), {workspace}},
      {"/app/ws/admin/invitations", notFound(), {workspace}},
      {"/app/ws/admin/config", notFound(), {workspace}},
  };

  // 2. Requirements added by path without touching the table.
  for (GetPage& page : pages) {
    // value() gives an empty list for a path that is not in the map and, unlike operator[], adds
    // no entry for it.
    const QList<int> all = routeAclAll().value(page.name);
    const QList<int> any = routeAclAny().value(page.name);
    // Paths in neither map stay as they are. If routeAclAny held {3} for "/app/notifications",
    // that entry would end up with auth followed by an AclMiddleware with an empty first list and
    // {3} as the second. The guards from the table stay in place, so the maps can only add
    // requirements.
    if (!all.isEmpty() || !any.isEmpty())
      page.middlewares.push_back(std::make_shared<const AclMiddleware>(all, any));
  }
  return pages;
}
