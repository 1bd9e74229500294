/*
 * Builds a page that lists workspaces and runs the dialogs opened from its rows. Setup has two
 * steps: the constructor creates the controller, the header and the selection line, then
 * buildTable adds the table and puts the content into the page's layout. The controller reports
 * changes under update ids, to which the page answers by refreshing the toolbar or the table. Row
 * callbacks lead to a confirmation, a reason dialog or the edit dialog. These run as coroutines
 * that hold the page and the controller weakly and test them again after a wait, because either
 * may be gone by then.
 */
#include "view/apps/workspace/workspace_list_page.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

#include "controller/layout/top_bar_actions_controller.h"
#include "core/launch_in.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/permissions/acl_permission_localizer.h"
#include "helpers/theme/palette.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/kit/app_page_header.h"
#include "helpers/widgets/kit/delete_confirm_dialog.h"
#include "helpers/widgets/kit/follow_language.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "helpers/widgets/workspaces/workspace_admin_edit_dialog.h"
#include "view/apps/list_screen_parts.h"
#include "view/layouts/layout.h"

namespace {

// The button comes without a parent and without an icon: the layout it is added to supplies the
// parent, and rebuildToolbar sets the icon, whose colour depends on the state.
QToolButton* refreshButton(const QString& name) {
  auto* button = new QToolButton;
  button->setObjectName(name);
  button->setAutoRaise(true);
  button->setIconSize(QSize(20, 20));
  button->setFixedSize(36, 36);
  button->setCursor(Qt::PointingHandCursor);
  setTranslatedToolTip(button, QStringLiteral("refresh"));
  return button;
}

// Wraps a ready value in a task, so that both branches of a callback's conditional have the same
// type: the controller's task, or this one when the controller is gone. The value is taken by copy
// and therefore lives in the coroutine's own frame.
template <typename T>
QCoro::Task<T> valueTask(T value) {
  co_return value;
}

}  // namespace

// The width is rounded to the nearest 20 before the comparison, so the wide padding really begins
// at 1190: 1190 / 20 = 59.5 rounds to 60, giving 1200, while 1189 gives 1180 and half the padding.
// A width that is not finite yields -1, which recomputePadding takes as "leave the margins alone".
int WorkspaceListPage::pagePaddingFor(double logicalWidth) {
  if (!std::isfinite(logicalWidth)) return -1;
  const double rounded = std::round(logicalWidth / 20) * 20;
  return rounded >= 1200 ? list_screen::kPageSpacing : list_screen::kPageSpacing / 2;
}

// Looks for the full detail among the visible workspaces. If the row is no longer there, or there
// is no controller, the result holds only the workspace itself and the other fields keep their
// defaults, so the caller can still open its dialog.
WorkspaceDetail WorkspaceListPage::detailFor(const WorkspaceListController* controller,
                                             const Workspace& workspace) {
  if (controller) {
    for (const WorkspaceDetail& detail : controller->visibleWorkspaces()) {
      if (detail.workspace.id == workspace.id) return detail;
    }
  }
  WorkspaceDetail detail;
  detail.workspace = workspace;
  return detail;
}

