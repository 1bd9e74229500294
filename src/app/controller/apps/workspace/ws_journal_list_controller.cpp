#include "controller/apps/workspace/ws_journal_list_controller.h"

#include <algorithm>

#include "controller/page_overtaken.h"
#include "controller/paged_list_controller.h"
#include "controller/select_all_keys.h"
#include "core/dev_log.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/user_use_cases.h"
#include "domain/usecases/ws_stocks_use_cases.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"

namespace {

template <typename T>
std::shared_ptr<T> located(std::shared_ptr<T> given) {
  if (given) return given;
  setupLocator();
  return getIt().get<T>();
}

// A count of the service's (entries, pages) as the list keeps it: never below nothing, and within a range
// where the pages' arithmetic cannot overflow, far above any journal a service keeps.
qint64 countOfService(qint64 count) {
  return std::clamp<qint64>(count, 0, qint64(1) << 53);
}

void showFailure(const Attempt<void>& failure, const QString& fallbackKey) {
  AppTooltipNotifier::instance().showErrorFromException(failure.error, fallbackKey);
}

}  // namespace

WsJournalListController::WsJournalListController(std::shared_ptr<WsStocksUseCases> stocks,
                                                 std::shared_ptr<UserUseCases> users, QObject* parent)
    : MyController(parent), _stocks(located(std::move(stocks))), _users(located(std::move(users))) {}

WsJournalListController::~WsJournalListController() = default;

std::optional<StockJournalFull> WsJournalListController::findEntryById(const QString& id) const {
  const auto at = _rowOfId.constFind(id);
  if (at == _rowOfId.cend()) return std::nullopt;
  return _entries.at(at.value());
}

void WsJournalListController::setEntries(QList<StockJournalFull> entries) {
  _entries = std::move(entries);
  _rowOfId.clear();
  indexEntries(0);
}

void WsJournalListController::appendEntries(const QList<StockJournalFull>& more) {
  const qsizetype first = _entries.size();
  QList<StockJournalFull> grown = _entries;
  grown.append(more);
  _entries = std::move(grown);
  indexEntries(first);
}

void WsJournalListController::indexEntries(qsizetype first) {
  for (qsizetype row = first; row < _entries.size(); ++row) {
    const QString& id = _entries.at(row).id;
    if (!_rowOfId.contains(id)) _rowOfId.insert(id, row);
  }
}

void WsJournalListController::clearList() {
  _paging.restart();
  _currentPage = 0;
  _entries = {};
  _rowOfId.clear();
  _totalCount = 0;
  _totalPages = 0;
  _shiftLeft = 0;
}

std::optional<QString> WsJournalListController::searchOrNone() const {
  return _searchQuery.isEmpty() ? std::nullopt : std::optional<QString>(_searchQuery);
}

void WsJournalListController::updateTableAndToolbar() {
  update({tableId, toolbarId});
}

QCoro::Task<> WsJournalListController::loadEntries() {
  const int generation = ++_generation;
  ++_loadsRunning;
  _isLoading = true;
  clearList();
  update({tableId});
  std::optional<PaginatedJournalFull> page;
  auto fetch = _stocks->listJournalFull(1, searchOrNone());
  try {
    page = co_await guard(std::move(fetch));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    if (generation == _generation)
      AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                            QStringLiteral("root.journal_list.failed"));
  }
  _isLoading = --_loadsRunning > 0;
  if (generation != _generation) {  // a newer request owns the rows now
    update({toolbarId});
    co_return;
  }
  if (page) {
    _currentPage = int(page->page);
    _totalCount = countOfService(page->total);
    _totalPages = countOfService(page->totalPages);
    setEntries(page->items);
  }
  rowsReady = true;
  updateTableAndToolbar();
}

