/*
 * Holds an administrator's list of notifications for all users, one user or several, and purges
 * ticked rows from it. Each page goes through fetch, which loadFirst uses to replace the rows and
 * loadMore to append to them. Each loadFirst takes a new generation number, and after its wait
 * either loader touches the rows only if that number is still current. Rows are identified by
 * recipientRowKey throughout: merging, appending and the selection rely on it. Search works on the
 * rows already held, while changing the unread or user filter clears the selection and loads
 * again.
 */
#include "controller/apps/admin/admin_inbox_list_controller.h"

#include <QDateTime>

#include <algorithm>

#include "controller/apps/support/notification_list_filters.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/notifications_use_cases.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"

namespace {

// An undated row counts as the start of 1970 in local time, so it sorts after every dated one.
qint64 sortTime(const AppNotification& item) {
  // Worked out once and scaled from milliseconds to the microseconds that dated rows use. Two
  // hours ahead of UTC, local midnight is -7,200,000 ms, so the value is -7,200,000,000.
  static const qint64 epochLocal =
      QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::LocalTime).toMSecsSinceEpoch() * 1000;
  return item.createdAt ? item.createdAt->microsecondsSinceEpoch() : epochLocal;
}

// The value is copied into the coroutine, so a later toggle does not change what this write
// stores.
QCoro::Task<> storeUnreadOnly(bool value) {
  auto storing = LocalStorage::setListFilterBool(AdminInboxListController::unreadOnlyKey, value);
  co_await std::move(storing);
}

}  // namespace

// Makes one page of the same-numbered pages of several users. Totals add up, but the page count is
// the largest one, since each further page asks every user again: totals of 30 and 5 over 2 and 1
// pages give 35 rows in 2 pages. Rows dropped as duplicates still count in the total.
PaginatedNotifications mergeAdminInboxPages(const QList<PaginatedNotifications>& pages, qint64 page) {
  PaginatedNotifications merged;
  QSet<QString> seen;
  for (const PaginatedNotifications& one : pages) {
    for (const AppNotification& item : one.items) {
      if (seen.contains(item.recipientRowKey())) continue;
      seen.insert(item.recipientRowKey());
      merged.items.append(item);
    }
    merged.total += one.total;
    merged.totalPages = std::max(merged.totalPages, one.totalPages);
  }
  merged.totalPages = std::max<qint64>(1, merged.totalPages);
  merged.page = page;
  // Newest first within this page only; rows of equal time keep the order in which the users were
  // asked.
  std::stable_sort(
      merged.items.begin(), merged.items.end(),
      [](const AppNotification& a, const AppNotification& b) { return sortTime(a) > sortTime(b); });
  return merged;
}

AdminInboxListController::AdminInboxListController(QObject* parent) : MyController(parent) {}
AdminInboxListController::~AdminInboxListController() = default;

NotificationsUseCases& AdminInboxListController::useCases() {
  if (!_useCases) {
    setupLocator();
    _useCases = getIt().get<NotificationsUseCases>();
  }
  return *_useCases;
}

// The stored filter is read before the load starts, because the load passes it on with its
// request.
void AdminInboxListController::onInit() {
  useCases();
  showUnreadOnly = LocalStorage::getListFilterBool(unreadOnlyKey);
  launch(loadFirst());
}

// Reloads only when the language differs from the one the last first-page load noted at its start,
// so a mere theme change costs no request.
void AdminInboxListController::onThemeChanged() {
  updateAll();
  if (ThemeCustomizer::instance().currentLanguage.code() != _language) launch(loadFirst(true));
}

void AdminInboxListController::updateAll() {
  update({tableId, toolbarId});
}

void AdminInboxListController::updateTable() {
  update({tableId});
}

// No users asks for everybody's rows, one user for that user's, and three users send three
// requests for the same page number, merged into one. The users come by value, so the filter may
// be replaced while requests run.
QCoro::Task<PaginatedNotifications> AdminInboxListController::fetch(qint64 pageNumber,
                                                                    QList<BroadcastPickedUser> users,
                                                                    bool onlyUnread) {
  NotificationsUseCases& notifications = useCases();
  if (users.size() < 2) {
    const std::optional<QString> userId =
        users.isEmpty() ? std::nullopt : std::optional<QString>(users.first().id);
    auto asking = notifications.adminList(onlyUnread, pageNumber, userId);
    co_return co_await std::move(asking);
  }
  // Every user's request starts before the first is awaited; all are awaited before one failure counts.
  std::vector<QCoro::Task<PaginatedNotifications>> running;
  running.reserve(static_cast<std::size_t>(users.size()));
  for (const BroadcastPickedUser& user : users)
    running.push_back(notifications.adminList(onlyUnread, pageNumber, user.id));
  QList<PaginatedNotifications> answers;
  std::exception_ptr failure;
  for (auto& task : running) {
    try {
      answers.append(co_await std::move(task));
    } catch (...) {
      if (!failure) failure = std::current_exception();
    }
  }
  // One user's failure fails the whole page, so a list lacking that user's rows is never shown as
  // complete.
  if (failure) std::rethrow_exception(failure);
  co_return mergeAdminInboxPages(answers, pageNumber);
}

