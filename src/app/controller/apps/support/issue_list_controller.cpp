/*
 * Keeps the list of support issues, either the administrators' or the viewer's own, and runs the
 * bulk actions on it. loadFirst replaces the rows and loadMore appends to them; loadGeneration
 * lets an answer that a newer first load has overtaken be dropped. Notices from IssuesListSync and
 * from the inbox end in onIssuesChanged, which reloads silently or leaves reloadPending for the
 * running load to pick up. Bulk actions go through runBulk, which holds the busy state, reports
 * the outcome and runs the follow-up steps in order. onInit starts the listening and onClose
 * undoes it.
 */
#include "controller/apps/support/issue_list_controller.h"

#include <algorithm>
#include <limits>

#include "controller/apps/support/issue_attention.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/entities/merge_unique_by_id.h"
#include "domain/usecases/issues_use_cases.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/session_services.h"
#include "helpers/services/storage/local_storage.h"
#include "utils/acl_role_bits.h"

namespace {

// Serves both as the filter before onInit has run and as the fallback passed to the stored filter.
const QSet<QString> kDefaultStatuses{QStringLiteral("open"), QStringLiteral("in_progress")};

QString idOf(const UserIssue& issue) {
  return issue.id;
}

// Lets the session drop the cached lists through an interface, without knowing this controller.
class IssueListsOfSession : public CachedIssueLists {
 public:
  void disposeCachedInstances() override { IssueListController::disposeCachedInstances(); }
};

}  // namespace

const QStringList IssueListController::kStatuses{QStringLiteral("open"), QStringLiteral("in_progress"),
                                                 QStringLiteral("resolved"), QStringLiteral("withdrawn")};

IssueListController::IssueListController(bool admin, QObject* parent)
    : MyController(parent), isAdmin(admin), statuses(kDefaultStatuses) {
  // The cleanup hangs on the closed signal, so it runs whether the controller is closed by
  // disposeCachedInstances or by its destructor.
  connect(this, &MyController::closed, this, &IssueListController::onClose);
}

IssueListController::~IssueListController() {
  // Closed here, while this class's members still exist.
  close();
}

void IssueListController::disposeCachedInstances() {
  Navigator& navigator = NavigationService::navigatorKey();
  for (const QString& tag : {adminTag, mineTag}) {
    if (auto* controller = navigator.find<IssueListController>(tag)) {
      // Closed before it is removed: the listeners and the inbox watcher are released even if
      // something else still holds the controller.
      controller->close();
      navigator.remove<IssueListController>(tag);
    }
  }
}

void IssueListController::installSessionHook() {
  SessionServices::instance().setIssueLists(std::make_shared<IssueListsOfSession>());
}

std::shared_ptr<IssuesUseCases> IssueListController::useCases() {
  if (!_useCases) _useCases = getIt().get<IssuesUseCases>();
  return _useCases;
}

QString IssueListController::filterKey() const {
  // Separate keys keep a filter chosen in the administrators' list from changing the viewer's own
  // list.
  return isAdmin ? QStringLiteral("issues_admin_statuses") : QStringLiteral("issues_mine_statuses");
}

void IssueListController::onInit() {
  setupLocator();
  const QSet<QString> allowed(kStatuses.begin(), kStatuses.end());
  // Read before the first load, because fetch builds its request from statuses.
  statuses = LocalStorage::getListFilterSet(filterKey(), allowed, kDefaultStatuses);
  if (!syncListening && !isClosed()) {
    _syncConnection = connect(&IssuesListSync::instance().revision(), &ObservableInt::changed, this,
                              [this] { onIssuesChanged(); });
    syncListening = true;
  }
  // Paired with detachWatcher in onClose, with the same argument; _watching makes sure that only
  // an attached watcher is detached.
  NotificationsInboxService::instance().attachWatcher(false);
  _watching = true;
  if (!inboxListening && !isClosed()) {
    _inboxConnection = connect(&NotificationsInboxService::instance().revision(), &ObservableInt::changed,
                               this, [this] { onIssuesChanged(); });
    inboxListening = true;
  }
  launch(loadFirst(false));
}

