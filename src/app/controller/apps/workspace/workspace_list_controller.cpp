/*
 * Drives the list of workspaces: it loads pages, runs the commands of the rows and dialogs, and
 * keeps the result in memory. The loaded rows live in _workspaces, and _visibleWorkspaces is the
 * part of them this user may see. A command awaits its request as an Attempt, shows a message and,
 * on success, patches the rows in place or asks for a new fetch. Ids in _busyWorkspaceIds hold
 * back a second command on the same row, and _listGeneration tells late page answers from current
 * ones. onInit has to run before the other methods that send requests, because it fills in the use
 * cases they call.
 */
#include "controller/apps/workspace/workspace_list_controller.h"

#include <QDateTime>
#include <QUrl>

#include <algorithm>

#include "controller/page_overtaken.h"
#include "controller/paged_list_controller.h"
#include "controller/select_all_keys.h"
#include "core/dev_log.h"
#include "data/api_exception.h"
#include "di/service_locator.h"
#include "domain/usecases/billing_use_cases.h"
#include "domain/usecases/info_use_cases.h"
#include "domain/usecases/orgs_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "domain/usecases/workspace_use_cases.h"
#include "domain/usecases/ws_orgs_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/session/workspace_session_service.h"
#include "utils/acl.h"
#include "utils/ws_acl_role_bits.h"

namespace {

// fetchAllPlans sends one request with this limit and asks for no second page, so it also caps the
// length of the list.
constexpr qint64 kPlansLimit = 200;
// Caps fetchWorkspaceMembers in the same way: one request, no further page. A search narrows what
// that one request brings.
constexpr qint64 kMembersLimit = 200;
const QString kWarehousesRoute = QStringLiteral("/app/ws/warehouses");

void showError(std::exception_ptr error, const QString& fallbackKey) {
  AppTooltipNotifier::instance().showErrorFromException(std::move(error), fallbackKey);
}

// Turns blank input into "no value", so that an optional request field is left out instead of
// being sent as spaces: "  " gives nullopt and " Acme " gives "Acme".
std::optional<QString> nonEmpty(const QString& text) {
  const QString trimmed = text.trimmed();
  if (trimmed.isEmpty()) return std::nullopt;
  return trimmed;
}

// A name for the payer look-up: the short name, else the full name, trimmed.
template <typename O>
std::optional<QString> orgName(const O& org) {
  // A short name made of blanks counts as missing: "  " with the full name "Acme Ltd " gives "Acme
  // Ltd". When both are blank the answer is nullopt.
  if (auto shortName = nonEmpty(org.shortName.value_or(QString()))) return shortName;
  return nonEmpty(org.fullName);
}

// The local clock, used for updatedAt on rows patched in memory. The next load replaces such a row
// with what the service answers.
MicroDateTime now() {
  return MicroDateTime::fromQDateTime(QDateTime::currentDateTime());
}

}  // namespace

// Keeps a busy id (or marker) in the set while an operation runs, repainting table, toolbar and
// dialogs when it comes and goes, however the operation ends.
class WorkspaceListController::BusyMark {
 public:
  // The id goes into the set before the update, so whatever repaints on that update already finds
  // it there. The set does not count: of two marks with one id, the first to end takes the id out,
  // which is why the row commands test isWorkspaceBusy before they make one.
  BusyMark(WorkspaceListController* controller, QString id) : _controller(controller), _id(std::move(id)) {
    _controller->_busyWorkspaceIds.insert(_id);
    _controller->_updateTableAndToolbar();
  }
  // The controller may be destroyed while a request is still pending. The QPointer is null by
  // then, and there is no set left to clean up.
  ~BusyMark() {
    if (!_controller) return;
    _controller->_busyWorkspaceIds.remove(_id);
    _controller->_updateTableAndToolbar();
  }
  // A copy would remove the id when it dies, while the original operation is still running.
  BusyMark(const BusyMark&) = delete;
  BusyMark& operator=(const BusyMark&) = delete;

 private:
  QPointer<WorkspaceListController> _controller;
  QString _id;
};

// Admin mode decides three things here: which listing _fetchPage asks, whether deleted rows are
// filtered out, and whether selecting all takes the loaded rows or asks for every id.
WorkspaceListController::WorkspaceListController(bool isAdminMode, QObject* parent)
    : MyController(parent), _isAdminMode(isAdminMode) {}

WorkspaceListController::~WorkspaceListController() = default;

// Loading the user comes last because that coroutine uses _userUseCases. The other use cases are
// only fetched here and first called by later commands.
void WorkspaceListController::onInit() {
  _workspaceUseCases = getIt().get<WorkspaceUseCases>();
  _userUseCases = getIt().get<UserUseCases>();
  _billingUseCases = getIt().get<BillingUseCases>();
  _infoUseCases = getIt().get<InfoUseCases>();
  _orgsUseCases = getIt().get<OrgsUseCases>();
  _wsOrgsUseCases = getIt().get<WsOrgsUseCases>();
  launch(_loadCurrentUserId());
}

// A failure is logged but not shown. _currentUserId then stays empty, so isOwner and canEdit
// answer false for every row.
QCoro::Task<> WorkspaceListController::_loadCurrentUserId() {
  auto reading = _attempt(_userUseCases->getCurrentUser());
  // An Attempt holds either a value or the exception of the failed call. The value may be
  // dereferenced only after failed() has answered false, and the commands below keep to that
  // order.
  Attempt<User> user = co_await std::move(reading);
  if (user.failed()) {
    qCInfo(lcWorkspaces) << "the signed-in user could not be read";
    co_return;
  }
  _currentUserId = user.value->id;
}

// Leaves the toolbar alone. loadWorkspaces uses it to show the emptied table and repaints the
// toolbar once the new totals are in.
void WorkspaceListController::_updateTable() {
  update({tableUpdateId, dialogsUpdateId});
}

