/*
 * Builds the organisation registry page: a frame with toolbar buttons, the table and a floating
 * add button, all driven by one OrgListController that the constructor creates and registers under
 * `tag`. Dialogs are launched on the screen, while refreshes and creates are launched on the
 * controller. The free coroutines at the top take the controller as a QPointer by value, so a
 * callback that fires late finds null and gives an empty answer instead of touching a destroyed
 * object. The toolbar is repainted through rebuildToolbar, which the frame receives when it is
 * bound.
 */
#include "view/apps/admin/org_list_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/catalogue/org_edit_dialog.h"
#include "helpers/widgets/catalogue/org_search_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "view/apps/admin/admin_list_screen_frame.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/admin/org_records_openers.h"
#include "view/apps/list_screen_parts.h"

namespace {

// The query is taken by value so that it lives in the coroutine frame; the reference the dialog
// passed may be gone once the search suspends.
QCoro::Task<QList<Org>> searchVia(QPointer<OrgListController> c, QString query) {
  if (!c) co_return QList<Org>();
  co_return co_await c->searchOrgsForAdd(std::move(query));
}
QCoro::Task<std::optional<Org>> fetchVia(QPointer<OrgListController> c, QString inn) {
  if (!c) co_return std::nullopt;
  co_return co_await c->fetchOrgData(std::move(inn));
}
QCoro::Task<bool> saveVia(QPointer<OrgListController> c, Org org) {
  if (!c) co_return false;
  co_return co_await c->updateOrg(std::move(org));
}

QCoro::Task<> refreshVia(QPointer<OrgListController> c, Org org) {
  if (c) co_await c->refreshOrg(std::move(org));
}

// The busy state is tested again at the confirmed delete, because an operation on this `inn` may
// have started while the confirmation was open. The answer is then false and the controller is not
// asked to delete.
QCoro::Task<bool> deleteOne(QPointer<OrgListController> c, Org org) {
  if (!c || c->isBusy(org.inn)) co_return false;
  co_return co_await c->deleteOrg(std::move(org));
}

// `clear` also runs when the controller has already gone, so that path does not leave the screen's
// flag up.
QCoro::Task<> createThenClear(QPointer<OrgListController> c, Org org, std::function<void()> clear) {
  if (c) co_await c->createOrg(std::move(org));
  clear();
}

}  // namespace

OrgListScreen::OrgListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("orgListScreen"));
  auto* controller = new OrgListController();
  // A QPointer does not own: it only turns null when the controller is deleted, which is why the
  // methods below test it first.
  _controller = controller;
  NavigationService::navigatorKey().put(controller, tag);
  const QPointer<OrgListController> c(controller);
  const QPointer<OrgListScreen> self(this);

  _fab = new ListScreenFab(QStringLiteral("admin_create_org_fab"), stroke_glyph::kPlus);
  connect(_fab, &QAbstractButton::clicked, this, [this] { showCreateOrgDialog(); });
  _frame =
      new AdminListScreenFrame(QStringLiteral("admin_orgs"), list_screen::floatingButtonHolder(_fab), this);
  _refreshSelected =
      _frame->addToolbarButton(QStringLiteral("orgsRefreshSelected"), QStringLiteral("refresh"), 12);
  connect(_refreshSelected, &QToolButton::clicked, this, [c] {
    // Runs only with a selection and with no row busy, so a second click during a running refresh
    // starts nothing while rows are still marked busy.
    if (c && !c->selectedIds.isEmpty() && c->busyIds.isEmpty()) c->launch(c->refreshSelectedOrgs());
  });
  _deleteSelected =
      _frame->addToolbarButton(QStringLiteral("orgsDeleteSelected"), QStringLiteral("admin_bulk_delete"), 8);
  connect(_deleteSelected, &QToolButton::clicked, this, [this] { showDeleteSelectedOrgsDialog(); });

  AdminOrgsTableActions actions;
  actions.onEdit = [self](const Org& org) {
    if (self) self->showEditOrgDialog(org);
  };
  actions.onRefresh = [c](const Org& org) {
    if (c) c->launch(refreshVia(c, org));
  };
  actions.onDelete = [self](const Org& org) {
    if (self) self->showDeleteOrgDialog(org);
  };
  _table = new AdminOrgsTableBox(controller, std::move(actions));
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  outer->addWidget(_frame);
  // Bound last: rebuildToolbar uses the frame, both toolbar buttons and the floating button, so
  // all of them must exist before it can be called.
  _frame->bind(
      controller, _table, [c] { c->launch(c->loadOrgs()); }, [this] { rebuildToolbar(); });
}

