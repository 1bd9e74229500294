/*
 * Decides which rows the left navigation bar lists and where the brand leads.
 * currentLeftBarConditions copies the session's role bits into a plain struct; defaultNavEntries
 * and brandRoute read only their arguments, so equal conditions give equal results. Rows are plain
 * data, with label keys and routes, in display order from top to bottom. A connected workspace has
 * its own fixed list, which doesn't depend on the role bits.
 */
#include "view/layouts/left_bar_entries.h"

#include "helpers/services/session/auth_service.h"
#include "utils/acl_role_bits.h"

namespace {
LeftBarEntry label(const char* key) {
  return {LeftBarEntry::Kind::sectionLabel, QString::fromLatin1(key), {}};
}
// Aggregate initialisation goes by field order, so the 0 fills the gap field to reach hasCount. A
// new field in LeftBarEntry must keep this order or change these helpers too.
LeftBarEntry item(const char* key, const char* route, ShellIcon icon, bool hasCount = false) {
  return {LeftBarEntry::Kind::item, QString::fromLatin1(key), QString::fromLatin1(route), icon, 0, hasCount};
}
// The icon is a filler that holds the place before the gap field.
LeftBarEntry gap(int size) {
  return {LeftBarEntry::Kind::gap, {}, {}, ShellIcon::workspace, size};
}
}  // namespace

LeftBarConditions currentLeftBarConditions() {
  const AuthService& auth = AuthService::instance();
  LeftBarConditions conditions;
  conditions.user = auth.hasPermissionSync(AclRoleBits::user());
  conditions.privileged = auth.hasPermissionsAnySync(AclRoleBits::privileged());
  conditions.root = auth.hasPermissionSync(AclRoleBits::root());
  return conditions;
}

// A plain user gets seven entries: label, item, gap 8, label, item, gap 12, gap 20. With no role
// bit set, only the two closing gaps remain.
QList<LeftBarEntry> defaultNavEntries(const LeftBarConditions& c) {
  QList<LeftBarEntry> entries;
  if (c.user) {
    entries << label("workspace_section")
            << item("workspace_list", "/app/workspace/list", ShellIcon::workspace);
  }
  if (c.user || c.privileged) {
    // Separates the tools from the workspace section above; without that section the list starts
    // directly with the tools label.
    if (c.user) entries << gap(8);
    entries << label("tools_section")
            << item("tools_converter", "/app/tools/talvex-converter", ShellIcon::converter);
  }
  if (c.privileged) {
    entries << gap(8) << label("admin_section")
            << item("admin_users", "/app/contact/member_list", ShellIcon::people)
            << item("admin_orgs", "/app/contact/org_list", ShellIcon::organisation)
            << item("admin_units", "/app/admin/unit_list", ShellIcon::unit)
            << item("admin_workspaces", "/app/admin/workspace_list", ShellIcon::workspace)
            << item("admin_tariffs", "/app/admin/tariffs", ShellIcon::tariff)
            << item("issue_admin_list", "/app/admin/issues", ShellIcon::support, true)
            << item("admin_broadcasts", "/app/admin/broadcasts", ShellIcon::broadcast)
            << item("admin_broadcast_templates", "/app/admin/broadcast-templates", ShellIcon::template_);
    // Nested under privileged, so the root flag alone doesn't add this row.
    if (c.root) entries << item("admin_inbox", "/app/admin/inbox", ShellIcon::inbox);
  }
  entries << gap(12) << gap(20);
  return entries;
}

QList<LeftBarEntry> workspaceNavEntries() {
  return {label("ws_nav_workspace_section"),
          item("ws_nav_warehouses", "/app/ws/warehouses", ShellIcon::warehouse),
          item("ws_nav_supply_plans", "/app/ws/supply-plans", ShellIcon::supplyPlan),
          item("ws_nav_reports", "/app/ws/reports", ShellIcon::report),
          item("ws_nav_journal", "/app/ws/journal", ShellIcon::journal),
          item("ws_nav_users", "/app/ws/users", ShellIcon::people),
          item("ws_nav_orgs", "/app/ws/orgs", ShellIcon::organisation),
          item("ws_nav_units", "/app/ws/units", ShellIcon::unit),
          item("ws_nav_products", "/app/ws/products", ShellIcon::product),
          gap(8),
          {LeftBarEntry::Kind::divider, {}, {}},
          gap(8),
          {LeftBarEntry::Kind::exitItem, QStringLiteral("ws_nav_exit"), {}, ShellIcon::logOut},
          gap(20)};
}

// The first match wins: a connected workspace outranks the roles, and a user who is also
// privileged goes to the workspace list.
QString brandRoute(bool workspaceConnected, const LeftBarConditions& c) {
  if (workspaceConnected) return QStringLiteral("/app/ws/warehouses");
  if (c.user) return QStringLiteral("/app/workspace/list");
  if (c.privileged) return QStringLiteral("/app/contact/member_list");
  return QStringLiteral("/");
}