void WorkspaceListController::_updateTableAndToolbar() {
  update({tableUpdateId, toolbarUpdateId, dialogsUpdateId});
}

void WorkspaceListController::_showInfo(const QString& key) {
  AppTooltipNotifier::instance().showResolved({AppMessageStatus::info, tr_(key), key});
}

// The check for an empty id matters before the user is read: without it, a workspace with an empty
// ownerId would count as the user's own.
bool WorkspaceListController::isOwner(const Workspace& workspace) const {
  return !_currentUserId.isEmpty() && _currentUserId == workspace.ownerId;
}

// Two ways lead to editing: being the owner by id, or holding the owner bit in the rights that
// came with the row. Until the user id is known the answer is false, even when the bit is set.
bool WorkspaceListController::canEdit(const WorkspaceDetail& detail) const {
  if (_currentUserId.isEmpty()) return false;
  if (isOwner(detail.workspace)) return true;
  return Acl::fromInt64(detail.callerAcl).has(WsAclRoleBits::owner());
}

// Outside admin mode a deleted workspace stays visible to its owner only, who can thus still
// unblock it. Of a deleted own row, a deleted row of someone else and a live row, the first and
// the third are shown, in the same order.
QList<WorkspaceDetail> WorkspaceListController::_visibleOf(const QList<WorkspaceDetail>& rows) const {
  if (_isAdminMode) return rows;
  QList<WorkspaceDetail> shown;
  for (const WorkspaceDetail& row : rows) {
    if (!row.workspace.isDelete || isOwner(row.workspace)) shown.append(row);
  }
  return shown;
}

// --- local row changes ------------------------------------------------------------------------------

void WorkspaceListController::_changeWorkspace(const QString& id,
                                               const std::function<void(Workspace&)>& change) {
  // Only the full list is patched, and the visible one is then rebuilt from it, because the change
  // may touch isDelete and so add or remove a row. When a user who is not the owner blocks a
  // workspace, its row leaves the visible list here. An unknown id changes no row.
  for (WorkspaceDetail& row : _workspaces) {
    if (row.workspace.id != id) continue;
    change(row.workspace);
    break;
  }
  _visibleWorkspaces = _visibleOf(_workspaces);
  _rowsChanged = true;
}

// Patches the row in both lists without filtering again, so a row keeps its place and its
// visibility. Use _changeWorkspace for a change of isDelete. The function may run twice, once for
// each list, so it must not move out of what it captured.
void WorkspaceListController::_changeDetail(const QString& id,
                                            const std::function<void(WorkspaceDetail&)>& change) {
  for (QList<WorkspaceDetail>* rows : {&_workspaces, &_visibleWorkspaces}) {
    for (WorkspaceDetail& row : *rows) {
      if (row.workspace.id != id) continue;
      change(row);
      break;
    }
  }
  _rowsChanged = true;
}

// --- row operations ---------------------------------------------------------------------------------

QCoro::Task<> WorkspaceListController::connectWorkspace(Workspace workspace) {
  // Nothing suspends between this check and the mark below, so a second click on the row cannot
  // slip in between them.
  if (isWorkspaceBusy(workspace.id)) co_return;
  // The mark lives in the coroutine's frame, so the row stays busy across the co_await and is
  // released on every way out, an exception included.
  BusyMark busy(this, workspace.id);
  // Connect, the member's rights, the connected session and the new stack; a refused connect changes
  // nothing of the session.
  auto entering = _attempt(WorkspaceSessionService::instance().connect(workspace.id, workspace.name));
  const Attempt<void> entered = co_await std::move(entering);
  if (entered.failed()) showError(entered.error, QStringLiteral("root.connect_workspace.failed"));
}

// The common course of the commands that change one flag of a row. The request comes as a
// function, not as a running task, so nothing is sent when the row is busy. The change reaches the
// rows only after the service has agreed.
QCoro::Task<bool> WorkspaceListController::_workspaceCommand(Workspace workspace,
                                                             std::function<QCoro::Task<QString>()> call,
                                                             std::function<void(Workspace&)> change,
                                                             QString successKey, QString fallbackKey) {
  if (isWorkspaceBusy(workspace.id)) co_return false;
  BusyMark busy(this, workspace.id);
  auto calling = _attempt(call());
  const Attempt<QString> answer = co_await std::move(calling);
  if (answer.failed()) {
    showError(answer.error, fallbackKey);
    co_return false;
  }
  // No repaint is needed here: the mark's destructor repaints table, toolbar and dialogs on
  // return, and by then the row is patched.
  _changeWorkspace(workspace.id, change);
  _showInfo(successKey);
  co_return true;
}

// Blocking is the soft delete: the workspace stays on the service and gets isDelete. For a user
// who is neither owner nor in admin mode the row leaves the visible list, while
// hardDeleteWorkspace takes it out for everybody.
QCoro::Task<bool> WorkspaceListController::blockWorkspace(Workspace workspace) {
  const QString id = workspace.id;
  auto call = [this, id] { return _workspaceUseCases->setDeleteWorkspace(id); };
  auto change = [](Workspace& w) { w.isDelete = true; };
  auto task = _workspaceCommand(workspace, call, change, QStringLiteral("workspace_blocked"),
                                QStringLiteral("root.block_workspace.failed"));
  co_return co_await std::move(task);
}

QCoro::Task<bool> WorkspaceListController::unblockWorkspace(Workspace workspace, QString reason) {
  const QString id = workspace.id;
  // The use case takes the reason first and the id second. Both are strings, so the compiler would
  // not notice a swap; the two billing commands below pass them in the same order.
  auto call = [this, id, reason] { return _workspaceUseCases->unDeleteWorkspace(reason, id); };
  auto change = [](Workspace& w) { w.isDelete = false; };
  auto task = _workspaceCommand(workspace, call, change, QStringLiteral("workspace_unblocked"),
                                QStringLiteral("root.unblock_workspace.failed"));
  co_return co_await std::move(task);
}

