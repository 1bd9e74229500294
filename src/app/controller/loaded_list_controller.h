#pragma once

// The controller of a list that the client filters itself: the pages loaded so far (page 1 by
// loadFirst, the next ones by loadMore, each item once), the page counters of the last answer, a search
// text and other filters applied to the loaded items only, the ticked ids, and three flags (a visible
// first-page load, a next-page load, a running operation). Answers of a load that a newer loadFirst has
// superseded are dropped.
//
// A member names the list's update ids, the page request, the key of an item and what its filters keep.

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <optional>

#include "controller/my_controller.h"
#include "controller/paged_list_controller.h"
#include "core/paging_progress.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"

template <typename Item>
class LoadedListController : public MyController {
 public:
  // One page as the service answered it.
  using Page = ListPage<Item>;

  bool isLoading = false;
  bool isLoadingMore = false;
  bool isBusy = false;
  QString searchQuery;
  qint64 page = 0;
  qint64 total = 0;
  qint64 totalPages = 0;
  // Raised each time the selection is cleared: the table forgets the ticks it remembers.
  int selectionVersion = 0;

  const QString& tableId() const { return _tableId; }
  const QString& toolbarId() const { return _toolbarId; }

  // The items loaded so far, in the service's order, one per id.
  const QList<Item>& items() const { return _items; }
  // The loaded items that pass the filters, in the same order; computed on each call.
  QList<Item> filteredItems() const {
    QList<Item> kept;
    for (const Item& item : _items)
      if (passes(item)) kept.append(item);
    return kept;
  }
  bool anyFlagSet() const { return isLoading || isLoadingMore || isBusy; }
  // Pages after the last answer that the list will still ask for.
  bool hasMore() const { return page < totalPages && !_paging.stalled(); }
  // The ticked ids in the order they were ticked; may hold ids of items hidden by the filters.
  QStringList selectedIds() const { return _selected.toList(); }
  bool hasSelected() const { return !_selected.isEmpty(); }
  qsizetype selectedCount() const { return _selected.size(); }
  bool isSelected(const QString& id) const { return _selected.contains(id); }
  // The first loaded item with the id.
  std::optional<Item> findById(const QString& id) const {
    const auto at = _rowOfKey.constFind(id);
    if (at == _rowOfKey.cend()) return std::nullopt;
    return _items.at(at.value());
  }

  // The text as typed; only the table repaints.
  void setSearchQuery(QString text) {
    searchQuery = std::move(text);
    updateTable();
  }
  void setSelected(const QString& id, bool selected) {
    if (selected) {
      _selected.insert(id);
    } else {
      _selected.remove(id);
    }
    updateAll();
  }
  // Ticks or unticks every filtered item; ticked items outside the filters stay ticked.
  void selectAllFiltered() {
    for (const Item& item : filteredItems()) _selected.insert(keyOf(item));
    updateAll();
  }
  void deselectAllFiltered() {
    for (const Item& item : filteredItems()) _selected.remove(keyOf(item));
    updateAll();
  }

  // Page 1 again; `silent` shows neither the busy state nor a failure.
  QCoro::Task<> loadFirst(bool silent = false) {
    const quint64 generation = ++_generation;
    _firstPageOnItsWay = true;
    if (!silent) {
      isLoading = true;
      updateAll();
    }
    if (!hasListRequest()) {
      _items = {};
      _rowOfKey.clear();
      total = 0;
      totalPages = 0;
      page = 1;
      _selected.clear();
    } else {
      std::exception_ptr failure;
      try {
        auto request = requestPage(1);
        const Page answer = co_await guard(std::move(request));
        if (generation == _generation) {
          _items = {};
          _rowOfKey.clear();
          appendUnique(answer.items);
          _paging.restart();
          storeCounters(answer);
          for (const QString& id : _selected.toList())
            if (!findById(id)) _selected.remove(id);
        }
      } catch (const ControllerClosed&) {
        throw;
      } catch (...) {
        failure = std::current_exception();
      }
      if (failure && !silent) showError(failure);
    }
    // A load that a newer one overtook leaves the flags to the newer one, which is still running.
    if (generation == _generation) {
      isLoading = false;
      _firstPageOnItsWay = false;
    }
    updateAll();
  }