// Each part is undone only if its flag is set, and the flag is then cleared, so a second run does
// nothing.
void IssueListController::onClose() {
  if (syncListening) {
    disconnect(_syncConnection);
    syncListening = false;
  }
  if (inboxListening) {
    disconnect(_inboxConnection);
    inboxListening = false;
  }
  if (_watching) {
    NotificationsInboxService::instance().detachWatcher(false);
    _watching = false;
  }
}

void IssueListController::onThemeChanged() {
  update();
}

// ----- Loading

bool IssueListController::mayFetchAdminList() const {
  return AuthService::instance().hasPermissionsAnySync(AclRoleBits::privileged());
}

bool IssueListController::isRoot() const {
  return AuthService::instance().hasPermissionSync(AclRoleBits::root());
}

// Chooses the request from the filter. With no status ticked it answers an empty page without
// asking. With only "open" ticked it asks for "open"; with "open" and "in_progress" it sends no
// status, and filteredItems drops the other rows. The total then belongs to the request without a
// status, not to the rows shown.
QCoro::Task<PaginatedIssues> IssueListController::fetch(qint64 pageNumber) {
  const PaginatedIssues empty{{}, 0, 1, 0};
  if (statuses.isEmpty()) co_return empty;
  // One status is asked of the service; several are filtered here.
  const std::optional<QString> status =
      statuses.size() == 1 ? std::optional<QString>(*statuses.begin()) : std::nullopt;
  if (!isAdmin) {
    auto request = useCases()->listMine(kPageSize, pageNumber, status);
    co_return co_await std::move(request);
  }
  // Without the right, the administrators' list stays empty instead of sending a request.
  if (!mayFetchAdminList()) co_return empty;
  auto request = useCases()->listAll(kPageSize, pageNumber, status);
  co_return co_await std::move(request);
}

QList<UserIssue> IssueListController::visibleItems(const QList<UserIssue>& answer) const {
  // Rows removed locally are held back, so an answer that still contains them doesn't bring them
  // back.
  return IssuesListSync::instance().withoutRemoved(answer, idOf);
}

QCoro::Task<> IssueListController::loadFirst(bool silent) {
  // A silent reload never overtakes a running one: it leaves a mark and returns at once. A load
  // that isn't silent goes ahead and makes the running one outdated.
  if (silent && reloadInFlight) {
    reloadPending = true;
    co_return;
  }
  reloadInFlight = true;
  reloadPending = false;
  // Each load remembers its own number. If load 4 is waiting when a filter change starts load 5,
  // the answer of 4 finds 5 here and is dropped.
  const quint64 generation = ++loadGeneration;
  if (!silent) {
    loading = true;
    page = 0;
    update();
  }
  try {
    auto request = fetch(1);
    const PaginatedIssues answer = co_await guard(std::move(request));
    if (generation == loadGeneration) {
      _paging.restart();
      items = visibleItems(answer.items);
      total = answer.total;
      totalPages = answer.totalPages;
      page = answer.page;
      rowsDirty = true;
      // Needs the new items in place: it compares the selection with them.
      dropUnlistedSelection();
      QStringList listed;
      // Taken from the service's raw answer, not from items, where removed issues have already
      // been filtered out.
      for (const UserIssue& issue : answer.items) listed.append(issue.id);
      IssuesListSync::instance().ackGoneFrom(listed);
      auto attention = fetchAttention();
      // The marks and the count are awaited before the flags are cleared below, so a load counts
      // as running until they have come.
      attentionIds = co_await guard(std::move(attention));
      if (!isAdmin) {
        auto count = refreshActiveCount();
        co_await guard(std::move(count));
      }
    }
  } catch (const ControllerClosed&) {
    // The controller is closed, so neither the flags nor the screen are touched.
    throw;
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
  // An overtaken load leaves the flags alone: they belong to the newer load, which clears them
  // itself.
  if (generation != loadGeneration) co_return;
  loading = false;
  reloadInFlight = false;
  update();
  // Comes after reloadInFlight is cleared; otherwise the silent load would only mark itself as
  // pending again.
  startPendingReload();
}

QCoro::Task<> IssueListController::loadMore() {
  if (loading || loadingMore || !hasMorePages()) co_return;
  // Remembered but not raised: a first load started during the wait changes the number, and this
  // page is dropped instead of being appended to the new list.
  const quint64 generation = loadGeneration;
  loadingMore = true;
  update({tableId});
  try {
    auto request = fetch(page + 1);
    const PaginatedIssues answer = co_await guard(std::move(request));
    if (generation == loadGeneration) {
      // Only rows that are really new count. With 40 rows held and an answer of 20, of which 5 are
      // held already, 15 are recorded.
      const qsizetype before = items.size();
      items = mergeUniqueById(items, visibleItems(answer.items), idOf);
      // The list loads on while no row shows and the table while its rows do not fill it: pages of rows
      // held already end that.
      _paging.record(items.size() - before);
      total = answer.total;
      totalPages = answer.totalPages;
      page = answer.page;
      rowsDirty = true;
      auto attention = fetchAttention();
      attentionIds = co_await guard(std::move(attention));
    }
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception());
  }
  // Cleared even when the page was dropped or failed, since no other load resets this flag.
  loadingMore = false;
  update({tableId});
  startPendingReload();
}