// Billing state is the isActive flag and is independent of isDelete, so a blocked workspace can
// still be active for billing. updatedAt is stamped here as well, so that the row shows the change
// without a new load.
QCoro::Task<bool> WorkspaceListController::activateBillingWorkspace(Workspace workspace, QString reason) {
  const QString id = workspace.id;
  auto call = [this, id, reason] { return _workspaceUseCases->activateWorkspace(reason, id); };
  auto change = [](Workspace& w) {
    w.isActive = true;
    w.updatedAt = now();
  };
  auto task = _workspaceCommand(workspace, call, change, QStringLiteral("workspace_billing_activated"),
                                QStringLiteral("root.billing_activate_workspace.failed"));
  co_return co_await std::move(task);
}

QCoro::Task<bool> WorkspaceListController::deactivateBillingWorkspace(Workspace workspace, QString reason) {
  const QString id = workspace.id;
  auto call = [this, id, reason] { return _workspaceUseCases->deActivateWorkspace(reason, id); };
  auto change = [](Workspace& w) {
    w.isActive = false;
    w.updatedAt = now();
  };
  auto task = _workspaceCommand(workspace, call, change, QStringLiteral("workspace_billing_blocked"),
                                QStringLiteral("root.billing_block_workspace.failed"));
  co_return co_await std::move(task);
}

// Does not go through _workspaceCommand, since the row has to leave both lists instead of being
// changed. The list is not loaded again; rows and total are corrected in memory.
QCoro::Task<bool> WorkspaceListController::hardDeleteWorkspace(Workspace workspace) {
  if (isWorkspaceBusy(workspace.id)) co_return false;
  BusyMark busy(this, workspace.id);
  auto deleting = _attempt(_workspaceUseCases->deleteWorkspace(workspace.id));
  const Attempt<QString> deleted = co_await std::move(deleting);
  if (deleted.failed()) {
    showError(deleted.error, QStringLiteral("root.delete_workspace.failed"));
    co_return false;
  }
  const QString id = workspace.id;
  const auto same = [&id](const WorkspaceDetail& row) { return row.workspace.id == id; };
  _workspaces.removeIf(same);
  _visibleWorkspaces.removeIf(same);
  // A total of 5 becomes 4, and a total of 0 stays 0. The inner max keeps the upper bound from
  // falling below the lower one, which std::clamp requires.
  _totalWorkspaces = std::clamp<qint64>(_totalWorkspaces - 1, 0, std::max<qint64>(_totalWorkspaces, 0));
  _rowsChanged = true;
  _showInfo(QStringLiteral("workspace_deleted"));
  co_return true;
}

QCoro::Task<bool> WorkspaceListController::editWorkspace(Workspace workspace, QString name,
                                                         QString description) {
  const QString trimmedName = name.trimmed();
  const QString trimmedDescription = description.trimmed();
  // Only the name is required; an empty description is sent as it is. The check comes before the
  // busy mark and the request, so a blank name causes neither a repaint nor a call.
  if (trimmedName.isEmpty()) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("workspace_name_required")));
    co_return false;
  }
  if (isWorkspaceBusy(workspace.id)) co_return false;
  BusyMark busy(this, workspace.id);
  // The description goes before the name, and both are strings, so their order here deserves care.
  auto updating =
      _attempt(_workspaceUseCases->updateWorkspace(trimmedDescription, trimmedName, workspace.id));
  const Attempt<QString> updated = co_await std::move(updating);
  if (updated.failed()) {
    showError(updated.error, QStringLiteral("root.update_workspace.failed"));
    co_return false;
  }
  // Starts from the workspace the caller passed in and later replaces the row's whole workspace
  // with it. The caller therefore has to pass the current one, or older fields come back into the
  // list. Plan and balance sit beside it in the row and are not touched.
  Workspace edited = workspace;
  edited.name = trimmedName;
  edited.description = trimmedDescription;
  edited.updatedAt = now();
  // _changeDetail runs the function before it returns, so a reference to the local copy is enough.
  _changeDetail(workspace.id, [&edited](WorkspaceDetail& row) { row.workspace = edited; });
  _showInfo(QStringLiteral("workspace_updated"));
  co_return true;
}

// Success depends on the subscription alone. Reading the plan afterwards only refreshes the row,
// so a failure there brings no error message and the answer is still true.
QCoro::Task<bool> WorkspaceListController::setWorkspacePlan(Workspace workspace, QString planId) {
  if (isWorkspaceBusy(workspace.id)) co_return false;
  BusyMark busy(this, workspace.id);
  auto subscribing = _attempt(_billingUseCases->subscribeForWorkspace(planId, workspace.id));
  const Attempt<BillingSubscription> subscribed = co_await std::move(subscribing);
  if (subscribed.failed()) {
    showError(subscribed.error, QStringLiteral("root.set_workspace_plan.failed"));
    co_return false;
  }
  // A plan that cannot be read back leaves the row's plan as it was; the subscription stands.
  auto reading = _attempt(_billingUseCases->getPlan(planId));
  const Attempt<BillingPlan> plan = co_await std::move(reading);
  if (!plan.failed()) {
    const BillingPlan assigned = *plan.value;
    _changeDetail(workspace.id, [&assigned](WorkspaceDetail& row) { row.plan = assigned; });
  }
  _rowsChanged = true;
  _showInfo(QStringLiteral("workspace_plan_assigned"));
  co_return true;
}

// Books a top-up, a transaction on the balance, and does not write the amount as the new balance.
// The answer is the balance read back afterwards.
QCoro::Task<std::optional<QString>> WorkspaceListController::setWorkspaceBalance(Workspace workspace,
                                                                                 QString amount) {
  co_return co_await _changeBalance(std::move(workspace), std::move(amount), false);
}