QCoro::Task<std::pair<QList<StockJournalFull>, bool>> WsJournalListController::fetchPageForScroll(
    bool reset) {
  if (reset) {
    ++_generation;
    clearList();
  }
  // A reload has forgotten the rows the table still shows: its re-sync brings the new ones.
  if (!reset && _currentPage == 0) throw PageOvertaken();
  const int generation = _generation;
  QList<StockJournalFull> fresh;
  bool isLast = false;
  while (true) {
    const int previous = _currentPage;
    const qint64 knownTotal = _totalCount;
    auto fetch = _stocks->listJournalFull(previous + 1, searchOrNone());
    const PaginatedJournalFull page = co_await guard(std::move(fetch));
    // Superseded by a reload, a search or a reset: the rows belong to the newer request, and the table
    // drops this answer.
    if (generation != _generation || previous != _currentPage) throw PageOvertaken();
    _currentPage = int(page.page);
    _totalCount = countOfService(page.total);
    _totalPages = countOfService(page.totalPages);
    // The journal grows at its top: entries recorded since the last page moved the pages on by as many
    // rows, so that many rows at the head of this page are either shown already or newer than every
    // row shown (the next load puts those at the top, where they belong). What a page cannot skip,
    // moved on by more than its length, the pages after it skip.
    const qint64 shift = previous == 0 ? 0 : std::max<qint64>(_shiftLeft + _totalCount - knownTotal, 0);
    const qsizetype movedOn = qsizetype(std::min<qint64>(shift, page.items.size()));
    _shiftLeft = shift - movedOn;
    fresh.clear();
    qsizetype unseen = 0;  // the entries not shown yet, those left to the next load included
    for (qsizetype i = 0; i < page.items.size(); ++i) {
      if (previous != 0 && _rowOfId.contains(page.items.at(i).id)) continue;
      ++unseen;
      if (i >= movedOn) fresh.append(page.items.at(i));
    }
    if (previous == 0)
      setEntries(fresh);
    else
      appendEntries(fresh);
    // A page of nothing new goes on to the next one, so that the table's paging does not end there; an
    // empty answer, or one that does not move on, ends it, and so do a few pages in a row of entries
    // shown already.
    const bool movesOn = _paging.record(unseen);
    isLast = !hasMorePages();
    if (!fresh.isEmpty() || isLast || !movesOn || page.items.isEmpty() || _currentPage <= previous) break;
  }
  update({toolbarId});
  co_return std::make_pair(fresh, isLast);
}

void WsJournalListController::addSelected(const QString& id) {
  if (id.isEmpty() || _selectedIds.contains(id)) return;
  _selectedIds.insert(id);
  _selectedOrder.append(id);
}

void WsJournalListController::setEntrySelected(const QString& id, bool selected) {
  if (selected) {
    addSelected(id);
  } else if (_selectedIds.remove(id)) {
    _selectedOrder.removeAll(id);
  }
  updateTableAndToolbar();
}

QCoro::Task<> WsJournalListController::selectAllFiltered() {
  if (_isSelectingAll) co_return;
  _isSelectingAll = true;
  const quint64 run = ++_selectAllRun;
  for (const StockJournalFull& entry : _entries) addSelected(entry.id);
  updateTableAndToolbar();
  select_all::Source<QString> source;
  const std::optional<QString> search = searchOrNone();
  if (search) {
    // The rest of the search's pages: what the list would show when scrolled to its end.
    for (const StockJournalFull& entry : _entries) source.loaded.append(entry.id);
    source.loadedPage = _currentPage;
    source.claimedPages = _totalPages;
    source.page = [this, search](qint64 number) -> QCoro::Task<select_all::KeyPage<QString>> {
      auto fetch = _stocks->listJournalFull(number, search);
      const PaginatedJournalFull answer = co_await guard(std::move(fetch));
      select_all::KeyPage<QString> page;
      page.totalPages = answer.totalPages;
      for (const StockJournalFull& entry : answer.items) page.keys.append(entry.id);
      co_return page;
    };
    source.stopped = [this, run] { return run != _selectAllRun; };
  } else {
    source.allKeys = [this]() -> QCoro::Task<QList<QString>> {
      auto fetch = _stocks->listJournalIDs();
      co_return co_await guard(std::move(fetch));
    };
  }
  try {
    auto gathering = select_all::gather(std::move(source));
    const select_all::Gathered<QString> gathered = co_await std::move(gathering);
    if (run == _selectAllRun) {
      for (const QString& id : gathered.keys) addSelected(id);
      if (gathered.capped) list_messages::showSelectAllCapped();
    }
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    if (run == _selectAllRun)
      AppTooltipNotifier::instance().showErrorFromException(std::current_exception(),
                                                            QStringLiteral("root.journal_list_ids.failed"));
  }
  // A stopped select-all has left the flag to the list (and to a newer select-all).
  if (run != _selectAllRun) co_return;
  _isSelectingAll = false;
  updateTableAndToolbar();
}

