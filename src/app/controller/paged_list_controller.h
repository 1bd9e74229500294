#pragma once

// The controller of a catalogue list shown in a lazily paged table: the rows loaded so far in page
// order, the page counters of the last answer, the search text, the selection with its select-all,
// the busy marks of rows with an operation in flight, and the requests that the table honours on its
// next rebuild (re-sync the shown rows, restart paging from the first page).
//
// Rows are never changed in place: every change assigns a new list, so that a list handed to the table
// earlier stays as it was. The shown list is always the loaded list.

#include <QHash>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>
#include <utility>

#include "controller/my_controller.h"
#include "controller/page_overtaken.h"
#include "controller/select_all_keys.h"
#include "core/paging_progress.h"
#include "core/select_all_cap.h"
#include "domain/entities/batch_results.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"

// A set that keeps the order in which its keys were added.
template <typename Key>
class OrderedKeySet {
 public:
  bool contains(const Key& key) const { return _index.contains(key); }
  bool isEmpty() const { return _keys.isEmpty(); }
  qsizetype size() const { return _keys.size(); }
  // A new list of the keys in the order they were added.
  QList<Key> toList() const { return _keys; }
  void insert(const Key& key) {
    if (_index.contains(key)) return;
    _index.insert(key);
    _keys.append(key);
  }
  void remove(const Key& key) {
    if (_index.remove(key)) _keys.removeOne(key);
  }
  void clear() {
    _keys.clear();
    _index.clear();
  }

 private:
  QList<Key> _keys;
  QSet<Key> _index;
};

// Busy marks counted per key: a key stays busy until every operation that marked it has ended.
template <typename Key>
class BusyMarks {
 public:
  bool contains(const Key& key) const { return _counts.contains(key); }
  bool isEmpty() const { return _counts.isEmpty(); }
  qsizetype size() const { return _counts.size(); }
  void begin(const Key& key) { ++_counts[key]; }
  void end(const Key& key) {
    const auto it = _counts.find(key);
    if (it == _counts.end()) return;
    if (--it.value() <= 0) _counts.erase(it);
  }

 private:
  QHash<Key, int> _counts;
};

// The update ids of a list screen: the table, the toolbar (header refresh and selection toolbar) and
// the open delete confirmations.
struct PagedListIds {
  QString table;
  QString toolbar;
  QString dialogs;
  QStringList all() const { return {table, toolbar, dialogs}; }
  QStringList tableAndDialogs() const { return {table, dialogs}; }
};

// The messages of the catalogue lists.
namespace list_messages {
// The translated text of `key` as an info.
inline void showInfo(const QString& key) {
  AppTooltipNotifier::instance().showResolved({AppMessageStatus::info, tr_(key), std::nullopt});
}
// The translated text of `key`, " (", the count, ")" as an info.
inline void showCount(const QString& key, qint64 count) {
  AppTooltipNotifier::instance().showResolved(
      {AppMessageStatus::info, tr_(key) + QStringLiteral(" (%1)").arg(count), std::nullopt});
}
// The answer of a batch: the count message when nothing failed, else a warning with the count done and
// the number of errors ("… (3), ошибок: 1"). The count is what the service reports done, never the
// number of items asked for.
inline void showBatch(const QString& key, qint64 count, const BatchResult& result) {
  if (result.errors.isEmpty()) {
    showCount(key, count);
    return;
  }
  AppTooltipNotifier::instance().showResolved({AppMessageStatus::warn,
                                               tr_(key) + QStringLiteral(" (%1)").arg(result.count) +
                                                   tr_(QStringLiteral("msg_count_errors")) +
                                                   QString::number(result.errors.size()),
                                               std::nullopt});
}
// A select-all stopped at its bound of ids: the message with the bound.
inline void showSelectAllCapped() {
  showCount(QString::fromLatin1(select_all::kCappedKey), select_all::kMaxIds);
}
inline void showError(std::exception_ptr error, const QString& fallbackKey) {
  AppTooltipNotifier::instance().showErrorFromException(std::move(error), fallbackKey);
}
inline void showErrorText(const QString& text) {
  AppTooltipNotifier::instance().showErrorText(text);
}
}  // namespace list_messages

