/*
 * Keeps the loaded pages of the user's notifications, their selection and the unread filter, and
 * marks rows as read. First-page loads replace the list and later pages are appended to it, both
 * passing through the read marks held locally by the inbox service. A change of the inbox's
 * revision patches the rows at once and then asks for a silent reload, which waits while a load or
 * a mark runs. Generation numbers decide whether an answer still belongs to the current list, and
 * flags hold back reloads until the running work has ended.
 */
#include "controller/apps/support/notifications_list_controller.h"

#include <QDateTime>

#include "core/launch_in.h"
#include "core/observable_int.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"

namespace {

MicroDateTime nowLocal() {
  return MicroDateTime::fromQDateTime(QDateTime::currentDateTime());
}

void showFailure(std::exception_ptr error) {
  AppTooltipNotifier::instance().showErrorFromException(std::move(error));
}

}  // namespace

NotificationsListController::NotificationsListController(QObject* parent)
    : MyController(parent), _inbox(NotificationsInboxService::instance()) {
  setupLocator();
  // Read before the first load, which sends the filter to the service.
  showUnreadOnly = LocalStorage::getListFilterBool(filterKey);
  // While the list is open the inbox polls faster and posts no OS pop-ups in front.
  _inbox.attachWatcher(true);
  _attached = true;
  if (!_listening && !isClosed()) {
    _revisionListener =
        connect(&_inbox.revision(), &ObservableInt::changed, this, [this] { onInboxRevision(); });
    _listening = true;
  }
  connect(this, &MyController::closed, this, [this] { onClose(); });
  launch(loadFirst());
}

NotificationsListController::~NotificationsListController() {
  // The derived state goes before the base closes: detach here.
  close();
  onClose();
}

// Runs from the closed signal and again from the destructor; the two flags make the second run do
// nothing, so the watcher is detached once for its one attach.
void NotificationsListController::onClose() {
  if (_listening) {
    disconnect(_revisionListener);
    _listening = false;
  }
  if (_attached) {
    _inbox.detachWatcher(true);
    _attached = false;
  }
}

NotificationsUseCases& NotificationsListController::useCases() {
  if (!_useCases) _useCases = getIt().get<NotificationsUseCases>();
  return *_useCases;
}

void NotificationsListController::onThemeChanged() {
  updateAll();
  // The service writes the rows in the language asked for: after a switch they are asked for again.
  if (ThemeCustomizer::instance().currentLanguage.code() != _language) launch(loadFirst(true));
}

void NotificationsListController::updateAll() {
  update({tableId, toolbarId});
}

void NotificationsListController::updateTable() {
  update({tableId});
}

