/*
 * Runs the page of a workspace's organisations: the toolbar and row actions open dialogs, and the
 * dialogs call back into the controller, which holds the loading, busy and selection state. Its
 * updates return through the table and toolbar ids, each rebuilding its own part. Callbacks hold
 * weak pointers, because a dialog or request can still be waiting when the screen or controller
 * goes. Deletions check the busy state twice, on opening the dialog and on confirming.
 */
#include "view/apps/workspace/ws_org_list_screen.h"

#include <QDialog>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/catalogue/org_edit_dialog.h"
#include "helpers/widgets/catalogue/ws_org_search_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/round_fab_button.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/list_screen_parts.h"
#include "view/apps/org_dialog_openers.h"

namespace {

const QString kOrgDialogsId = QStringLiteral("org_list_dialogs");
const QString kOrgTableId = QStringLiteral("org_list_table");
const QString kOrgToolbarId = QStringLiteral("org_list_toolbar");

// This and the two functions below take their arguments by value, so that the weak pointer and the
// text live in the coroutine itself and not in the dialog's callback. With the controller gone the
// dialog gets an ordinary "nothing" answer: no organisation, false or an empty list.
QCoro::Task<std::optional<Org>> fetchVia(QPointer<WsOrgListController> c, QString inn) {
  if (!c) co_return std::nullopt;
  co_return co_await c->fetchOrgData(std::move(inn));
}
QCoro::Task<bool> updateVia(QPointer<WsOrgListController> c, Org org) {
  if (!c) co_return false;
  co_return co_await c->updateOrg(std::move(org));
}
QCoro::Task<QList<Org>> searchVia(QPointer<WsOrgListController> c, QString query) {
  if (!c) co_return QList<Org>();
  co_return co_await c->searchOrgsForAdd(std::move(query));
}

}  // namespace

WsOrgListScreen::WsOrgListScreen(QWidget* parent) : ScreenFrame(parent) {
  setObjectName(QStringLiteral("wsOrgListScreen"));
  auto* controller = new WsOrgListController();
  _controller = controller;
  // The screen does not delete the controller. It registers it here and keeps a QPointer, which
  // reads null after the controller is destroyed; hence the null checks throughout.
  NavigationService::navigatorKey().put(controller);
  QVBoxLayout* column = pageColumn();

  // 1. The header with its refresh button.
  _refresh = list_screen::iconButton(QStringLiteral("orgsRefreshButton"), QStringLiteral("refresh"));
  connect(_refresh, &QToolButton::clicked, this, [this] {
    // Reloading waits until no row is busy, the same condition that enables the button in
    // rebuildToolbar().
    if (_controller && !_controller->isLoading && _controller->busyIds.isEmpty())
      _controller->launch(_controller->loadOrgs());
  });
  auto* header = new AppPageHeader(QStringLiteral("ws_nav_orgs"), _refresh);
  header->setObjectName(QStringLiteral("orgsHeader"));
  column->addWidget(header);
  column->addSpacing(list_screen::kPageSpacing);

  // 2. The selection toolbar: only the bulk delete.
  _selected = list_screen::selectedCountText(QStringLiteral("orgsSelectedCount"));
  _deleteSelected =
      list_screen::iconButton(QStringLiteral("orgsDeleteSelected"), QStringLiteral("admin_bulk_delete"));
  connect(_deleteSelected, &QToolButton::clicked, this, [this] { showDeleteSelectedOrgsDialog(); });
  QWidget* selection =
      list_screen::selectionRow(QStringLiteral("orgsSelectionRow"), _selected, {_deleteSelected});
  column->addWidget(selection);
  column->addSpacing(list_screen::kPageSpacing);

  // 3. The table.
  const QPointer<WsOrgListScreen> self(this);
  AdminOrgsTableActions actions;
  actions.onEdit = [self](const Org& org) {
    if (self) self->start(self->showEditOrgDialog(org), QStringLiteral("organisation edit"));
  };
  actions.onRefresh = [self](const Org& org) {
    if (self) self->start(self->refreshOrg(org), QStringLiteral("organisation refresh"));
  };
  actions.onDelete = [self](const Org& org) {
    if (self) self->showDeleteOrgDialog(org);
  };
  _table = new AdminOrgsTableBox(controller, std::move(actions));
  column->addWidget(_table, 1);

  // 4. The create button.
  _create = new RoundFabButton(RoundFabButton::kPlusGlyph, 56);
  _create->setObjectName(QStringLiteral("ws_create_org_fab"));
  setTranslatedToolTip(_create, QStringLiteral("admin_create_org_title"));
  connect(_create, &QAbstractButton::clicked, this,
          [this] { start(showCreateOrgDialog(), QStringLiteral("organisation create")); });

  controller->subscribe(_table, kOrgTableId, [this] { _table->rebuild(); });
  controller->subscribe(selection, kOrgToolbarId, [this] { rebuildToolbar(); });
  // The subscriptions react to later updates, so the first state is painted by hand. The call
  // needs the create button as well as the toolbar, so both must exist by now.
  rebuildToolbar();
  finishFrame(list_screen::floatingButtonHolder(_create));
}