QCoro::Task<std::optional<QString>> WorkspaceListController::deductWorkspaceBalance(Workspace workspace,
                                                                                    QString amount) {
  co_return co_await _changeBalance(std::move(workspace), std::move(amount), true);
}

QCoro::Task<std::optional<QString>> WorkspaceListController::_changeBalance(Workspace workspace,
                                                                            QString amount, bool deduct) {
  // The amount goes as typed: the service judges it and its refusal is shown in the user's language.
  if (isWorkspaceBusy(workspace.id)) co_return std::nullopt;
  // nullopt means a busy row or a failed booking, while a string means the booking went through.
  // That string can be empty, when the new balance could not be read and the row had none, so
  // callers have to test the optional and not the text.
  BusyMark busy(this, workspace.id);
  // Clears the refusal of the previous try, so that an old one does not stay beside an amount that
  // is now accepted. This comes after the busy check, so a call turned away there leaves it as it
  // was.
  _amountRefusal.reset();
  // Only the branch taken calls its use case, so one request is sent.
  auto booking = _attempt(deduct ? _billingUseCases->topDown(amount, workspace.id)
                                 : _billingUseCases->topUp(amount, workspace.id));
  const Attempt<BalanceTransaction> booked = co_await std::move(booking);
  if (booked.failed()) {
    _amountRefusal = refusalOf(booked.error, QStringLiteral("amount"));
    showError(booked.error, deduct ? QStringLiteral("root.deduct_workspace_balance.failed")
                                   : QStringLiteral("root.set_workspace_balance.failed"));
    co_return std::nullopt;
  }
  // Shown before the balance is read, because the booking is already done at this point. A failed
  // read brings no error message, which could pass for a failed booking.
  _showInfo(deduct ? QStringLiteral("workspace_top_down_success")
                   : QStringLiteral("workspace_top_up_success"));
  auto reading = _attempt(_billingUseCases->getBalance(workspace.id));
  const Attempt<WorkspaceBalance> balance = co_await std::move(reading);
  if (balance.failed()) {
    // Done on the service all the same: the row keeps what it showed, and that is the answer.
    QString previous;
    // With a row showing "100.00" and a failed read, the answer is "100.00", although the booking
    // has changed the real balance.
    for (const WorkspaceDetail& row : _workspaces) {
      if (row.workspace.id != workspace.id) continue;
      if (row.balance) previous = row.balance->amount;
      break;
    }
    co_return previous;
  }
  const WorkspaceBalance current = *balance.value;
  _changeDetail(workspace.id, [&current](WorkspaceDetail& row) { row.balance = current; });
  _updateTableAndToolbar();
  co_return current.amount;
}

// Only opens the payment; no balance changes here. The new balance reaches the row later through
// checkYooKassaPayment. A blank payer name or tax number is left out of the request, while the
// payer type is sent trimmed even when it is blank.
QCoro::Task<std::optional<YooKassaPaymentSession>> WorkspaceListController::createYooKassaPayment(
    Workspace workspace, QString amount, QString payerDisplayName, QString payerInn, QString payerType) {
  if (isWorkspaceBusy(workspace.id)) co_return std::nullopt;
  BusyMark busy(this, workspace.id);
  auto creating = _attempt(_billingUseCases->createYooKassaPayment(
      amount, nonEmpty(payerDisplayName), nonEmpty(payerInn), payerType.trimmed(), workspace.id));
  Attempt<YooKassaPaymentSession> created = co_await std::move(creating);
  if (created.failed()) {
    showError(created.error, QStringLiteral("workspace.yookassa.create_failed"));
    co_return std::nullopt;
  }
  co_return *created.value;
}

// --- operations with a marker -----------------------------------------------------------------------

QCoro::Task<bool> WorkspaceListController::createWorkspace(QString name, QString description) {
  const QString trimmedName = name.trimmed();
  if (trimmedName.isEmpty()) {
    AppTooltipNotifier::instance().showErrorText(tr_(QStringLiteral("workspace_name_required")));
    co_return false;
  }
  // There is no workspace id yet, so a marker takes its place in the busy set.
  BusyMark busy(this, createMarker);
  // The description comes first here too, then the name.
  auto creating = _attempt(_workspaceUseCases->createAndConnect(description.trimmed(), trimmedName));
  const Attempt<TokenPair> created = co_await std::move(creating);
  if (created.failed()) {
    showError(created.error, QStringLiteral("root.create_workspace.failed"));
    co_return false;
  }
  // The workspace pair is the new workspace's now: a session still marked connected to another one
  // would speak for a revoked pair.
  WorkspaceSessionService& session = WorkspaceSessionService::instance();
  if (session.isConnected()) session.setDisconnected();
  // The answer is a token pair without the new workspace's details, so there is no row to insert.
  // The flag asks for a fetch instead.
  _refetchRequested = true;
  _showInfo(QStringLiteral("workspace_created"));
  co_return true;
}

// Accepts a bare token or a whole link. A link whose path is /invite/abc123/ gives "abc123": query
// and fragment are not part of the path, and the empty part after the last slash is skipped. A
// link without a path comes back whole, only trimmed.
QString WorkspaceListController::extractInviteToken(const QString& text) {
  const QString trimmed = text.trimmed();
  if (!trimmed.startsWith(QStringLiteral("http://")) && !trimmed.startsWith(QStringLiteral("https://")))
    return trimmed;
  // Strict mode does not repair a malformed link, so such a text is returned as it was typed.
  const QUrl url(trimmed, QUrl::StrictMode);
  if (!url.isValid()) return trimmed;
  const QStringList segments = url.path().split(u'/', Qt::SkipEmptyParts);
  return segments.isEmpty() ? trimmed : segments.last();
}