// A silent call made during a load only leaves a request behind, so several of them end in one
// reload. A visible call starts at once and outdates the running load: if that one is generation 5
// and the new one 6, the answer of 5 is dropped.
QCoro::Task<> NotificationsListController::loadFirst(bool silent) {
  if (silent && _loadInFlight) {
    _reloadQueued = true;
    co_return;
  }
  const quint64 generation = ++_generation;
  _language = ThemeCustomizer::instance().currentLanguage.code();
  _loadInFlight = true;
  // This load starts after whatever was queued, so it covers that request too.
  _reloadQueued = false;
  if (!silent) {
    isLoading = true;
    updateAll();
  }
  std::exception_ptr failure;
  try {
    auto request = useCases().list(pageSize, 1, showUnreadOnly);
    const PaginatedNotifications answer = co_await guard(std::move(request));
    // A newer load answers for the list.
    if (generation == _generation) takeFirstPage(answer);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // A visible load's failure is shown also when a newer load has taken over the list meanwhile.
  if (failure && !silent) showFailure(failure);
  // A superseded load leaves the flags to the newer one.
  if (generation != _generation) co_return;
  isLoading = false;
  _loadInFlight = false;
  updateAll();
  if (_reloadQueued && !isClosed()) {
    _reloadQueued = false;
    launch(loadFirst(true));
  }
}

QCoro::Task<> NotificationsListController::loadMore() {
  if (isLoading || isLoadingMore || !hasMore()) co_return;
  isLoadingMore = true;
  updateTable();
  // Remembered but not raised: a further page does not outdate a first-page load.
  const quint64 generation = _generation;
  std::exception_ptr failure;
  try {
    auto request = useCases().list(pageSize, page + 1, showUnreadOnly);
    const PaginatedNotifications answer = co_await guard(std::move(request));
    // A first page loaded meanwhile started the list afresh; this page belongs to the old one.
    if (generation == _generation) takeNextPage(answer);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) showFailure(failure);
  // Lowered even when the page was dropped, since a first-page load does not touch this flag; left
  // raised, it would block each later call.
  isLoadingMore = false;
  updateTable();
  // A running first-page load starts the queued reload itself when it ends.
  if (_reloadQueued && !_loadInFlight && !isClosed()) {
    _reloadQueued = false;
    launch(loadFirst(true));
  }
}

QList<AppNotification> NotificationsListController::withLocalReads(const QList<AppNotification>& list) const {
  return applyLocallyReadNotifications(
      list, [inbox = &_inbox](const QString& id) { return inbox->wasMarkedRead(id); });
}

// Starts the list over with one page and restarts the paging count. Selected ids outside that page
// are dropped: with rows a and b, a selection of b and c becomes b.
void NotificationsListController::takeFirstPage(const PaginatedNotifications& answer) {
  _paging.restart();
  items = withLocalReads(answer.items);
  total = answer.total;
  totalPages = answer.totalPages;
  page = answer.page;
  QSet<QString> listed;
  for (const AppNotification& item : items) listed.insert(item.id);
  selectedIds.intersect(listed);
}

// Rows can shift between pages when notifications arrive, so ids already held are skipped. With a,
// b, c held and c, d answered, only d is appended and 1 is recorded.
void NotificationsListController::takeNextPage(const PaginatedNotifications& answer) {
  QSet<QString> listed;
  for (const AppNotification& item : items) listed.insert(item.id);
  QList<AppNotification> merged = items;
  for (const AppNotification& item : answer.items) {
    if (listed.contains(item.id)) continue;
    listed.insert(item.id);
    merged.append(item);
  }
  // The table asks again while its rows do not fill it: pages of rows held already end that.
  _paging.record(merged.size() - items.size());
  items = withLocalReads(merged);
  total = answer.total;
  totalPages = answer.totalPages;
  page = answer.page;
}

void NotificationsListController::patchLocalReads() {
  QList<AppNotification> patched = withLocalReads(items);
  // An unchanged list comes back sharing its data with items, so this cheap test spares a repaint.
  if (patched.isSharedWith(items)) return;
  items = std::move(patched);
  updateAll();
}

// Local read marks are patched in first, whatever else is running. A revision raised during this
// controller's own local mark stops there; others lead to a reload now, after the load, or after
// the mark.
void NotificationsListController::onInboxRevision() {
  if (isClosed()) return;
  patchLocalReads();
  if (_applyingLocalRead) return;
  // While a mark runs the list does not reload under it, but a notification that came meanwhile is
  // not lost: the list reloads once the mark has ended.
  if (_inboxMuted || isMarking) {
    _revisedWhileMarking = true;
    return;
  }
  if (isLoading || _loadInFlight || isLoadingMore) {
    _reloadQueued = true;
    return;
  }
  launch(loadFirst(true));
}

// Has to be called after the mark's flags are lowered, because it returns while either is set.
// However many revisions came meanwhile, one reload follows.
void NotificationsListController::followRevisionsOfTheMark() {
  if (!_revisedWhileMarking || _inboxMuted || isMarking || isClosed()) return;
  _revisedWhileMarking = false;
  if (isLoading || _loadInFlight || isLoadingMore) {
    _reloadQueued = true;
    return;
  }
  launch(loadFirst(true));
}

// The filter is part of the page request, so a change needs a new visible load; the selection made
// under the old filter is dropped first.
void NotificationsListController::toggleShowUnreadOnly() {
  if (isBusy()) return;
  showUnreadOnly = !showUnreadOnly;
  launchIn(nullptr, LocalStorage::setListFilterBool(filterKey, showUnreadOnly),
           QStringLiteral("storing the notifications filter"));
  clearSelection();
  launch(loadFirst());
}

// Searching sends no request: it narrows the rows already loaded, so only the table is repainted.
void NotificationsListController::setSearchQuery(const QString& query) {
  searchQuery = query;
  updateTable();
}

QList<AppNotification> NotificationsListController::filteredItems() const {
  return filterNotificationItems(items, searchQuery, showUnreadOnly);
}

void NotificationsListController::setSelected(const QString& id, bool selected) {
  if (selected) {
    selectedIds.insert(id);
  } else {
    selectedIds.remove(id);
  }
  updateAll();
}

void NotificationsListController::selectAllFiltered() {
  for (const AppNotification& item : filteredItems()) selectedIds.insert(item.id);
  updateAll();
}

// Touches only rows passing the search and filter. With a and b selected and only b shown, a stays
// selected.
void NotificationsListController::deselectAllFiltered() {
  for (const AppNotification& item : filteredItems()) selectedIds.remove(item.id);
  updateAll();
}

// Goes through the loaded rows, not the filtered ones, so a selected row hidden by the search is
// included.
QList<AppNotification> NotificationsListController::selectedUnread() const {
  QList<AppNotification> unread;
  for (const AppNotification& item : items)
    if (!item.readAt && selectedIds.contains(item.id)) unread.append(item);
  return unread;
}

std::optional<AppNotification> NotificationsListController::itemOf(const QString& id) const {
  for (const AppNotification& item : items)
    if (item.id == id) return item;
  return std::nullopt;
}

// Does nothing when the row has left the list meanwhile, and leaves the repaint to the caller.
void NotificationsListController::replaceItem(const AppNotification& notification) {
  for (AppNotification& item : items) {
    if (item.id == notification.id) {
      item = notification;
      return;
    }
  }
}

void NotificationsListController::clearSelection() {
  selectedIds.clear();
  ++selectionVersion;
}

// Does nothing for an id that is not loaded or is already read. The row is held as a copy, since
// the list may be replaced while the calls are awaited.
QCoro::Task<> NotificationsListController::markRead(QString id) {
  const std::optional<AppNotification> found = itemOf(id);
  if (!found || found->readAt) co_return;
  _inboxMuted = true;
  std::exception_ptr failure;
  try {
    _applyingLocalRead = true;
    _inbox.applyLocalRead(id);
    // Lowered before the request is awaited, so that revisions arriving during it are remembered
    // for a reload and not ignored.
    _applyingLocalRead = false;
    auto marking = useCases().markRead(id);
    co_await guard(std::move(marking));
    replaceItem(found->copyWith(nowLocal()));
    auto refreshing = _inbox.refresh();
    co_await guard(std::move(refreshing));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Lowered again here because an exception may have skipped the line above; the mute must end
  // before the remembered revisions are followed.
  _applyingLocalRead = false;
  _inboxMuted = false;
  followRevisionsOfTheMark();
  if (failure) {
    // The local read mark stays; the caller stops.
    showFailure(failure);
    std::rethrow_exception(failure);
  }
  updateAll();
}

QCoro::Task<> NotificationsListController::markSelectedRead() {
  if (isBusy()) co_return;
  // Fixed before the first await, so the request and the row updates use the same rows even if the
  // list or selection changes.
  const QList<AppNotification> given = selectedUnread();
  if (given.isEmpty()) co_return;
  isMarking = true;
  updateAll();
  std::exception_ptr failure;
  try {
    QStringList ids;
    _inboxMuted = true;
    try {
      _applyingLocalRead = true;
      for (const AppNotification& item : given) {
        _inbox.applyLocalRead(item.id);
        ids.append(item.id);
      }
      _applyingLocalRead = false;
      auto marking = useCases().markReadBatch(ids);
      const MarkNotificationsReadBatchResult result = co_await guard(std::move(marking));
      // Per-item errors are no success: they are shown, one a line.
      if (!result.errors.isEmpty())
        AppTooltipNotifier::instance().showErrorText(result.errors.join(QStringLiteral("\n")));
      const MicroDateTime now = nowLocal();
      for (const AppNotification& item : given) replaceItem(item.copyWith(now));
      auto refreshing = _inbox.refresh();
      co_await guard(std::move(refreshing));
    } catch (...) {
      _applyingLocalRead = false;
      _inboxMuted = false;
      throw;
    }
    _inboxMuted = false;
    // Reached only when the calls above did not throw; otherwise the selection is kept.
    clearSelection();
    // This reload follows what came until now; what comes while it runs makes one more.
    _revisedWhileMarking = false;
    auto reloading = loadFirst(true);
    // Awaited so that the marking flag covers the reload as well. If a load is already running,
    // the call only queues one and returns at once.
    co_await std::move(reloading);
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure) showFailure(failure);
  // Must be lowered before the last call, which does nothing while it is set.
  isMarking = false;
  updateAll();
  followRevisionsOfTheMark();
}