void WsOrgListScreen::repaintForTheme() {
  rebuildToolbar();
  _table->rebuild();
}

void WsOrgListScreen::start(QCoro::Task<> task, const QString& what) {
  launchIn(this, std::move(task), what);
}

// Derives the enabled states from the controller afresh. With three organisations selected and one
// of them busy, the count shows 3 but the delete button stays disabled, as does refresh; the
// create button depends only on a running creation.
void WsOrgListScreen::rebuildToolbar() {
  if (!_controller) return;
  const bool anyBusy = !_controller->busyIds.isEmpty();
  _refresh->setEnabled(!_controller->isLoading && !anyBusy);
  _refresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  list_screen::showSelectedCount(_selected, _controller->selectedIds.size());
  list_screen::paintToolbarButton(_deleteSelected, stroke_glyph::kTrash, list_screen::kRed600,
                                  !_controller->selectedIds.isEmpty() && !anyBusy);
  _create->setEnabled(!_controller->isCreateOrgSubmitting());
}

// ----- Deleting

void WsOrgListScreen::showDeleteSelectedOrgsDialog() {
  if (!_controller || _controller->selectedIds.isEmpty() || !_controller->busyIds.isEmpty()) return;
  const QPointer<WsOrgListController> c = _controller;
  auto isBusy = [c] { return c && !c->busyIds.isEmpty(); };
  auto onConfirm = [c](QDialog* dialog) -> QCoro::Task<> {
    const QPointer<QDialog> guard(dialog);
    // The dialog may have stood open for a while, so the conditions checked before opening it are
    // checked again at the moment of confirming.
    if (!c || c->selectedIds.isEmpty() || !c->busyIds.isEmpty()) co_return;
    co_await c->deleteSelectedOrgs();
    // The dialog can be closed during the deletion, so it is reached through the guard. It is
    // accepted whatever the outcome for the individual organisations, unlike the single deletion
    // below, which looks at the result.
    if (guard) guard->accept();
  };
  auto confirm = showReactiveDeleteConfirmDialog(
      this, _controller, isBusy, onConfirm, tr_(QStringLiteral("admin_bulk_delete")),
      tr_(QStringLiteral("ws_delete_org_warning")), std::nullopt, kOrgDialogsId);
  start(std::move(confirm), QStringLiteral("organisations delete selected"));
}