QCoro::Task<std::optional<WorkspaceDetail>> WorkspaceListController::_findJoined(QString id) {
  // Looks through the loaded rows first and asks for further pages only if the workspace is not
  // among them. A failed or empty page ends the search without an error message, and the answer is
  // then nullopt.
  std::optional<WorkspaceDetail> found;
  for (const WorkspaceDetail& row : _workspaces) {
    if (row.workspace.id == id) found = row;
    if (found) break;
  }
  // Further pages of the same listing, read here only: the table's rows stay as they are. They end as
  // the table's paging does when they bring no workspace not seen yet.
  QSet<QString> seen;
  for (const WorkspaceDetail& row : _workspaces) seen.insert(row.workspace.id);
  PagingProgress progress;
  // With page 1 of 3 loaded it reads pages 2 and 3. After a failed reload both members are 0: the
  // count would start at 2, which is past the last page, so nothing is asked.
  for (qint64 page = std::max<qint64>(_currentPage, 1) + 1; !found && page <= _totalPages; ++page) {
    auto fetching = _attempt(_fetchPage(page));
    const Attempt<PaginatedWorkspaceDetails> answer = co_await std::move(fetching);
    if (answer.failed() || answer.value->items.isEmpty()) break;
    // The growth of the set is the number of ids not met before; a page made up of known rows
    // counts as 0.
    const qsizetype before = seen.size();
    for (const WorkspaceDetail& row : answer.value->items) {
      seen.insert(row.workspace.id);
      if (row.workspace.id == id) found = row;
      if (found) break;
    }
    if (!progress.record(seen.size() - before)) break;
  }
  co_return found;
}

// The answer to an invitation is a token pair that does not name the workspace, so the id is found
// by comparing two listings around the join. They have to enclose connectByInvite. The result is
// true once the join has succeeded, even if the workspace cannot be told.
QCoro::Task<bool> WorkspaceListController::joinWorkspaceByInvite(QString inviteText) {
  if (isJoinWorkspaceSubmitting()) co_return false;
  const QString token = extractInviteToken(inviteText);
  if (token.isEmpty()) co_return false;
  BusyMark busy(this, joinMarker);

  // The user's workspaces before and after: the one the invitation adds is the one new id.
  auto listingBefore = _attempt(_workspaceUseCases->listAllWorkspaceIDs());
  const Attempt<QStringList> before = co_await std::move(listingBefore);
  auto joining = _attempt(_workspaceUseCases->connectByInvite(token));
  const Attempt<TokenPair> joined = co_await std::move(joining);
  if (joined.failed()) {
    showError(joined.error, QStringLiteral("root.join_workspace.failed"));
    co_return false;
  }
  auto listingAfter = _attempt(_workspaceUseCases->listAllWorkspaceIDs());
  const Attempt<QStringList> after = co_await std::move(listingAfter);
  // Ids a and b before and a, b and c after give just c. If the user was a member already, or if
  // either listing failed, the list stays empty and the join counts as not identified.
  QStringList added;
  if (!before.failed() && !after.failed()) {
    for (const QString& id : *after.value) {
      if (!before.value->contains(id) && !added.contains(id)) added.append(id);
    }
  }

  // The reload comes before _findJoined, which starts from the rows and page counts it leaves
  // behind.
  auto reloading = loadWorkspaces();
  co_await guard(std::move(reloading));

  WorkspaceSessionService& session = WorkspaceSessionService::instance();
  if (added.size() != 1) {
    // The pair is the joined workspace's, but which workspace that is cannot be told: the user stays
    // on the list, with no session speaking for a revoked pair.
    if (session.isConnected() || !session.workspaceId().isEmpty()) session.setDisconnected();
    _showInfo(QStringLiteral("workspace_join_not_identified"));
    co_return true;
  }
  const QString joinedId = added.first();
  auto finding = _findJoined(joinedId);
  const std::optional<WorkspaceDetail> detail = co_await guard(std::move(finding));
  // A workspace that is not found in the pages does not stop the join: its id is known, and only
  // the name is left empty.
  const QString name = detail ? detail->workspace.name : QString();
  // Rights first, then the connected state, then the new route, so that the page opens with both
  // in place.
  auto loadingAcl = session.loadAclWsInfo(joinedId);
  co_await guard(std::move(loadingAcl));
  session.setConnected(name);
  NavigationService::navigatorKey().offAllNamed(kWarehousesRoute);
  co_return true;
}

// --- operations without a guard ---------------------------------------------------------------------

QCoro::Task<bool> WorkspaceListController::setAutoRenew(bool enabled, QString workspaceId) {
  // No busy mark, no success message and no change of a row: the caller learns the outcome from
  // the result alone.
  auto changing = _attempt(enabled ? _billingUseCases->enableAutoRenew(workspaceId)
                                   : _billingUseCases->disableAutoRenew(workspaceId));
  const Attempt<QString> changed = co_await std::move(changing);
  if (changed.failed()) showError(changed.error, QStringLiteral("billing.auto_renew.failed"));
  co_return !changed.failed();
}

// nullopt says that the check itself failed, not that the payment did. The failure is only logged,
// and the payment's state stays unknown.
QCoro::Task<std::optional<YooKassaCheckResult>> WorkspaceListController::checkYooKassaPayment(
    Workspace workspace, QString paymentId) {
  auto checking = _attempt(_billingUseCases->checkYooKassaPayment(paymentId, workspace.id));
  Attempt<YooKassaCheckResult> checked = co_await std::move(checking);
  if (checked.failed()) {
    qCInfo(lcWorkspaces) << "the payment check failed";
    co_return std::nullopt;
  }
  const YooKassaCheckResult result = *checked.value;
  // The row is patched only when the answer both reports a change and carries the balance;
  // otherwise it keeps what it shows.
  if (result.balanceUpdated && result.balance) {
    const WorkspaceBalance balance = *result.balance;
    _changeDetail(workspace.id, [&balance](WorkspaceDetail& row) { row.balance = balance; });
    _updateTableAndToolbar();
  }
  co_return result;
}