WorkspaceListPage::WorkspaceListPage(bool adminMode, const QString& tag, const QString& titleKey,
                                     WorkspaceTableMode mode, QWidget* parent)
    : QWidget(parent), _mode(mode) {
  // The page gives the controller no parent and registers it with the navigator under the tag, so
  // the rest of the class tests _controller before use instead of relying on it to live as long as
  // the page.
  auto* controller = new WorkspaceListController(adminMode);
  _controller = controller;
  NavigationService::navigatorKey().put(controller, tag);
  controller->onInit();
  TopBarActionsController::actionsCtrl().clearActions();

  // Stays without a parent until buildTable hands it to the Layout; until then nothing of the
  // content is shown in the page.
  _content = new QWidget;
  auto* column = new QVBoxLayout(_content);
  column->setContentsMargins(0, 0, 0, list_screen::kSpaceBelowTable);
  column->setSpacing(0);

  // 1. The header with its refresh button.
  _headerRefresh = refreshButton(QStringLiteral("wsListHeaderRefresh"));
  connect(_headerRefresh, &QToolButton::clicked, this, [this] {
    if (_controller) _controller->launch(_controller->loadWorkspaces());
  });
  auto* header = new AppPageHeader(titleKey, _headerRefresh);
  header->setObjectName(QStringLiteral("wsListHeader"));
  column->addWidget(header);
  column->addSpacing(list_screen::kPageSpacing);

  // 2. The selection line.
  auto* selection = new QWidget;
  selection->setObjectName(QStringLiteral("wsListSelectionRow"));
  auto* selectionRow = new QHBoxLayout(selection);
  selectionRow->setContentsMargins(0, 0, 0, 0);
  selectionRow->setSpacing(12);
  MyTextOptions selectedOptions;
  selectedOptions.fontWeight = 700;
  _selected = new MyText(QString(), MyTextType::bodySmall, selectedOptions);
  _selected->setObjectName(QStringLiteral("wsListSelectedCount"));
  selectionRow->addWidget(_selected, 0, Qt::AlignVCenter);
  // Starts the same full load as the header's button. The two differ in when they are enabled,
  // which rebuildToolbar decides.
  _selectionRefresh = refreshButton(QStringLiteral("wsListSelectionRefresh"));
  connect(_selectionRefresh, &QToolButton::clicked, this, [this] {
    if (_controller) _controller->launch(_controller->loadWorkspaces());
  });
  selectionRow->addWidget(_selectionRefresh);
  selectionRow->addStretch(1);
  column->addWidget(selection);
  column->addSpacing(list_screen::kPageSpacing);

  controller->subscribe(selection, WorkspaceListController::toolbarUpdateId, [this] { rebuildToolbar(); });
  // Needed once by hand: the selection text is still empty and the buttons have no icons until
  // this has run.
  rebuildToolbar();
}

WorkspaceListPage::~WorkspaceListPage() {
  // The top bar's controller is looked up and tested because it may already be gone when the page
  // is destroyed.
  if (auto* actions = TopBarActionsController::registered()) actions->clearActions();
}

// Must be called exactly once, after the constructor: it relies on _controller and _content, and
// it installs the page's only layout, which Qt does not let a second call replace.
void WorkspaceListPage::buildTable(WorkspacesTableCallbacks callbacks, QWidget* floatingButton) {
  _table = new WorkspacesTableBox(_controller, _mode, std::move(callbacks));
  // The cast is valid only because the constructor gave _content a QVBoxLayout; a different layout
  // there would break this line.
  auto* column = static_cast<QVBoxLayout*>(_content->layout());
  column->addWidget(_table, 1);
  // With a floating button the gap below the table comes from a widget of its own, so the bottom
  // margin set in the constructor is dropped first; otherwise both gaps would add up.
  if (floatingButton) {
    QMargins margins = column->contentsMargins();
    margins.setBottom(0);
    column->setContentsMargins(margins);
    column->addWidget(new list_screen::SpaceBelowTable(list_screen::kButtonLifted));
  }
  _controller->subscribe(_table, WorkspaceListController::tableUpdateId, [this] { _table->rebuild(); });
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);
  auto* layout = new Layout(_content, floatingButton, false, this);
  _page = layout;
  outer->addWidget(layout);
  // Gives the content its side margins now, without waiting for a resize.
  recomputePadding();
}

QString WorkspaceListPage::selectionText() const {
  return _selected ? _selected->text() : QString();
}

void WorkspaceListPage::rebuildToolbar() {
  if (!_controller) return;
  const bool anyBusy = _controller->hasBusyWorkspaces();
  // No reload may start while one is running or while an operation on a workspace is in progress.
  _headerRefresh->setEnabled(!_controller->isLoading() && !anyBusy);
  _headerRefresh->setIcon(generic_table_parts::refreshIcon(palette().color(QPalette::WindowText)));
  _selected->setText(tr_(QStringLiteral("admin_selected")) + QStringLiteral(" - ") +
                     QString::number(_controller->selectedWorkspacesCount()));
  const bool selectionEnabled = _controller->hasSelectedWorkspaces() && !anyBusy;
  _selectionRefresh->setEnabled(selectionEnabled);
  // The colour is drawn into the icon, so the disabled look has to be made here: the normal text
  // colour at 90 of 255, about 35 % opaque.
  QColor color = selectionEnabled ? palette::kGreen600 : palette().color(QPalette::WindowText);
  if (!selectionEnabled) color.setAlpha(90);
  _selectionRefresh->setIcon(generic_table_parts::refreshIcon(color));
}

void WorkspaceListPage::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  recomputePadding();
}