void WsOrgListScreen::showDeleteOrgDialog(const Org& org) {
  if (!_controller) return;
  const QPointer<WsOrgListController> c = _controller;
  // The busy check needs just the INN, while the confirmation keeps a whole copy of the
  // organisation, since the reference passed in need not outlive this call.
  const QString inn = org.inn;
  auto isBusy = [c, inn] { return c && c->isBusy(inn); };
  auto onConfirm = [c, org](QDialog* dialog) -> QCoro::Task<> {
    const QPointer<QDialog> guard(dialog);
    if (!c || c->isBusy(org.inn)) co_return;
    const bool done = co_await c->deleteOrg(org);
    // After a failed deletion the dialog is not accepted here, so the user can try again or
    // cancel. Past the wait, only guard and done are used, and both live in the coroutine's frame,
    // not in the lambda's captures.
    if (done && guard) guard->accept();
  };
  auto confirm = showReactiveDeleteConfirmDialog(
      this, _controller, isBusy, onConfirm, tr_(QStringLiteral("admin_delete_org_title")),
      tr_(QStringLiteral("ws_delete_org_warning")), std::nullopt, kOrgDialogsId);
  start(std::move(confirm), QStringLiteral("organisation delete"));
}

// ----- Refreshing and editing

QCoro::Task<> WsOrgListScreen::refreshOrg(Org org) {
  // A workspace copy is not refreshed from the outside registers: the row is read again from the
  // workspace and replaced.
  if (!_controller) co_return;
  const QPointer<WsOrgListController> c = _controller;
  co_await c->fetchOrgByInn(org.inn);
  if (!c) co_return;
  // The flag is raised before update(), so that the rebuild it triggers already finds the request.
  // Only the table id is named, as the toolbar does not change with a row's contents.
  c->rowSyncRequested = true;
  c->update({kOrgTableId});
}

QCoro::Task<> WsOrgListScreen::showEditOrgDialog(Org org) {
  if (!_controller) co_return;
  const QPointer<WsOrgListController> c = _controller;
  const OrgDialogOpeners openers = orgDialogOpeners(_controller, _controller);
  // The callbacks capture the weak controller pointer and not the screen, so the open dialog can
  // call them without depending on this object.
  OrgFetchByInnCallback fetch = [c](QString inn) { return fetchVia(c, inn); };
  OrgSaveCallback save = [c](Org edited) { return updateVia(c, edited); };
  auto dialog = showOrgEditDialog(this, fetch, save, openers.bankAccounts, openers.branches, openers.emails,
                                  openers.phones, std::move(org));
  co_await std::move(dialog);
}

// ----- Adding

QCoro::Task<> WsOrgListScreen::showCreateOrgDialog() {
  const QPointer<WsOrgListScreen> self(this);
  const QPointer<WsOrgListController> c = _controller;
  if (!c) co_return;
  // A new dialog starts with the flag down, so an earlier pick cannot block the first pick here.
  _adding = false;
  OrgSelectedCallback pick = [self](AppModalDialog* dialog, const Org& org) {
    if (self) self->submitCreateOrgFromSearch(dialog, org);
  };
  OrgSearchFunction search = [c](const QString& query) { return searchVia(c, query); };
  auto dialog = showWsOrgSearchDialog(this, pick, search, tr_(QStringLiteral("admin_create_org_title")));
  co_await std::move(dialog);
  if (self) _adding = false;
}

void WsOrgListScreen::submitCreateOrgFromSearch(AppModalDialog* dialog, const Org& org) {
  if (_adding) return;
  _adding = true;
  // The dialog is rejected although something was picked: the organisation travels through
  // createOrg() below, not through the dialog's result.
  if (dialog && dialog->isVisible()) dialog->reject();
  // A second barrier besides the flag: no creation starts while the controller still has one under
  // way.
  if (!_controller || _controller->isCreateOrgSubmitting()) return;
  const QPointer<WsOrgListScreen> self(this);
  auto create = _controller->createOrg(org);
  // The result is ignored on purpose of the flag alone: it drops after success and failure alike,
  // so another organisation can be picked next.
  launchIn(this, std::move(create), QStringLiteral("organisation add"), [self](bool) {
    if (self) self->_adding = false;
  });
}
