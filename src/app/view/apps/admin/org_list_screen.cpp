#include "view/apps/admin/org_list_screen.h"

#include <QToolButton>
#include <QVBoxLayout>

#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/app_modal_dialog.h"
#include "helpers/widgets/org_edit_dialog.h"
#include "helpers/widgets/org_search_dialog.h"
#include "view/apps/admin/admin_list_screen_frame.h"
#include "view/apps/admin/admin_orgs_table_box.h"
#include "view/apps/admin/org_records_openers.h"

namespace {

using ControllerPtr = QPointer<OrgListController>;

const QByteArray kPlusGlyph = "<path d='M12 5v14M5 12h14'/>";
const QByteArray kRefreshGlyph = "<path d='M20 11a8 8 0 1 0-2.3 5.7M20 5v6h-6'/>";
const QByteArray kDeleteGlyph =
    "<path d='M4 7h16'/><path d='M10 11v6'/><path d='M14 11v6'/>"
    "<path d='M6 7l1 13a1 1 0 0 0 1 1h8a1 1 0 0 0 1-1l1-13'/><path d='M9 7V4h6v3'/>";
const QColor kGreen(0x2E, 0x7D, 0x32);
const QColor kRed(0xE5, 0x39, 0x35);

QCoro::Task<QList<Org>> searchVia(ControllerPtr c, QString query) {
  if (!c) co_return QList<Org>();
  co_return co_await c->searchOrgsForAdd(std::move(query));
}
QCoro::Task<std::optional<Org>> fetchVia(ControllerPtr c, QString inn) {
  if (!c) co_return std::nullopt;
  co_return co_await c->fetchOrgData(std::move(inn));
}
QCoro::Task<bool> saveVia(ControllerPtr c, Org org) {
  if (!c) co_return false;
  co_return co_await c->updateOrg(std::move(org));
}

QCoro::Task<> refreshVia(ControllerPtr c, Org org) {
  if (c) co_await c->refreshOrg(std::move(org));
}

QCoro::Task<bool> deleteOne(ControllerPtr c, Org org) {
  if (!c || c->isBusy(org.inn)) co_return false;
  co_return co_await c->deleteOrg(std::move(org));
}

QCoro::Task<> createThenClear(ControllerPtr c, Org org, std::function<void()> clear) {
  if (c) co_await c->createOrg(std::move(org));
  clear();
}

}  // namespace

OrgListScreen::OrgListScreen(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("orgListScreen"));
  auto* controller = new OrgListController();
  _controller = controller;
  NavigationService::navigatorKey().put(controller, tag);
  const ControllerPtr c(controller);
  const QPointer<OrgListScreen> self(this);

  _fab = new ListScreenFab(QStringLiteral("admin_create_org_fab"), kPlusGlyph);
  connect(_fab, &QAbstractButton::clicked, this, [this] { showCreateOrgDialog(); });
  _frame = new AdminListScreenFrame(QStringLiteral("admin_orgs"), _fab, this);
  _refreshSelected =
      _frame->addToolbarButton(QStringLiteral("orgsRefreshSelected"), QStringLiteral("refresh"), 12);
  connect(_refreshSelected, &QToolButton::clicked, this, [c] {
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
  _frame->bind(
      controller, _table, [c] { c->launch(c->loadOrgs()); }, [this] { rebuildToolbar(); });
}

OrgListScreen::~OrgListScreen() = default;

void OrgListScreen::rebuildToolbar() {
  if (!_controller) return;
  const bool canAct = _frame->paintToolbar(*_controller);
  AdminListScreenFrame::paintIcon(_refreshSelected, kRefreshGlyph, kGreen, canAct);
  AdminListScreenFrame::paintIcon(_deleteSelected, kDeleteGlyph, kRed, canAct);
  _fab->setEnabled(!_controller->isCreateOrgSubmitting());
}

void OrgListScreen::showCreateOrgDialog() {
  if (!_controller) return;
  _createSubmitting = false;
  const QPointer<OrgListScreen> self(this);
  OrgSelectedCallback pick = [self](AppModalDialog* search, const Org& org) {
    if (self) self->submitCreateOrgFromSearch(search, org);
  };
  OrgSearchFunction search = [c = ControllerPtr(_controller)](const QString& query) {
    return searchVia(c, query);
  };
  auto dialog = showOrgSearchDialog(this, false, pick, search, tr_(QStringLiteral("admin_create_org_title")));
  launchIn(this, std::move(dialog), QStringLiteral("organisation create"), [self] {
    if (self) self->_createSubmitting = false;
  });
}

void OrgListScreen::submitCreateOrgFromSearch(AppModalDialog* search, const Org& org) {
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
  const ControllerPtr c(_controller);
  const OrgRecordsOpeners openers = orgRecordsOpeners(_controller, _controller);
  OrgFetchByInnCallback fetch = [c](QString inn) { return fetchVia(c, std::move(inn)); };
  OrgSaveCallback save = [c](Org edited) { return saveVia(c, std::move(edited)); };
  auto dialog = showOrgEditDialog(this, fetch, save, openers.openBankAccounts, openers.openBranches,
                                  openers.openEmails, openers.openPhones, org);
  launchIn(this, std::move(dialog), QStringLiteral("organisation edit"));
}

void OrgListScreen::showDeleteOrgDialog(const Org& org) {
  if (!_controller) return;
  const ControllerPtr c(_controller);
  const QString inn = org.inn;
  _frame->confirmDelete(
      _controller, _controller->updateIds().dialogs, [c, inn] { return c && c->isBusy(inn); },
      [c, org] { return deleteOne(c, org); }, tr_(QStringLiteral("admin_delete_org_title")),
      tr_(QStringLiteral("admin_delete_org_warning")));
}

void OrgListScreen::showDeleteSelectedOrgsDialog() {
  if (!_controller || _controller->selectedIds.isEmpty() || !_controller->busyIds.isEmpty()) return;
  const QPointer<PagedListController<Org, QString>> c(_controller.data());
  const ControllerPtr orgs(_controller);
  _frame->confirmDelete(
      _controller, _controller->updateIds().dialogs, [c] { return c && !c->busyIds.isEmpty(); },
      [c, orgs] {
        return deleteSelectionWhenIdle<Org, QString>(c, [orgs] { return orgs->deleteSelectedOrgs(); });
      },
      tr_(QStringLiteral("admin_bulk_delete")), tr_(QStringLiteral("admin_delete_org_warning")));
}