// One page of a list as the service answered it.
template <typename Item>
struct ListPage {
  QList<Item> items;
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
};

template <typename Item, typename Key>
class PagedListController : public MyController {
 public:
  // One page as the service answered it.
  using Page = ListPage<Item>;
  // The rows of the page just fetched and whether it was the last page.
  using PageResult = std::pair<QList<Item>, bool>;

  bool isLoading = false;
  // Keys of the rows with an operation in flight, and the create mark while a create runs.
  BusyMarks<Key> busyIds;
  // May hold keys of rows not loaded.
  OrderedKeySet<Key> selectedIds;
  qint64 currentPage = 0;  // the page of the last answer; 0: nothing loaded
  qint64 total = 0;
  qint64 totalPages = 0;
  QString search;
  // Raised here, cleared by the table when it honours them on its next rebuild.
  bool rowSyncRequested = false;
  bool reloadRequested = false;
  bool isSelectingAll = false;
  // Set by a select-all, until a row is deselected, all rows are deselected, the selection is
  // cleared or the search changes.
  bool allFilteredSelected = false;

  const PagedListIds& updateIds() const { return _ids; }
  // The rows loaded so far, in page order; the table shows the same list.
  const QList<Item>& loadedItems() const { return _items; }
  const QList<Item>& shownItems() const { return _items; }
  // The first loaded row with the key.
  std::optional<Item> findItem(const Key& key) const {
    const auto at = _rowOfKey.constFind(key);
    if (at == _rowOfKey.cend()) return std::nullopt;
    return _items.at(at.value());
  }
  bool isSelected(const Key& key) const { return selectedIds.contains(key); }
  bool isBusy(const Key& key) const { return busyIds.contains(key); }
  virtual Key keyOf(const Item& item) const = 0;

  // Called by the table's lazy paging: reset for the first page, otherwise the page after the last
  // answer. A failure reaches the caller.
  // An answer that arrives after a newer search, reset or reload changes nothing here and ends with
  // PageOvertaken; so does a next page asked for while a reload has forgotten the rows the table still
  // shows (the reload's re-sync brings the new rows).
  QCoro::Task<PageResult> fetchPageForScroll(bool reset) {
    if (reset) forgetRows();
    if (!reset && currentPage == 0) throw PageOvertaken();
    const quint64 generation = _listGeneration;
    QList<Item> fresh;
    while (true) {
      const qint64 requested = currentPage + 1;
      auto request = requestPage(requested, searchOrNothing());
      const Page answer = co_await guard(std::move(request));
      if (generation != _listGeneration || requested != currentPage + 1) throw PageOvertaken();
      auto complete = completePage(answer);
      const Page page = co_await guard(std::move(complete));
      if (generation != _listGeneration || requested != currentPage + 1) throw PageOvertaken();
      // The counters move on with the rows only: a page that failed to complete is asked for again.
      storeCounters(answer);
      // Rows the list holds already (the service's pages moved on by a row added meanwhile) are not
      // shown twice.
      fresh.clear();
      for (const Item& item : page.items)
        if (requested == 1 || !_rowOfKey.contains(keyOf(item))) fresh.append(item);
      if (requested == 1)
        setItems(fresh);
      else
        appendItems(fresh);
      // A page of rows shown already goes on to the next one, so that the table's paging does not end
      // there, a few times in a row at most; an empty answer, or one that does not move on, ends it.
      const bool movesOn = _paging.record(fresh.size());
      if (!fresh.isEmpty() || !movesOn || currentPage >= totalPages || page.items.isEmpty() ||
          currentPage < requested)
        break;
    }
    update({_ids.toolbar});
    co_return PageResult{fresh, !hasMorePages()};
  }

  // Pages after the last answer that the list will still ask for.
  bool hasMorePages() const { return currentPage < totalPages && !_paging.stalled(); }