void IssueListController::startPendingReload() {
  if (!reloadPending || isClosed()) return;
  // Cleared before the launch, so several notices during one load lead to a single reload, and a
  // notice during that reload can set it again.
  reloadPending = false;
  launch(loadFirst(true));
}

// Returns the marks instead of storing them, so the caller decides when they take effect. When the
// notifications aren't registered, the current marks come back unchanged.
QCoro::Task<QSet<QString>> IssueListController::fetchAttention() {
  const QSet<QString> current = attentionIds;
  if (!getIt().isRegistered<NotificationsUseCases>()) co_return current;
  QSet<QString> marks = current;
  try {
    auto request = getIt().get<NotificationsUseCases>()->listAllUnread();
    const QList<AppNotification> unread = co_await guard(std::move(request));
    marks = attentionIssueIds(isAdmin, unread);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    // The marks stay as they were.
  }
  co_return marks;
}

QCoro::Task<qint64> IssueListController::totalFor(QString status) {
  qint64 total = 0;
  try {
    // Asks for a page of one row, because only the total is read.
    auto request = useCases()->listMine(1, 1, status);
    const PaginatedIssues answer = co_await guard(std::move(request));
    total = answer.total;
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    // A count that failed counts as none.
  }
  co_return total;
}

// The two totals are asked for one after the other. Each is then limited to between 0 and the
// largest int before adding, so the sum can't overflow 64 bits and the final cast loses nothing: 3
// and 2 give 5, while the largest int and 5 give the largest int.
QCoro::Task<> IssueListController::refreshActiveCount() {
  auto open = totalFor(QStringLiteral("open"));
  const qint64 opened = co_await std::move(open);
  auto progress = totalFor(QStringLiteral("in_progress"));
  const qint64 inProgress = co_await std::move(progress);
  if (isClosed()) co_return;
  // The service's totals, however large, add up to at most the largest count shown.
  constexpr qint64 most = std::numeric_limits<int>::max();
  activeCount.set(
      int(std::min(std::clamp<qint64>(opened, 0, most) + std::clamp<qint64>(inProgress, 0, most), most)));
}

QCoro::Task<> IssueListController::toggleStatus(QString status) {
  if (statuses.contains(status)) {
    // The last status can be removed too; fetch then answers an empty page.
    statuses.remove(status);
  } else {
    statuses.insert(status);
  }
  auto store = LocalStorage::setListFilterSet(filterKey(), statuses);
  co_await guard(std::move(store));
  // Not silent, so it overtakes a load still running with the old filter.
  co_await loadFirst(false);
}

void IssueListController::setSearchQuery(const QString& text) {
  // Works on the loaded rows only; nothing is asked of the service.
  searchQuery = text;
  rowsDirty = true;
  update({tableId});
}