  // The page after the last one loaded, while no load runs and there is one. Not while a first page is
  // on its way, also a silent one: the page would be counted from the rows before it, and landing after
  // it would leave a gap behind the fresh first page.
  QCoro::Task<> loadMore() {
    if (isLoading || _firstPageOnItsWay || isLoadingMore || !hasMore() || !hasListRequest()) co_return;
    const quint64 generation = _generation;
    isLoadingMore = true;
    updateTable();
    std::exception_ptr failure;
    try {
      auto request = requestPage(page + 1);
      const Page answer = co_await guard(std::move(request));
      if (generation == _generation) {
        const qsizetype before = _items.size();
        appendUnique(answer.items);
        // The table asks again while its rows do not fill it: pages of rows held already end that.
        _paging.record(_items.size() - before);
        storeCounters(answer);
      }
    } catch (const ControllerClosed&) {
      throw;
    } catch (...) {
      failure = std::current_exception();
    }
    if (failure) showError(failure);
    isLoadingMore = false;
    updateTable();
  }

 protected:
  LoadedListController(QString tableId, QString toolbarId, QObject* parent)
      : MyController(parent), _tableId(std::move(tableId)), _toolbarId(std::move(toolbarId)) {}

  virtual QString keyOf(const Item& item) const = 0;
  // Whether the filters keep a loaded item.
  virtual bool passes(const Item& item) const = 0;
  // False when the filters leave nothing to ask for: loadFirst then empties the list without a request.
  virtual bool hasListRequest() const { return true; }
  virtual QCoro::Task<Page> requestPage(qint64 pageNumber) = 0;

  void onThemeChanged() override { updateAll(); }
  void updateAll() { update({_toolbarId, _tableId}); }
  void updateTable() { update({_tableId}); }
  void clearSelection() {
    _selected.clear();
    ++selectionVersion;
  }
  void unselect(const QString& id) { _selected.remove(id); }

  // Runs `work` with isBusy set, repainting at both ends: true when it went through, else its failure is
  // shown.
  QCoro::Task<bool> whileBusy(std::function<QCoro::Task<>()> work) {
    isBusy = true;
    updateAll();
    bool done = false;
    try {
      auto step = work();
      co_await std::move(step);
      done = true;
    } catch (const ControllerClosed&) {
      throw;
    } catch (...) {
      showError(std::current_exception());
    }
    isBusy = false;
    updateAll();
    co_return done;
  }

  static void showError(std::exception_ptr error) {
    AppTooltipNotifier::instance().showErrorFromException(std::move(error));
  }
  static void showErrorTexts(const QStringList& texts) {
    AppTooltipNotifier::instance().showErrorText(texts.join(QLatin1Char('\n')));
  }
  // A confirmation: the notifier shows positive outcomes as info.
  static void showSuccess(const QString& key) {
    AppTooltipNotifier::instance().showResolved({AppMessageStatus::info, tr_(key), std::nullopt});
  }

 private:
  // The loaded items followed by those of `more` whose keys are neither loaded nor earlier in `more`
  // (a new list), indexed by key.
  void appendUnique(const QList<Item>& more) {
    QList<Item> merged = _items;
    for (const Item& item : more) {
      const QString key = keyOf(item);
      if (_rowOfKey.contains(key)) continue;
      _rowOfKey.insert(key, merged.size());
      merged.append(item);
    }
    _items = std::move(merged);
  }
  void storeCounters(const Page& answer) {
    page = answer.page;
    total = answer.total;
    totalPages = answer.totalPages;
  }

  QString _tableId;
  QString _toolbarId;
  QList<Item> _items;
  // The key of every loaded item and its row, kept with the items.
  QHash<QString, qsizetype> _rowOfKey;
  OrderedKeySet<QString> _selected;
  quint64 _generation = 0;
  bool _firstPageOnItsWay = false;
  PagingProgress _paging;
};