void WorkspaceListPage::recomputePadding() {
  const QWidget* host = window();
  // Measured on the whole window, not on the page, so the padding does not depend on how much room
  // the surrounding layout leaves.
  const int padding = pagePaddingFor(host ? host->width() : width());
  // This runs on every resize, so the margins are touched only when the padding changes, which
  // spares needless layout passes.
  if (padding < 0 || padding == _pagePadding) return;
  _pagePadding = padding;
  QLayout* column = _content->layout();
  // Only the sides change. The bottom margin is read back because buildTable may have set it to 0.
  column->setContentsMargins(padding, 0, padding, column->contentsMargins().bottom());
}

// Fills in the four commands handled by this class; other members of the struct keep their
// defaults. The page is held weakly, so a callback that outlives it does nothing.
WorkspacesTableCallbacks WorkspaceListPage::sharedRowCallbacks() {
  const QPointer<WorkspaceListPage> self(this);
  WorkspacesTableCallbacks callbacks;
  callbacks.onEdit = [self](const Workspace& workspace) {
    if (self) self->showEditDialog(workspace);
  };
  callbacks.onBlock = [self](const Workspace& workspace) {
    if (self) self->showBlockDialog(workspace);
  };
  callbacks.onUnblock = [self](const Workspace& workspace) {
    if (self) self->showUnblockDialog(workspace);
  };
  callbacks.onDelete = [self](const Workspace& workspace) {
    if (self) self->showDeleteDialog(workspace);
  };
  return callbacks;
}

// ----- Confirmations and reasons

void WorkspaceListPage::confirmCommand(
    const Workspace& workspace, const QString& titleKey, const QString& warningKey,
    std::function<QCoro::Task<bool>(WorkspaceListController*, Workspace)> operation) {
  if (!_controller) return;
  const QPointer<WorkspaceListController> controller = _controller;
  const QPointer<WorkspaceListPage> self(this);
  const QString id = workspace.id;
  // The confirmation closes once the operation succeeded; a failure keeps it open behind the message.
  auto onConfirm = [controller, self, workspace, operation](QDialog* dialog) -> QCoro::Task<> {
    // The user may close the dialog while the operation runs, so it is watched through a guard and
    // not used directly after the wait.
    const QPointer<QDialog> guard(dialog);
    // Stops a second confirmation from starting another operation on a workspace that is still
    // busy.
    if (!controller || controller->isWorkspaceBusy(workspace.id)) co_return;
    auto running = operation(controller.data(), workspace);
    const bool done = co_await std::move(running);
    if (done && self && guard) guard->accept();
  };
  auto confirm = showReactiveDeleteConfirmDialog(
      this, _controller, [controller, id] { return controller && controller->isWorkspaceBusy(id); },
      onConfirm, tr_(titleKey), tr_(warningKey), std::nullopt, WorkspaceListController::dialogsUpdateId);
  // The method returns at once; the dialog and the operation carry on in the launched coroutine.
  launchIn(this, std::move(confirm), QStringLiteral("workspace confirmation"));
}

void WorkspaceListPage::showBlockDialog(const Workspace& workspace) {
  confirmCommand(workspace, QStringLiteral("workspace_block_title"),
                 QStringLiteral("workspace_block_warning"),
                 [](WorkspaceListController* c, Workspace w) { return c->blockWorkspace(w); });
}

void WorkspaceListPage::showDeleteDialog(const Workspace& workspace) {
  confirmCommand(workspace, QStringLiteral("workspace_delete_title"),
                 QStringLiteral("workspace_delete_warning"),
                 [](WorkspaceListController* c, Workspace w) { return c->hardDeleteWorkspace(w); });
}

void WorkspaceListPage::showReasonDialog(const Workspace& workspace,
                                         const WorkspaceUnblockDialog::Options& options,
                                         ReasonOperation operation) {
  if (!_controller) return;
  const QPointer<WorkspaceListController> controller = _controller;
  const QPointer<WorkspaceListPage> self(this);
  // The submit callback has to exist before the dialog that receives it, so it reaches the dialog
  // through this shared slot, filled right after construction and before the dialog runs. The
  // inner QPointer turns null if the dialog is destroyed while the operation is under way.
  auto holder = std::make_shared<QPointer<QDialog>>();
  // The reason dialog is closed here, once the operation succeeded; on failure it keeps the reason.
  auto submit = [controller, self, workspace, operation, holder](QString reason) -> QCoro::Task<> {
    if (!controller) co_return;
    auto running = operation(controller.data(), workspace, reason);
    const bool done = co_await std::move(running);
    if (done && self && *holder) (*holder)->accept();
  };
  auto* dialog = new WorkspaceUnblockDialog(this, submit, options);
  *holder = dialog;
  auto run = runModalDialog(dialog);
  launchIn(this, std::move(run), QStringLiteral("workspace reason"));
}