QList<UserIssue> IssueListController::filteredItems() const {
  // Trimmed and in lower case, to match the lowered fields below: " Open " becomes "open" and
  // finds it in the number, summary, reporter's e-mail or status. A blank query lets every row
  // through.
  const QString query = searchQuery.trimmed().toLower();
  // With all statuses ticked the check is skipped, so a row whose status isn't among the known
  // ones still shows.
  const bool byStatus = !allStatusesSelected();
  QList<UserIssue> shown;
  for (const UserIssue& issue : items) {
    if (byStatus && !statuses.contains(issue.status)) continue;
    if (!query.isEmpty() && !issue.shortNumber().toLower().contains(query) &&
        !issue.summary.toLower().contains(query) && !issue.reporterEmail.toLower().contains(query) &&
        !issue.status.toLower().contains(query)) {
      continue;
    }
    shown.append(issue);
  }
  return shown;
}

std::optional<UserIssue> IssueListController::findById(const QString& id) const {
  for (const UserIssue& issue : items)
    if (issue.id == id) return issue;
  return std::nullopt;
}

bool IssueListController::hasAttention(const QString& id) const {
  const std::optional<UserIssue> issue = findById(id);
  // An id that isn't among the loaded rows has no mark, even if it is in attentionIds.
  return issue && issueShowsAttention(*issue, attentionIds);
}

// ----- Change notices

void IssueListController::onIssuesChanged() {
  // While a bulk action holds mutating, notices are ignored, including the one it sends itself;
  // its own follow-ups do the reload.
  if (isClosed() || mutating) return;
  if (isAdmin && !mayFetchAdminList()) return;
  // Done before any reload, so removed rows vanish at once and don't wait for the service.
  applyLocalRemovals();
  // A running loadMore counts as well: a first load started now would raise the generation and
  // throw its page away.
  if (loading || reloadInFlight || loadingMore) {
    reloadPending = true;
    return;
  }
  launch(loadFirst(true));
}

void IssueListController::applyLocalRemovals() {
  const IssuesListSync& sync = IssuesListSync::instance();
  if (sync.removedIds().isEmpty()) return;
  const QList<UserIssue> kept = sync.withoutRemoved(items, idOf);
  const qint64 dropped = items.size() - kept.size();
  if (dropped == 0) return;
  items = kept;
  // With a total of 25 and 2 rows dropped, 23 remain. The result never falls below 0; std::clamp
  // needs its bounds in order, so total itself mustn't be negative.
  total = std::clamp<qint64>(total - dropped, 0, total);
  dropUnlistedSelection();
  rowsDirty = true;
  update();
}

void IssueListController::dropUnlistedSelection() {
  if (selectedIds.isEmpty()) return;
  QSet<QString> listed;
  for (const UserIssue& issue : items) listed.insert(issue.id);
  // The selection is kept within the loaded rows. After a first load, ids that were only on later
  // pages are therefore dropped.
  selectedIds.intersect(listed);
}

// ----- Selection

void IssueListController::setSelected(const QString& id, bool checked) {
  if (checked) {
    selectedIds.insert(id);
  } else {
    selectedIds.remove(id);
  }
  update();
}

void IssueListController::selectAllFiltered() {
  // Adds the rows that pass the filter and search; selected rows hidden by them stay selected.
  for (const UserIssue& issue : filteredItems()) selectedIds.insert(issue.id);
  update();
}

void IssueListController::deselectAllFiltered() {
  // The counterpart: rows hidden by the search keep their selection.
  for (const UserIssue& issue : filteredItems()) selectedIds.remove(issue.id);
  update();
}

// Goes through all loaded rows, not just those shown, so a selected issue hidden by the search is
// still acted on.
QList<UserIssue> IssueListController::selectedActive() const {
  QList<UserIssue> found;
  for (const UserIssue& issue : items)
    if (selectedIds.contains(issue.id) && issue.isActive()) found.append(issue);
  return found;
}

QList<UserIssue> IssueListController::selectedResolved() const {
  QList<UserIssue> found;
  for (const UserIssue& issue : items)
    if (selectedIds.contains(issue.id) && issue.isResolved()) found.append(issue);
  return found;
}