OrgListScreen::~OrgListScreen() = default;

void OrgListScreen::rebuildToolbar() {
  if (!_controller) return;
  const bool canAct = _frame->paintToolbar(*_controller);
  AdminListScreenFrame::paintIcon(_refreshSelected, stroke_glyph::kRefresh, palette::kGreen800, canAct);
  AdminListScreenFrame::paintIcon(_deleteSelected, stroke_glyph::kTrash, palette::kRed600, canAct);
  // The add button depends on a running create alone, not on `canAct`, so it stays usable with
  // nothing selected.
  _fab->setEnabled(!_controller->isCreateOrgSubmitting());
}

void OrgListScreen::showCreateOrgDialog() {
  if (!_controller) return;
  // A flag left up by an earlier search would make submitCreateOrgFromSearch drop the first pick
  // of this one.
  _createSubmitting = false;
  const QPointer<OrgListScreen> self(this);
  OrgSelectedCallback pick = [self](AppModalDialog* search, const Org& org) {
    if (self) self->submitCreateOrgFromSearch(search, org);
  };
  OrgSearchFunction search = [c = QPointer<OrgListController>(_controller)](const QString& query) {
    return searchVia(c, query);
  };
  auto dialog = showOrgSearchDialog(this, false, pick, search, tr_(QStringLiteral("admin_create_org_title")));
  launchIn(this, std::move(dialog), QStringLiteral("organisation create"), [self] {
    if (self) self->_createSubmitting = false;
  });
}

void OrgListScreen::submitCreateOrgFromSearch(AppModalDialog* search, const Org& org) {
  // Two quick picks give one create: the first raises the flag before the dialog is closed, and
  // the second returns here.
  if (_createSubmitting) return;
  _createSubmitting = true;
  if (search) search->accept();
  if (!_controller || _controller->isCreateOrgSubmitting()) return;
  const QPointer<OrgListScreen> self(this);
  auto clear = [self] {
    if (self) self->_createSubmitting = false;
  };
  _controller->launch(createThenClear(_controller, org, clear));
}

void OrgListScreen::showEditOrgDialog(const Org& org) {
  if (!_controller) return;
  const QPointer<OrgListController> c(_controller);
  // The same controller goes in twice: as the object whose lifetime is watched and as the provider
  // of the registry operations.
  const OrgRecordsOpeners openers = orgRecordsOpeners(_controller, _controller);
  OrgFetchByInnCallback fetch = [c](QString inn) { return fetchVia(c, std::move(inn)); };
  OrgSaveCallback save = [c](Org edited) { return saveVia(c, std::move(edited)); };
  auto dialog = showOrgEditDialog(this, fetch, save, openers.openBankAccounts, openers.openBranches,
                                  openers.openEmails, openers.openPhones, org);
  launchIn(this, std::move(dialog), QStringLiteral("organisation edit"));
}

void OrgListScreen::showDeleteOrgDialog(const Org& org) {
  if (!_controller) return;
  const QPointer<OrgListController> c(_controller);
  // The callbacks outlive the `org` reference, so they hold copies: the busy test needs just the
  // `inn`, the delete the whole organisation.
  const QString inn = org.inn;
  _frame->confirmDelete(
      _controller, _controller->updateIds().dialogs, [c, inn] { return c && c->isBusy(inn); },
      [c, org] { return deleteOne(c, org); }, tr_(QStringLiteral("admin_delete_org_title")),
      tr_(QStringLiteral("admin_delete_org_warning")));
}

void OrgListScreen::showDeleteSelectedOrgsDialog() {
  if (!_controller || _controller->selectedIds.isEmpty() || !_controller->busyIds.isEmpty()) return;
  // Two pointers to one controller: deleteSelectionWhenIdle is instantiated for the paged base
  // type, while deleteSelectedOrgs is called on the derived one.
  const QPointer<PagedListController<Org, QString>> c(_controller.data());
  const QPointer<OrgListController> orgs(_controller);
  _frame->confirmDelete(
      _controller, _controller->updateIds().dialogs, [c] { return c && !c->busyIds.isEmpty(); },
      [c, orgs] {
        return deleteSelectionWhenIdle<Org, QString>(c, [orgs] { return orgs->deleteSelectedOrgs(); });
      },
      tr_(QStringLiteral("admin_bulk_delete")), tr_(QStringLiteral("admin_delete_org_warning")));
}
