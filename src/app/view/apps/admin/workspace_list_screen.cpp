/*
 * Builds the administrators' workspace table on top of the shared list page. The constructor
 * starts from the row callbacks of the base page, adds the two billing ones and hands the full set
 * to buildTable. Each billing callback opens a reason dialog and names the controller operation
 * that receives the workspace and the reason.
 */
#include "view/apps/admin/workspace_list_screen.h"

#include "helpers/services/localizations/translator.h"

AdminWorkspaceListScreen::AdminWorkspaceListScreen(QWidget* parent)
    : WorkspaceListPage(true, WorkspaceListController::adminTag, QStringLiteral("admin_workspaces"),
                        WorkspaceTableMode::admin, parent) {
  setObjectName(QStringLiteral("adminWorkspaceListScreen"));
  // The callbacks are handed on to the table, so they hold a guarded pointer and do nothing once
  // the screen is gone.
  const QPointer<AdminWorkspaceListScreen> self(this);
  WorkspacesTableCallbacks callbacks = sharedRowCallbacks();
  callbacks.onBillingBlock = [self](const Workspace& workspace) {
    if (!self) return;
    self->showReasonDialog(workspace,
                           {tr_(QStringLiteral("workspace_billing_block_title")),
                            tr_(QStringLiteral("workspace_billing_block_btn")),
                            tr_(QStringLiteral("workspace_billing_block_reason"))},
                           [](WorkspaceListController* c, Workspace w, QString reason) {
                             return c->deactivateBillingWorkspace(w, reason);
                           });
  };
  callbacks.onBillingActivate = [self](const Workspace& workspace) {
    if (!self) return;
    self->showReasonDialog(workspace,
                           {tr_(QStringLiteral("workspace_billing_activate_title")),
                            tr_(QStringLiteral("workspace_billing_activate_btn")),
                            tr_(QStringLiteral("workspace_billing_activate_reason"))},
                           [](WorkspaceListController* c, Workspace w, QString reason) {
                             return c->activateBillingWorkspace(w, reason);
                           });
  };
  // Must follow both assignments: the set is moved away here, so a callback assigned afterwards
  // would not reach the table.
  buildTable(std::move(callbacks));
}

WorkspaceListPage::EditFlavour AdminWorkspaceListScreen::editFlavour() const {
  EditFlavour flavour;
  // The other fields keep the defaults of EditFlavour.
  flavour.directBalance = true;
  return flavour;
}