void WsJournalListController::stopSelectingAll() {
  if (!_isSelectingAll) return;
  ++_selectAllRun;
  _isSelectingAll = false;
  updateTableAndToolbar();
}

void WsJournalListController::deselectAllFiltered() {
  _selectedIds.clear();
  _selectedOrder.clear();
  updateTableAndToolbar();
}

void WsJournalListController::resetSearchState(const QString& search) {
  _searchQuery = search;
  ++_generation;
  clearList();
}

QCoro::Task<bool> WsJournalListController::deleteEntry(QString id) {
  _busyIds.insert(id);
  update({tableId, toolbarId, dialogsId});
  auto remove = _stocks->deleteJournalEntry(id);
  const Attempt<void> failure = co_await failureOf(std::move(remove));
  _busyIds.remove(id);
  if (failure.failed()) {
    update({tableId, toolbarId, dialogsId});
    showFailure(failure, QStringLiteral("root.journal_delete.failed"));
    co_return false;
  }
  if (_selectedIds.remove(id)) _selectedOrder.removeAll(id);
  reloadRequested = true;
  clearList();
  update({tableId, toolbarId, dialogsId});
  co_return true;
}

QCoro::Task<bool> WsJournalListController::deleteSelectedEntries() {
  if (_selectedOrder.isEmpty()) co_return false;
  const QStringList ids = _selectedOrder;
  _isDeletingSelected = true;
  update({dialogsId});
  std::optional<MoveProductResult> answer;
  Attempt<void> failure;
  try {
    auto remove = _stocks->deleteJournalBatch(ids);
    answer = co_await guard(std::move(remove));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure.error = std::current_exception();
  }
  _isDeletingSelected = false;
  if (failure.failed()) {
    update({dialogsId});
    showFailure(failure, QStringLiteral("root.journal_delete_batch.failed"));
    co_return false;
  }
  _selectedIds.clear();
  _selectedOrder.clear();
  reloadRequested = true;
  clearList();
  update({tableId, toolbarId, dialogsId});
  if (!answer->errors.isEmpty()) {
    // A partial success: how many went, and how many did not.
    AppTooltipNotifier::instance().showResolved(
        {AppMessageStatus::warn,
         tr_("admin_journal_deleted_count") + QString::number(answer->count) +
             tr_(QStringLiteral("msg_count_errors")) + QString::number(answer->errors.size()),
         std::nullopt});
  }
  co_return true;
}

QCoro::Task<bool> WsJournalListController::stornoEntry(QString entryId,
                                                       std::optional<QStringList> documentIds,
                                                       std::optional<QString> note) {
  if (_busyIds.contains(entryId)) co_return false;  // one storno of an entry at a time
  _busyIds.insert(entryId);
  updateTableAndToolbar();
  Attempt<void> failure;
  try {
    auto readUser = _users->getCurrentUser();
    const User user = co_await guard(std::move(readUser));
    auto storno = _stocks->stornoJournalEntry(documentIds, entryId, note, user.id);
    co_await guard(std::move(storno));
  } catch (const ControllerClosed&) {
    throw;
  } catch (...) {
    failure.error = std::current_exception();
  }
  _busyIds.remove(entryId);
  if (failure.failed()) {
    updateTableAndToolbar();
    showFailure(failure, QStringLiteral("root.journal_storno.failed"));
    co_return false;
  }
  reloadRequested = true;
  clearList();
  updateTableAndToolbar();
  co_return true;
}