void IssueListController::clearSelection() {
  selectedIds.clear();
  // Doesn't redraw by itself; runBulk calls update() when its steps are over.
  ++selectionVersion;
}

// ----- Rights

bool IssueListController::canBulkResolve() const {
  return isAdmin && isIdle() && !selectedActive().isEmpty();
}

bool IssueListController::canBulkReopen() const {
  return isAdmin && isRoot() && isIdle() && !selectedResolved().isEmpty();
}

bool IssueListController::canBulkPurgeInbox() const {
  return isAdmin && isRoot() && isIdle() && !selectedIds.isEmpty();
}

bool IssueListController::canBulkDelete() const {
  return isAdmin && isRoot() && isIdle() && !selectedIds.isEmpty();
}

// ----- Bulk actions

namespace {
QStringList idsOf(const QList<UserIssue>& issues) {
  QStringList ids;
  for (const UserIssue& issue : issues) ids.append(issue.id);
  return ids;
}
}  // namespace

// Runs one bulk call and its follow-ups. An answer with error texts shows them and gives false,
// but the follow-ups still run, since other issues in the batch may have changed. A call that
// throws is shown under failedKey and skips the follow-ups that remain.
QCoro::Task<bool> IssueListController::runBulk(bool holdMutating,
                                               std::function<QCoro::Task<BatchAnswer>()> call,
                                               QString doneKey, QString failedKey,
                                               QList<FollowUp> followUps) {
  busy = true;
  // Held through the follow-ups too, so notices raised by them don't start a second reload of this
  // list.
  if (holdMutating) mutating = true;
  update();
  bool succeeded = false;
  try {
    auto request = call();
    const BatchAnswer answer = co_await guard(std::move(request));
    if (answer.errors.isEmpty()) {
      AppTooltipNotifier::instance().showEvent(doneKey);
    } else {
      AppTooltipNotifier::instance().showErrorText(answer.errors.join(u'\n'));
    }
    // Each step is finished before the next begins, so the order given by the caller matters:
    // clearing the selection before reloading, and telling others last.
    for (const FollowUp step : followUps) {
      switch (step) {
        case FollowUp::clearSelection:
          clearSelection();
          break;
        case FollowUp::refreshInbox: {
          auto refresh = NotificationsInboxService::instance().refresh();
          co_await guard(std::move(refresh));
          break;
        }
        case FollowUp::reloadSilently: {
          // If a load is already in flight, this returns at once and leaves reloadPending set; the
          // reload then follows that load.
          auto reload = loadFirst(true);
          co_await std::move(reload);
          break;
        }
        case FollowUp::notifyChanged:
          IssuesListSync::instance().notifyChanged();
          break;
      }
    }
    succeeded = answer.errors.isEmpty();
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    AppTooltipNotifier::instance().showErrorFromException(std::current_exception(), failedKey);
  }
  busy = false;
  mutating = false;
  update();
  co_return succeeded;
}

QCoro::Task<bool> IssueListController::resolveSelected(QList<IssueAttachment> files,
                                                       std::optional<QString> note) {
  // The ids are fixed here, so ticking other rows while the request runs doesn't change what is
  // resolved.
  const QStringList ids = idsOf(selectedActive());
  if (!canBulkResolve() || ids.isEmpty()) co_return false;
  // A coroutine lambda reads its captures from the closure. The call parameter of runBulk keeps a
  // copy alive until the request has ended.
  auto call = [this, files, ids, note]() -> QCoro::Task<BatchAnswer> {
    auto request = useCases()->resolveBatch(files, ids, note);
    const ResolveIssuesBatchResult result = co_await std::move(request);
    co_return BatchAnswer{result.errors};
  };
  const QList<FollowUp> followUps{FollowUp::clearSelection, FollowUp::reloadSilently,
                                  FollowUp::notifyChanged};
  auto run = runBulk(true, call, QStringLiteral("issues.resolved_batch"),
                     QStringLiteral("issues.resolve_batch.failed"), followUps);
  co_return co_await std::move(run);
}