// The second source is asked only when the first call fails. An organisation found in the first
// one with both names blank gives nullopt without a second request. No failure is shown to the
// user here.
QCoro::Task<std::optional<QString>> WorkspaceListController::lookupOrgShortNameByInn(QString inn) {
  const QString trimmed = inn.trimmed();
  if (trimmed.isEmpty()) co_return std::nullopt;
  auto registry = _attempt(_orgsUseCases->getOrg(trimmed));
  const Attempt<Org> org = co_await std::move(registry);
  if (!org.failed()) co_return orgName(*org.value);
  auto workspaceOrgs = _attempt(_wsOrgsUseCases->getWsOrg(trimmed));
  const Attempt<WsOrg> wsOrg = co_await std::move(workspaceOrgs);
  if (!wsOrg.failed()) co_return orgName(*wsOrg.value);
  co_return std::nullopt;
}

// The lists of the edit dialog's sub-dialogs: an empty list on failure.
template <typename T, typename Answer>
static QList<T> itemsOr(const Attempt<Answer>& answer, const QString& fallbackKey,
                        const std::function<QList<T>(const Answer&)>& items) {
  // The getter may be a pointer to a member or a lambda, since std::function calls either. T
  // cannot be deduced from such an argument, so callers name both types. They also cannot tell a
  // failure from a list without entries, as both come back empty.
  if (!answer.failed()) return items(*answer.value);
  // An empty key means the failure is logged and not shown, as for the plans and the roles.
  if (fallbackKey.isEmpty()) {
    qCInfo(lcWorkspaces) << "a list of the workspace could not be read";
  } else {
    showError(answer.error, fallbackKey);
  }
  return {};
}

QCoro::Task<QList<BillingPlan>> WorkspaceListController::fetchAllPlans(std::optional<QString> workspaceId) {
  auto listing = _attempt(_billingUseCases->listPlans(kPlansLimit, std::nullopt, std::nullopt, workspaceId));
  const Attempt<PaginatedBillingPlans> plans = co_await std::move(listing);
  co_return itemsOr<BillingPlan, PaginatedBillingPlans>(plans, {}, &PaginatedBillingPlans::items);
}

QCoro::Task<QList<BalanceTransaction>> WorkspaceListController::fetchWorkspaceTransactions(
    QString workspaceId) {
  auto listing = _attempt(_billingUseCases->listTransactions(workspaceId));
  const Attempt<PaginatedTransactions> page = co_await std::move(listing);
  co_return itemsOr<BalanceTransaction, PaginatedTransactions>(
      page, QStringLiteral("root.list_transactions.failed"), &PaginatedTransactions::items);
}

QCoro::Task<SubscriptionsList> WorkspaceListController::fetchWorkspaceSubscriptions(QString workspaceId) {
  auto listing = _attempt(_billingUseCases->listSubscriptions(workspaceId));
  const Attempt<SubscriptionsList> list = co_await std::move(listing);
  // The items come out empty on failure, and the total below is then set to 0 to match them. On
  // success the total is the service's own count, not the length of the list.
  const QList<BillingSubscription> items = itemsOr<BillingSubscription, SubscriptionsList>(
      list, QStringLiteral("root.list_subscriptions.failed"), &SubscriptionsList::items);
  co_return SubscriptionsList{items, list.failed() ? 0 : list.value->total};
}

QCoro::Task<QList<WorkspaceAuditEvent>> WorkspaceListController::fetchWorkspaceEvents(QString workspaceId) {
  auto listing = _attempt(_workspaceUseCases->listActivityJournal(workspaceId));
  const Attempt<QList<WorkspaceAuditEvent>> events = co_await std::move(listing);
  // The answer is the list itself, not a page around it, so the getter is a lambda that hands it
  // back.
  co_return itemsOr<WorkspaceAuditEvent, QList<WorkspaceAuditEvent>>(
      events, QStringLiteral("root.list_activity_journal.failed"),
      [](const QList<WorkspaceAuditEvent>& all) { return all; });
}

QCoro::Task<QList<AclRole>> WorkspaceListController::fetchWsAclRoles() {
  auto reading = _attempt(_infoUseCases->getAclWsInfo());
  const Attempt<QList<AclRole>> roles = co_await std::move(reading);
  co_return itemsOr<AclRole, QList<AclRole>>(roles, {}, [](const QList<AclRole>& all) { return all; });
}

QCoro::Task<QList<WorkspaceMember>> WorkspaceListController::fetchWorkspaceMembers(QString workspaceId,
                                                                                   QString search) {
  auto listing =
      _attempt(_workspaceUseCases->listMembers(kMembersLimit, workspaceId, std::nullopt, nonEmpty(search)));
  const Attempt<PaginatedMembers> members = co_await std::move(listing);
  co_return itemsOr<WorkspaceMember, PaginatedMembers>(members, QStringLiteral("root.list_members.failed"),
                                                       &PaginatedMembers::items);
}

// The counterpart of _workspaceCommand for members and invites: it sets no busy mark and changes
// no row. The text the service answers is dropped, and the bool tells the dialog whether its own
// list needs reading again.
QCoro::Task<bool> WorkspaceListController::_memberCommand(std::function<QCoro::Task<QString>()> call,
                                                          QString successKey, QString fallbackKey) {
  auto calling = _attempt(call());
  const Attempt<QString> answer = co_await std::move(calling);
  if (answer.failed()) {
    showError(answer.error, fallbackKey);
    co_return false;
  }
  _showInfo(successKey);
  co_return true;
}