// A silent load leaves the loading state unset and reports no failure; in either mode a failed
// load keeps the rows already held.
QCoro::Task<> AdminInboxListController::loadFirst(bool silent) {
  const int generation = ++_generation;
  _language = ThemeCustomizer::instance().currentLanguage.code();
  _firstPageOnItsWay = true;
  if (!silent) {
    isLoading = true;
    updateAll();
  }
  std::optional<PaginatedNotifications> answer;
  std::exception_ptr failure;
  try {
    auto fetching = fetch(1, filterUsers, showUnreadOnly);
    answer = co_await guard(std::move(fetching));
  } catch (const ControllerClosed&) {
    // Must pass through: the handler below would take it for a failed load, and the code after it
    // would go on using a closed controller.
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // A newer first-page load has started meanwhile: its answer decides, this one is dropped.
  if (generation != _generation) co_return;
  // Only the newest load gets this far. An older one clearing the flag would let loadMore run
  // while the newer first page is still awaited.
  _firstPageOnItsWay = false;
  if (answer) {
    _paging.restart();
    items = answer->items;
    total = answer->total;
    totalPages = answer->totalPages;
    page = answer->page;
    QSet<QString> present;
    for (const AppNotification& item : std::as_const(items)) present.insert(item.recipientRowKey());
    // Ticks survive only for rows in the fresh page: with a, b and c ticked and b, c and d loaded,
    // b and c stay ticked.
    selectedKeys.intersect(present);
  } else if (failure && !silent) {
    AppTooltipNotifier::instance().showErrorFromException(failure,
                                                          QStringLiteral("notifications.admin_list.failed"));
  }
  // Cleared by a silent load too, as it may have overtaken a visible one, which then returned
  // early without clearing it.
  isLoading = false;
  updateAll();
}

QCoro::Task<> AdminInboxListController::loadMore() {
  // Not while a first page is on its way, also the silent one after a purge: a page counted from the
  // rows before it would leave a gap behind the fresh first page.
  if (isLoading || _firstPageOnItsWay || isLoadingMore || !hasMore()) co_return;
  const int generation = _generation;
  isLoadingMore = true;
  updateTable();
  std::optional<PaginatedNotifications> answer;
  std::exception_ptr failure;
  try {
    auto fetching = fetch(page + 1, filterUsers, showUnreadOnly);
    answer = co_await guard(std::move(fetching));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  // Reset before the generation check, or a dropped page would leave the flag set and block every
  // later loadMore.
  isLoadingMore = false;
  // A first-page load started meanwhile: the list is its list now.
  if (generation == _generation) {
    if (answer) {
      QSet<QString> present;
      for (const AppNotification& item : std::as_const(items)) present.insert(item.recipientRowKey());
      // Counts only rows that are new: if 20 arrive and 3 are already held, 17 are recorded.
      const qsizetype before = items.size();
      for (const AppNotification& item : std::as_const(answer->items)) {
        if (present.contains(item.recipientRowKey())) continue;
        present.insert(item.recipientRowKey());
        items.append(item);
      }
      // The table asks again while its rows do not fill it: pages of rows held already end that.
      _paging.record(items.size() - before);
      total = answer->total;
      totalPages = answer->totalPages;
      page = answer->page;
    } else if (failure) {
      // The page number has not moved, so the next call asks for the same page again.
      AppTooltipNotifier::instance().showErrorFromException(
          failure, QStringLiteral("notifications.admin_list.failed"));
    }
  }
  updateTable();
}

void AdminInboxListController::setSearchQuery(QString query) {
  searchQuery = std::move(query);
  updateTable();
}

void AdminInboxListController::toggleShowUnreadOnly() {
  if (isBusy()) return;
  showUnreadOnly = !showUnreadOnly;
  launch(storeUnreadOnly(showUnreadOnly));
  clearSelection();
  launch(loadFirst());
}

// Blank ids are dropped and repeated ones kept once, compared without surrounding spaces; an empty
// result means all users. The caller resumes once the load has ended.
QCoro::Task<> AdminInboxListController::setFilterUsers(QList<BroadcastPickedUser> users) {
  if (isBusy()) co_return;
  QList<BroadcastPickedUser> kept;
  QSet<QString> ids;
  for (const BroadcastPickedUser& user : users) {
    const QString id = user.id.trimmed();
    if (id.isEmpty() || ids.contains(id)) continue;
    ids.insert(id);
    kept.append(user);
  }
  filterUsers = kept;
  clearSelection();
  auto loading = loadFirst();
  co_await std::move(loading);
}

QList<AppNotification> AdminInboxListController::filteredItems() const {
  return filterNotificationItems(items, searchQuery, showUnreadOnly);
}

void AdminInboxListController::setSelected(const QString& key, bool selected) {
  if (selected)
    selectedKeys.insert(key);
  else
    selectedKeys.remove(key);
  updateAll();
}

// Adds to the selection: with a ticked but hidden by the search, and b and c shown, all three end
// up ticked. Deselecting likewise leaves a ticked.
void AdminInboxListController::selectAllFiltered() {
  for (const AppNotification& item : filteredItems()) selectedKeys.insert(item.recipientRowKey());
  updateAll();
}

void AdminInboxListController::deselectAllFiltered() {
  for (const AppNotification& item : filteredItems()) selectedKeys.remove(item.recipientRowKey());
  updateAll();
}

// Goes through all loaded rows, not the filtered ones, so a ticked row hidden by the search is
// included. Rows without a recipient id are left out, and the result may be shorter than the
// selection.
QList<InboxRecipientPair> AdminInboxListController::selectedPairs() const {
  QList<InboxRecipientPair> pairs;
  for (const AppNotification& item : items) {
    const QString userId = item.recipientUserId.trimmed();
    if (userId.isEmpty() || !selectedKeys.contains(item.recipientRowKey())) continue;
    pairs.append({item.id, userId});
  }
  return pairs;
}

// Returns a copy, which stays valid when a reload replaces the rows.
std::optional<AppNotification> AdminInboxListController::findByKey(const QString& key) const {
  for (const AppNotification& item : items)
    if (item.recipientRowKey() == key) return item;
  return std::nullopt;
}

// Does not update the view itself; its callers go on to a first-page load, which does.
void AdminInboxListController::clearSelection() {
  selectedKeys.clear();
  ++selectionVersion;
}

QCoro::Task<> AdminInboxListController::purgeSelected() {
  if (!canPurgeSelected()) co_return;
  // Taken before the first wait, so ticks changed during the purge do not alter what is sent.
  const QList<InboxRecipientPair> pairs = selectedPairs();
  if (pairs.isEmpty()) co_return;
  isPurging = true;
  updateAll();
  std::exception_ptr failure;
  try {
    auto purging = useCases().adminPurgeRecipients(pairs);
    const BroadcastBatchDeletedResult result = co_await guard(std::move(purging));
    // Errors in the result do not throw: they are shown one per line, and the selection is still
    // cleared and the list reloaded.
    if (!result.errors.isEmpty())
      AppTooltipNotifier::instance().showErrorText(result.errors.join(u'\n'));
    else
      AppTooltipNotifier::instance().showEvent(QStringLiteral("notifications.inbox_purged"));
    clearSelection();
    auto refreshing = NotificationsInboxService::instance().refresh();
    co_await guard(std::move(refreshing));
    // A silent load keeps its own failure to itself, so a failed reload is not reported as a
    // failed purge.
    auto reloading = loadFirst(true);
    co_await guard(std::move(reloading));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure = std::current_exception();
  }
  if (failure)
    AppTooltipNotifier::instance().showErrorFromException(failure,
                                                          QStringLiteral("notifications.admin_purge.failed"));
  isPurging = false;
  updateAll();
}

QString AdminInboxListController::filterLabel() const {
  if (filterUsers.isEmpty()) return tr_(QStringLiteral("admin_inbox_all_users"));
  if (filterUsers.size() == 1) return filterUsers.first().label();
  return tr_(QStringLiteral("admin_broadcast_users_selected"),
             {{QStringLiteral("count"), QString::number(filterUsers.size())}});
}