  // Reloads the first page with the current search; a failure is shown.
  QCoro::Task<> loadItems() {
    const quint64 serial = ++_loadSerial;
    isLoading = true;
    forgetRows();
    const quint64 generation = _listGeneration;
    update(_loadStartIds);
    try {
      auto request = requestPage(1, searchOrNothing());
      const Page answer = co_await guard(std::move(request));
      if (generation == _listGeneration) {
        auto complete = completePage(answer);
        const Page page = co_await guard(std::move(complete));
        if (generation == _listGeneration) {
          storeCounters(answer);
          setItems(page.items);
        }
      }
    } catch (const ControllerClosed&) {
      throw;
    } catch (...) {
      list_messages::showError(std::current_exception(), _listFailedKey);
    }
    // A newer reload still runs: the flag is its to clear.
    if (serial == _loadSerial) isLoading = false;
    // A newer search or reload owns the rows now; the table follows that one.
    if (generation == _listGeneration) rowSyncRequested = true;
    update(_loadEndIds);
  }

  // A new search text (the table passes it trimmed): the loaded rows are forgotten and the table
  // restarts its paging. The selection stays. No repaint, no request.
  void resetSearchState(QString text) {
    search = std::move(text);
    forgetRows();
    allFilteredSelected = false;
  }

  void setSelected(const Key& key, bool selected) {
    if (selected) {
      selectedIds.insert(key);
    } else {
      selectedIds.remove(key);
      allFilteredSelected = false;
    }
    update(_ids.all());
  }

  // Selects the set the list shows: with a search text every row matching it (the pages of that
  // search not loaded yet are fetched); without one, every key of the list as the service names
  // them, all of them. When that fails the loaded rows are selected and the failure is shown. Pages
  // give at most select_all::kMaxIds keys (the first ones, with a message saying so), and a
  // select-all stopped meanwhile (stopSelectingAll) selects nothing.
  QCoro::Task<> selectAllFiltered() {
    if (isSelectingAll) co_return;
    isSelectingAll = true;
    const quint64 run = ++_selectAllRun;
    update(_ids.all());
    bool stopped = false;
    try {
      auto gathering = select_all::gather(selectAllSource(run));
      const select_all::Gathered<Key> gathered = co_await std::move(gathering);
      stopped = run != _selectAllRun;
      if (!stopped) {
        for (const Key& key : gathered.keys) selectedIds.insert(key);
        allFilteredSelected = !gathered.capped;
        if (gathered.capped) list_messages::showSelectAllCapped();
      }
    } catch (const ControllerClosed&) {
      throw;
    } catch (...) {
      stopped = run != _selectAllRun;
      if (!stopped) {
        for (const Item& item : _items) selectedIds.insert(keyOf(item));
        list_messages::showError(std::current_exception(), _listFailedKey);
      }
    }
    // A stopped select-all has left the flag to the list (and to a newer select-all).
    if (!stopped) isSelectingAll = false;
    update(_ids.all());
  }

  // Stops a select-all on its way (its screen has gone out of sight): it asks for nothing more and
  // selects nothing.
  void stopSelectingAll() {
    if (!isSelectingAll) return;
    ++_selectAllRun;
    isSelectingAll = false;
    update(_ids.all());
  }

  void deselectAllFiltered() {
    selectedIds.clear();
    allFilteredSelected = false;
    update(_ids.all());
  }

  void clearSelection() {
    if (selectedIds.isEmpty() && !allFilteredSelected) return;
    selectedIds.clear();
    allFilteredSelected = false;
    update(_ids.all());
  }

  void beginBusy(const Key& key) {
    busyIds.begin(key);
    update(_ids.all());
  }
  void endBusy(const Key& key) {
    busyIds.end(key);
    update(_ids.all());
  }

 protected:
  PagedListController(PagedListIds ids, QString listFailedKey, QObject* parent)
      : MyController(parent),
        _ids(std::move(ids)),
        _listFailedKey(std::move(listFailedKey)),
        _loadStartIds(_ids.tableAndDialogs()),
        _loadEndIds(_ids.all()) {}

  // One page of the list (20 rows) with the search, absent when empty.
  virtual QCoro::Task<Page> requestPage(qint64 page, std::optional<QString> search) = 0;
  // What the rows of a page shown in the table need besides the answer (the answer itself here).
  virtual QCoro::Task<Page> completePage(Page page) { co_return page; }
  // Every key of the list whatever the search, when the service has such a request.
  virtual bool hasAllKeysRequest() const { return true; }
  virtual QCoro::Task<QList<Key>> requestAllKeys() = 0;
  // Select-all asks requestAllKeys even while a search narrows the rows shown: every key of the list,
  // or the keys of the search where the request reads searchOrNothing() itself.
  virtual bool allKeysIgnoreSearch() const { return false; }