QCoro::Task<bool> WorkspaceListController::addMemberToWorkspace(qint64 acl, QString email,
                                                                QString workspaceId) {
  // Captures by value: the function is moved into another coroutine, so it must not refer to this
  // frame's parameters. The other member and invite commands do the same.
  auto call = [this, acl, email, workspaceId] {
    return _workspaceUseCases->addMemberByEmail(acl, email, workspaceId);
  };
  auto task = _memberCommand(call, QStringLiteral("workspace_member_added"),
                             QStringLiteral("root.add_workspace_member.failed"));
  co_return co_await std::move(task);
}

QCoro::Task<bool> WorkspaceListController::updateMemberAclForWorkspace(QString memberId, qint64 acl,
                                                                       QString workspaceId) {
  auto call = [this, memberId, acl, workspaceId] {
    return _workspaceUseCases->updateMemberACL(memberId, acl, workspaceId);
  };
  auto task = _memberCommand(call, QStringLiteral("workspace_member_acl_updated"),
                             QStringLiteral("root.update_member_acl.failed"));
  co_return co_await std::move(task);
}

QCoro::Task<bool> WorkspaceListController::removeMemberFromWorkspace(QString memberId, QString workspaceId) {
  auto call = [this, memberId, workspaceId] {
    return _workspaceUseCases->removeMember(memberId, workspaceId);
  };
  auto task = _memberCommand(call, QStringLiteral("workspace_member_removed"),
                             QStringLiteral("root.remove_workspace_member.failed"));
  co_return co_await std::move(task);
}

QCoro::Task<QList<WorkspaceInvite>> WorkspaceListController::fetchWorkspaceInvites(QString workspaceId,
                                                                                   QString search) {
  auto listing = _attempt(_workspaceUseCases->listInvites(nonEmpty(search), workspaceId));
  const Attempt<PaginatedInvites> invites = co_await std::move(listing);
  co_return itemsOr<WorkspaceInvite, PaginatedInvites>(invites, QStringLiteral("root.list_invites.failed"),
                                                       &PaginatedInvites::items);
}

// An absent expiry or number of uses is passed on as nullopt, and neither value is checked here.
QCoro::Task<bool> WorkspaceListController::createWorkspaceInvite(qint64 acl, std::optional<QString> expiresAt,
                                                                 std::optional<qint64> maxUses,
                                                                 QString workspaceId) {
  auto call = [this, acl, expiresAt, maxUses, workspaceId] {
    return _workspaceUseCases->createInvite(acl, expiresAt, maxUses, workspaceId);
  };
  auto task = _memberCommand(call, QStringLiteral("workspace_invite_created"),
                             QStringLiteral("root.create_invite.failed"));
  co_return co_await std::move(task);
}

QCoro::Task<bool> WorkspaceListController::deactivateWorkspaceInvite(QString inviteId, QString workspaceId) {
  auto call = [this, inviteId, workspaceId] {
    return _workspaceUseCases->deactivateInvite(inviteId, workspaceId);
  };
  auto task = _memberCommand(call, QStringLiteral("workspace_invite_deactivated"),
                             QStringLiteral("root.deactivate_invite.failed"));
  co_return co_await std::move(task);
}

// Leaves the rows as they are: ownerId in the list, and with it the answer of isOwner, follows
// with the next load.
QCoro::Task<bool> WorkspaceListController::transferOwnershipForWorkspace(QString newOwnerEmail,
                                                                         QString workspaceId) {
  auto call = [this, newOwnerEmail, workspaceId] {
    return _workspaceUseCases->transferOwnership(newOwnerEmail, workspaceId);
  };
  auto task = _memberCommand(call, QStringLiteral("workspace_transfer_owner_success"),
                             QStringLiteral("root.transfer_ownership.failed"));
  co_return co_await std::move(task);
}

// --- list, paging and selection ---------------------------------------------------------------------

QCoro::Task<PaginatedWorkspaceDetails> WorkspaceListController::_fetchPage(qint64 page) {
  // Reads the query at the moment of the call. resetSearchState therefore has to set it before a
  // page is asked for.
  const std::optional<QString> search = _searchQuery.isEmpty() ? std::nullopt : std::optional(_searchQuery);
  if (_isAdminMode) return _workspaceUseCases->listWorkspacesPaginatedRoot(page, search);
  return _workspaceUseCases->listWorkspacesPaginated(page, search);
}

// Raising the generation makes every page answer still under way stale. Page 0 then stands for
// "nothing loaded", which fetchPageForScroll relies on. The selection is not touched, so it
// outlives reloads and searches.
void WorkspaceListController::_forgetRows() {
  ++_listGeneration;
  _paging.restart();
  _currentPage = 0;
  _totalWorkspaces = 0;
  _totalPages = 0;
  _workspaces.clear();
  _visibleWorkspaces.clear();
}

QCoro::Task<> WorkspaceListController::loadWorkspaces() {
  // Two counters with different tasks: the serial counts reloads only, the generation every time
  // the rows are forgotten. The generation decides who may write the lists, the serial who may end
  // the loading state.
  const quint64 serial = ++_reloadSerial;
  _isLoading = true;
  _forgetRows();
  // Has to be read after _forgetRows, which raises it; read earlier, it would make this reload's
  // own answer look overtaken.
  const quint64 generation = _listGeneration;
  _updateTable();
  auto fetching = _attempt(_fetchPage(1));
  const Attempt<PaginatedWorkspaceDetails> answer = co_await std::move(fetching);
  // A reload, search or reset started meanwhile owns the lists now.
  if (generation == _listGeneration) {
    // Rows were cleared before the request, so after a failure the list stays empty at page 0. The
    // failure of an overtaken request is not shown at all.
    if (answer.failed()) {
      showError(answer.error, QStringLiteral("root.workspace_list.failed"));
    } else {
      _currentPage = answer.value->page;
      _totalWorkspaces = answer.value->total;
      _totalPages = answer.value->totalPages;
      _workspaces = answer.value->items;
      _visibleWorkspaces = _visibleOf(_workspaces);
    }
  }
  // If a search overtakes this reload, the answer is dropped but the serial still matches, so the
  // loading state ends here. If a second reload overtakes it, the serial differs and the second
  // one ends it.
  if (serial == _reloadSerial) _isLoading = false;
  _rowsChanged = true;
  _updateTableAndToolbar();
}