QCoro::Task<bool> IssueListController::commentSelected(QString text, QList<IssueAttachment> files) {
  const QStringList ids = idsOf(selectedActive());
  if (!canBulkResolve() || ids.isEmpty()) co_return false;
  // Blank text is accepted when at least one file is attached.
  if (text.trimmed().isEmpty() && files.isEmpty()) co_return false;
  auto call = [this, text, files, ids]() -> QCoro::Task<BatchAnswer> {
    auto request = useCases()->addCommentsBatch(text, files, ids);
    const CreateIssueCommentsBatchResult result = co_await std::move(request);
    co_return BatchAnswer{result.errors};
  };
  // The selection isn't cleared on purpose of the steps: commented issues can be acted on again,
  // as far as the reload still lists them.
  const QList<FollowUp> followUps{FollowUp::reloadSilently, FollowUp::notifyChanged};
  auto run = runBulk(true, call, QStringLiteral("issues.commented_batch"),
                     QStringLiteral("issues.comment_batch.failed"), followUps);
  co_return co_await std::move(run);
}

QCoro::Task<bool> IssueListController::unresolveSelected() {
  // Only resolved issues are taken; selected issues in other states are left out of the request.
  const QStringList ids = idsOf(selectedResolved());
  if (!canBulkReopen() || ids.isEmpty()) co_return false;
  auto call = [this, ids]() -> QCoro::Task<BatchAnswer> {
    auto request = useCases()->unresolveBatch(ids);
    const DeleteIssuesBatchResult result = co_await std::move(request);
    co_return BatchAnswer{result.errors};
  };
  // The inbox is refreshed before the list reloads, and the notice to others comes when both steps
  // are over.
  const QList<FollowUp> followUps{FollowUp::clearSelection, FollowUp::refreshInbox, FollowUp::reloadSilently,
                                  FollowUp::notifyChanged};
  auto run = runBulk(true, call, QStringLiteral("issues.reopened_batch"),
                     QStringLiteral("issues.reopen_batch.failed"), followUps);
  co_return co_await std::move(run);
}

QCoro::Task<bool> IssueListController::purgeInboxSelected(QStringList userIds) {
  // The whole selection is used, whatever the status of the issues.
  const QStringList ids(selectedIds.begin(), selectedIds.end());
  if (!canBulkPurgeInbox() || ids.isEmpty() || userIds.isEmpty()) co_return false;
  auto call = [ids, userIds]() -> QCoro::Task<BatchAnswer> {
    auto request = getIt().get<NotificationsUseCases>()->purgeIssueInbox(ids, userIds);
    const BroadcastBatchDeletedResult result = co_await std::move(request);
    co_return BatchAnswer{result.errors};
  };
  const QList<FollowUp> followUps{FollowUp::refreshInbox};
  // Passes false, so change notices are still acted on during the purge. The rows themselves don't
  // change, and the follow-ups hold no reload.
  auto run = runBulk(false, call, QStringLiteral("issues.inbox_purged"),
                     QStringLiteral("issues.inbox_purge.failed"), followUps);
  co_return co_await std::move(run);
}

QCoro::Task<bool> IssueListController::deleteSelected() {
  // Taken from selectedIds directly, so issues of every status are deleted, including selected
  // ones that the search hides.
  const QStringList ids(selectedIds.begin(), selectedIds.end());
  if (!canBulkDelete() || ids.isEmpty()) co_return false;
  auto call = [this, ids]() -> QCoro::Task<BatchAnswer> {
    auto request = useCases()->deleteBatch(ids);
    const DeleteIssuesBatchResult result = co_await std::move(request);
    co_return BatchAnswer{result.errors};
  };
  // The selection goes first, so the deleted ids don't stay selected even if the later steps fail.
  const QList<FollowUp> followUps{FollowUp::clearSelection, FollowUp::refreshInbox, FollowUp::reloadSilently,
                                  FollowUp::notifyChanged};
  auto run = runBulk(true, call, QStringLiteral("issues.deleted_batch"),
                     QStringLiteral("issues.delete_batch.failed"), followUps);
  co_return co_await std::move(run);
}