  // What loadItems repaints when it starts and when it ends.
  void setLoadRepaints(QStringList atStart, QStringList atEnd) {
    _loadStartIds = std::move(atStart);
    _loadEndIds = std::move(atEnd);
  }

  // Busy marks held for the life of the object; they end even when the work stops early, unless the
  // controller has gone by then.
  class BusyScope {
   public:
    BusyScope(PagedListController* owner, QList<Key> keys) : _owner(owner), _keys(std::move(keys)) {
      for (const Key& key : _keys) _owner->busyIds.begin(key);
      _owner->update(_owner->_ids.all());
    }
    ~BusyScope() {
      if (!_owner) return;
      for (const Key& key : _keys) _owner->busyIds.end(key);
      _owner->update(_owner->_ids.all());
    }
    BusyScope(const BusyScope&) = delete;
    BusyScope& operator=(const BusyScope&) = delete;

   private:
    QPointer<PagedListController> _owner;
    QList<Key> _keys;
  };
  [[nodiscard]] std::unique_ptr<BusyScope> markBusy(QList<Key> keys) {
    return std::make_unique<BusyScope>(this, std::move(keys));
  }

  // Runs an operation on one row under its busy mark: true when `work` completed, false when it
  // failed, with the failure shown under `fallbackKey`.
  QCoro::Task<bool> runMarked(Key busyKey, QString fallbackKey, std::function<QCoro::Task<>()> work) {
    const auto busy = markBusy({busyKey});
    bool done = false;
    try {
      auto step = work();
      co_await std::move(step);
      done = true;
    } catch (const ControllerClosed&) {
      throw;
    } catch (...) {
      list_messages::showError(std::current_exception(), fallbackKey);
    }
    co_return done;
  }

  // An operation under the busy mark of `busyKey` after which the table restarts from the first page:
  // `request` (a callable giving the service's task), then the info `doneKey`; a failure is shown
  // under `fallbackKey`. True when it went through.
  template <typename Request>
  QCoro::Task<bool> runThenReload(Key busyKey, Request request, QString doneKey, QString fallbackKey) {
    auto work = [this, request, doneKey]() -> QCoro::Task<> {
      auto step = request();
      co_await guard(std::move(step));
      reloadRequested = true;
      list_messages::showInfo(doneKey);
    };
    auto run = runMarked(busyKey, std::move(fallbackKey), work);
    const bool done = co_await std::move(run);
    co_return done;
  }
  // One item deleted on the service: its loaded rows go and the total drops by one (also for an item
  // not loaded), then the info `doneKey`; a failure is shown under `fallbackKey`.
  template <typename Request>
  QCoro::Task<bool> removeOne(Key key, Request request, QString doneKey, QString fallbackKey) {
    auto work = [this, key, request, doneKey]() -> QCoro::Task<> {
      auto step = request();
      co_await guard(std::move(step));
      dropItems(key);
      --total;
      rowSyncRequested = true;
      list_messages::showInfo(doneKey);
    };
    auto run = runMarked(key, std::move(fallbackKey), work);
    const bool done = co_await std::move(run);
    co_return done;
  }

  // A batch over the selection in selection order (nothing without one): all keys busy at once, one
  // request, then the selection is emptied, the answer's count message shown and the first page
  // loaded again; a failure is shown and keeps the selection.
  QCoro::Task<> runBatch(std::function<QCoro::Task<BatchResult>(QList<Key>)> request, QString doneKey,
                         QString fallbackKey) {
    const QList<Key> ids = selectedIds.toList();
    if (ids.isEmpty()) co_return;
    co_await runBatchOn(ids, std::move(request), std::move(doneKey), std::move(fallbackKey));
  }
  QCoro::Task<> runBatchOn(QList<Key> ids, std::function<QCoro::Task<BatchResult>(QList<Key>)> request,
                           QString doneKey, QString fallbackKey) {
    const auto busy = markBusy(ids);
    try {
      auto step = request(ids);
      const BatchResult result = co_await guard(std::move(step));
      selectedIds.clear();
      allFilteredSelected = false;
      list_messages::showBatch(doneKey, result.count, result);
      auto reload = loadItems();
      co_await std::move(reload);
    } catch (const ControllerClosed&) {
      throw;
    } catch (...) {
      list_messages::showError(std::current_exception(), fallbackKey);
    }
  }