// Feeds the table's endless scrolling: it asks for the page after _currentPage, adds the new rows
// to both lists and returns those that are visible. A failed request reaches the caller as an
// exception, with the lists and the page as they were.
QCoro::Task<WorkspaceListController::ScrollPage> WorkspaceListController::fetchPageForScroll(bool reset) {
  if (reset) _forgetRows();
  // A reload has forgotten the rows the table still shows: its re-sync brings the new ones.
  if (!reset && _currentPage == 0) throw PageOvertaken();
  const quint64 generation = _listGeneration;
  ScrollPage result;
  while (true) {
    // Remembered to notice a second scroll request within the same generation. If both ask for
    // page 3 from page 2, the first answer sets _currentPage to 3, and the other finds 2 no longer
    // current and gives way.
    const qint64 previousPage = _currentPage;
    auto fetching = _fetchPage(previousPage + 1);
    const PaginatedWorkspaceDetails answer = co_await guard(std::move(fetching));
    // An answer overtaken by a reset, a search or a reload leaves the lists to the newer request, and
    // the table drops it.
    if (generation != _listGeneration || previousPage != _currentPage) throw PageOvertaken();
    _currentPage = answer.page;
    _totalWorkspaces = answer.total;
    _totalPages = answer.totalPages;
    // Rows loaded already (the pages moved on by a workspace created meanwhile) are not shown twice.
    QList<WorkspaceDetail> fresh;
    for (const WorkspaceDetail& row : answer.items) {
      const bool known =
          previousPage > 0 && std::any_of(_workspaces.begin(), _workspaces.end(),
                                          [&](const auto& w) { return w.workspace.id == row.workspace.id; });
      if (!known) fresh.append(row);
    }
    // On the first page the rows replace the list, and the test for known rows is skipped for the
    // same reason.
    if (previousPage == 0) {
      _workspaces = fresh;
    } else {
      _workspaces.append(fresh);
    }
    _visibleWorkspaces = _visibleOf(_workspaces);
    // A page the list shows nothing of goes on to the next one, so that the table's paging does not
    // end there; an empty answer, or one that does not move on, ends it, and so do a few pages in a
    // row of rows loaded already.
    const bool movesOn = _paging.record(fresh.size());
    // If page 2 of 5 holds only deleted workspaces of other owners, no item is visible and it is
    // not the last page, so the loop goes on to page 3. Rows are counted as progress before this
    // filter, so hidden but new ones count too.
    result = ScrollPage{_visibleOf(fresh), !hasMorePages()};
    if (!result.items.isEmpty() || result.isLastPage || !movesOn || answer.items.isEmpty() ||
        _currentPage <= previousPage)
      break;
  }
  // Only the toolbar is updated, for the new totals; the table receives its rows through the
  // return value.
  update({toolbarUpdateId});
  co_return result;
}

// Sends no request. It drops the rows of the old query, and answers still under way for it no
// longer match the generation. Until page 1 is loaded again, a scroll request without reset ends
// in PageOvertaken.
void WorkspaceListController::resetSearchState(QString searchQuery) {
  _searchQuery = std::move(searchQuery);
  _forgetRows();
}

// Works on the id alone and does not ask for a loaded row, so a workspace can stay selected while
// a search hides it.
void WorkspaceListController::setWorkspaceSelected(const QString& id, bool selected) {
  if (selected) {
    _selectedWorkspaceIds.insert(id);
  } else {
    _selectedWorkspaceIds.remove(id);
  }
  _updateTableAndToolbar();
}

// Empties the whole selection, including ids that the current search does not show.
void WorkspaceListController::deselectAllFiltered() {
  _selectedWorkspaceIds.clear();
  _updateTableAndToolbar();
}

// Adds to the selection and takes nothing out of it. Outside admin mode the ids come from a
// listing that takes no search text, so the current search does not narrow them.
QCoro::Task<> WorkspaceListController::selectAllFiltered() {
  if (_isSelectingAll) co_return;
  _isSelectingAll = true;
  _updateTableAndToolbar();
  // Reads the visible rows when it is called, so after a failed listing it takes the rows shown at
  // that moment. It reaches loaded rows only, not pages still to come.
  const auto selectShown = [this] {
    for (const WorkspaceDetail& row : _visibleWorkspaces) _selectedWorkspaceIds.insert(row.workspace.id);
  };
  if (_isAdminMode) {
    selectShown();
  } else {
    // Every id of the user's workspaces, in one answer.
    select_all::Source<QString> source;
    source.allKeys = [this] { return _workspaceUseCases->listAllWorkspaceIDs(); };
    auto listing = _attempt(select_all::gather(std::move(source)));
    const Attempt<select_all::Gathered<QString>> ids = co_await std::move(listing);
    // The loaded rows are selected as a fallback, and the error tells the user that the selection
    // may be incomplete.
    if (ids.failed()) {
      selectShown();
      showError(ids.error, QStringLiteral("root.workspace_list.failed"));
    } else {
      for (const QString& id : ids.value->keys) _selectedWorkspaceIds.insert(id);
    }
  }
  // Reached after a failed listing too, because the Attempt holds the exception instead of
  // throwing it. Left set, the flag would turn away every later call.
  _isSelectingAll = false;
  _updateTableAndToolbar();
}