// Unblocking uses the dialog's default options; another command that needs a reason can pass its
// own options and operation to showReasonDialog.
void WorkspaceListPage::showUnblockDialog(const Workspace& workspace) {
  showReasonDialog(workspace, {}, [](WorkspaceListController* c, Workspace w, QString reason) {
    return c->unblockWorkspace(w, reason);
  });
}

// ----- The edit dialog

void WorkspaceListPage::showEditDialog(const Workspace& workspace) {
  auto flow = editFlow(workspace);
  launchIn(this, std::move(flow), QStringLiteral("workspace edit"));
}

// Loads the plans, shows the edit dialog and reloads the list afterwards. The workspace is taken
// by value on purpose: a reference to the row's data could dangle after the first co_await, when
// the table may have been rebuilt.
QCoro::Task<> WorkspaceListPage::editFlow(Workspace workspace) {
  const QPointer<WorkspaceListPage> self(this);
  const QPointer<WorkspaceListController> c = _controller;
  if (!c) co_return;
  // The flavour and the detail are read before the first wait, while the page is sure to exist.
  const EditFlavour flavour = editFlavour();
  const WorkspaceDetail detail = detailFor(c, workspace);
  const QString id = workspace.id;
  auto loadingPlans = c->fetchAllPlans(flavour.plansOfWorkspace ? std::optional(id) : std::nullopt);
  const QList<BillingPlan> plans = co_await std::move(loadingPlans);
  // From here on the page is needed as the dialog's parent and the controller for isOwner, so the
  // flow ends without a dialog if either went away during the load.
  if (!self || !c) co_return;

  // Every callback answers the empty result once the list's controller has gone.
  WorkspaceEditCallbacks callbacks;
  // The callbacks capture copies of the workspace or its id, so they depend neither on the table
  // row nor on this coroutine's variables.
  callbacks.onPlan = [c, workspace](QString planId) {
    return c ? c->setWorkspacePlan(workspace, planId) : valueTask(false);
  };
  callbacks.onSave = [c, workspace](QString name, QString description) {
    return c ? c->editWorkspace(workspace, name, description) : valueTask(false);
  };
  callbacks.onAutoRenew = [c, id](bool enabled) {
    return c ? c->setAutoRenew(enabled, id) : valueTask(false);
  };
  // The captures of a coroutine lambda live in the lambda object, not in the coroutine's frame, so
  // the stored callback must outlive a run that is suspended. The same holds for the other
  // callbacks that wait.
  callbacks.onEvents = [c, self, id](QWidget* context) -> QCoro::Task<> {
    if (!c) co_return;
    auto loading = c->fetchWorkspaceEvents(id);
    const QList<WorkspaceAuditEvent> events = co_await std::move(loading);
    if (!self || !context) co_return;
    co_await showWorkspaceEventsDialog(context, events);
  };
  callbacks.onTransactions = [c, self, id](QWidget* context) -> QCoro::Task<> {
    if (!c) co_return;
    auto loading = c->fetchWorkspaceTransactions(id);
    const QList<BalanceTransaction> transactions = co_await std::move(loading);
    if (!self || !context) co_return;
    co_await showWorkspaceTransactionsDialog(context, transactions);
  };
  callbacks.onSubscriptions = [c, self, id](QWidget* context) -> QCoro::Task<> {
    if (!c) co_return;
    // A QCoro task starts when it is called, so both loads are under way before the first is
    // awaited and the waits below only collect the results. The plans are requested without a
    // workspace id here, whatever the flavour says.
    auto subscriptionsLoad = c->fetchWorkspaceSubscriptions(id);
    auto plansLoad = c->fetchAllPlans(std::nullopt);
    const SubscriptionsList subscriptions = co_await std::move(subscriptionsLoad);
    const QList<BillingPlan> allPlans = co_await std::move(plansLoad);
    if (!self || !context) co_return;
    co_await showWorkspaceSubscriptionsDialog(allPlans, context, subscriptions);
  };
  callbacks.onInvitations = [c, self, id](QWidget* context) -> QCoro::Task<> {
    // The permission texts are awaited before the dialog is built. The controller is tested only
    // afterwards, because it may disappear during this wait.
    co_await WsPermissionLocalizer::ensureLoaded();
    if (!c) co_return;
    auto loadingRoles = c->fetchWsAclRoles();
    const QList<AclRole> roles = co_await std::move(loadingRoles);
    // Unlike the event and transaction lists, this dialog calls the controller again through its
    // callbacks, so it is not opened once the controller is gone.
    if (!self || !context || !c) co_return;
    WorkspaceInvitationsCallbacks invites;
    invites.onCreate = [c, id](qint64 acl, std::optional<QString> expiresAt, std::optional<qint64> maxUses) {
      return c ? c->createWorkspaceInvite(acl, expiresAt, maxUses, id) : valueTask(false);
    };
    invites.onDeactivate = [c, id](QString inviteId) {
      return c ? c->deactivateWorkspaceInvite(inviteId, id) : valueTask(false);
    };
    invites.onFetch = [c, id](std::optional<QString> search) {
      // The fetch takes a plain string, so a search that was not given is passed as an empty one.
      return c ? c->fetchWorkspaceInvites(id, search.value_or(QString()))
               : valueTask(QList<WorkspaceInvite>());
    };
    co_await showWorkspaceInvitationsDialog(context, invites, roles);
  };
  callbacks.onMembers = [c, self, id](QWidget* context) -> QCoro::Task<> {
    co_await WsPermissionLocalizer::ensureLoaded();
    if (!c) co_return;
    auto loadingRoles = c->fetchWsAclRoles();
    const QList<AclRole> roles = co_await std::move(loadingRoles);
    if (!self || !context || !c) co_return;
    WorkspaceMembersCallbacks members;
    members.onAdd = [c, id](QString email, qint64 acl) {
      // The argument order differs: the dialog gives the e-mail first, the controller takes the
      // access value first. onUpdateAcl below keeps the user first on both sides.
      return c ? c->addMemberToWorkspace(acl, email, id) : valueTask(false);
    };
    members.onFetch = [c, id](std::optional<QString> search) {
      return c ? c->fetchWorkspaceMembers(id, search.value_or(QString()))
               : valueTask(QList<WorkspaceMember>());
    };
    members.onRemove = [c, id](QString userId) {
      return c ? c->removeMemberFromWorkspace(userId, id) : valueTask(false);
    };
    members.onUpdateAcl = [c, id](QString userId, qint64 acl) {
      return c ? c->updateMemberAclForWorkspace(userId, acl, id) : valueTask(false);
    };
    co_await showWorkspaceMembersDialog(context, members, roles);
  };
  // Set for every user unless the flavour limits transfers to the owner; in that case someone who
  // is not the owner gets an empty callback.
  if (!flavour.transferOnlyForOwner || c->isOwner(workspace)) {
    callbacks.onTransferOwnership = [c, id](QString email) {
      return c ? c->transferOwnershipForWorkspace(email, id) : valueTask(false);
    };
  }

  WorkspaceEditOptions options;
  options.useSingleTopUpButton = flavour.useSingleTopUpButton;
  options.restrictInactivePlansToCurrentSelection = flavour.restrictInactivePlans;
  // Top-up, top-down and the refusal text for an amount are set together or not at all.
  if (flavour.directBalance) {
    options.onTopUpBalance = [c, workspace](QString amount) {
      return c ? c->setWorkspaceBalance(workspace, amount) : valueTask(std::optional<QString>());
    };
    options.onTopDownBalance = [c, workspace](QString amount) {
      return c ? c->deductWorkspaceBalance(workspace, amount) : valueTask(std::optional<QString>());
    };
    options.amountRefusal = [c] { return c ? c->amountRefusal() : std::nullopt; };
  }
  // The handler is copied out so that the lambda carries just this function and the workspace.
  // Binding the workspace here is what lets the option be called without arguments.
  if (flavour.topUpDirect) {
    auto topUp = flavour.topUpDirect;
    options.onTopUpDirect = [topUp, workspace] { return topUp(workspace); };
  }

  auto editing = showWorkspaceAdminEditDialog(plans, this, detail, callbacks, options);
  co_await std::move(editing);
  // The dialog's task brings back no word on whether anything changed, so the list is reloaded
  // every time it closes, provided the page and controller still exist.
  if (self && c) c->launch(c->loadWorkspaces());
}