  void setItems(QList<Item> items) {
    _items = std::move(items);
    indexRows(0);
  }
  // The loaded rows followed by `more` (a new list).
  void appendItems(const QList<Item>& more) {
    const qsizetype first = _items.size();
    QList<Item> next = _items;
    next.append(more);
    _items = std::move(next);
    indexRows(first);
  }
  // Every loaded row with the key becomes `item` (a new list).
  void replaceItems(const Key& key, const Item& item) {
    QList<Item> next = _items;
    for (Item& row : next)
      if (keyOf(row) == key) row = item;
    _items = std::move(next);
    if (keyOf(item) != key) indexRows(0);
  }
  // The loaded rows without those with the key (a new list).
  void dropItems(const Key& key) {
    QList<Item> next;
    for (const Item& row : _items)
      if (keyOf(row) != key) next.append(row);
    _items = std::move(next);
    indexRows(0);
  }

  std::optional<QString> searchOrNothing() const {
    return search.isEmpty() ? std::nullopt : std::optional<QString>(search);
  }

  const QString& listFailedKey() const { return _listFailedKey; }

 private:
  void forgetRows() {
    ++_listGeneration;
    _paging.restart();
    currentPage = 0;
    _items = {};
    _rowOfKey.clear();
    total = 0;
    totalPages = 0;
  }
  void storeCounters(const Page& page) {
    currentPage = page.page;
    total = page.total;
    totalPages = page.totalPages;
  }

  // Where select-all `run` takes its keys: every key in one answer where the service has that request
  // and no search narrows it (or the request ignores the search), else the pages of the current search.
  select_all::Source<Key> selectAllSource(quint64 run) {
    select_all::Source<Key> source;
    if ((search.isEmpty() || allKeysIgnoreSearch()) && hasAllKeysRequest()) {
      source.allKeys = [this]() -> QCoro::Task<QList<Key>> {
        auto request = requestAllKeys();
        co_return co_await guard(std::move(request));
      };
      return source;
    }
    for (const Item& item : _items) source.loaded.append(keyOf(item));
    source.loadedPage = currentPage;
    source.claimedPages = totalPages;
    source.page = [this, text = searchOrNothing()](qint64 number) -> QCoro::Task<select_all::KeyPage<Key>> {
      auto request = requestPage(number, text);
      const Page page = co_await guard(std::move(request));
      select_all::KeyPage<Key> keys;
      keys.totalPages = page.totalPages;
      for (const Item& item : page.items) keys.keys.append(keyOf(item));
      co_return keys;
    };
    source.stopped = [this, run] { return run != _selectAllRun; };
    return source;
  }

  // The index of the first loaded row of each key from row `first` on; from 0 the index is made anew.
  void indexRows(qsizetype first) {
    if (first == 0) _rowOfKey.clear();
    for (qsizetype row = first; row < _items.size(); ++row) {
      const Key key = keyOf(_items.at(row));
      if (!_rowOfKey.contains(key)) _rowOfKey.insert(key, row);
    }
  }

  PagedListIds _ids;
  QString _listFailedKey;
  QStringList _loadStartIds;
  QStringList _loadEndIds;
  QList<Item> _items;
  // The key of every loaded row and the row it first stands in, kept with the rows.
  QHash<Key, qsizetype> _rowOfKey;
  // Raised whenever the loaded rows are forgotten; a page answer of an older value is dropped.
  quint64 _listGeneration = 0;
  // Counts the reloads: only the newest one ends the loading state.
  quint64 _loadSerial = 0;
  // Counts the select-alls and their stops: a select-all whose number has moved on was stopped.
  quint64 _selectAllRun = 0;
  PagingProgress _paging;
};
