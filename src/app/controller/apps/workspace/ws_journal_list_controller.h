#pragma once

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

#include "controller/my_controller.h"
#include "core/paging_progress.h"
#include "domain/entities/ws_stock.h"

class WsStocksUseCases;
class UserUseCases;

// The journal of all stock movements of the connected workspace: pages of 20 entries in the service's
// order, a search on the service's side, the selection, deletions and storno. The journal table pages
// through it; the screen and the dialogs call its actions.
class WsJournalListController : public MyController {
  Q_OBJECT
 public:
  static inline const QString tag = QStringLiteral("ws_journal_list");
  static inline const QString tableId = QStringLiteral("ws_journal_list_table");
  static inline const QString toolbarId = QStringLiteral("ws_journal_list_toolbar");
  static inline const QString dialogsId = QStringLiteral("ws_journal_list_dialogs");

  // Use cases from the service locator unless given (tests).
  explicit WsJournalListController(std::shared_ptr<WsStocksUseCases> stocks = nullptr,
                                   std::shared_ptr<UserUseCases> users = nullptr, QObject* parent = nullptr);
  ~WsJournalListController() override;

  // ----- State
  const QList<StockJournalFull>& entries() const { return _entries; }
  const QList<StockJournalFull>& filteredEntries() const { return _entries; }
  bool isLoading() const { return _isLoading; }
  int currentPage() const { return _currentPage; }
  qint64 totalCount() const { return _totalCount; }
  qint64 totalPages() const { return _totalPages; }
  // Pages after the last answer that the list will still ask for.
  bool hasMorePages() const { return _currentPage < _totalPages && !_paging.stalled(); }
  QString searchQuery() const { return _searchQuery; }
  bool isDeletingSelected() const { return _isDeletingSelected; }

  // Requests to the journal table; each is cleared by the table when it acts on it.
  bool rowsReady = false;
  bool reloadRequested = false;

  int selectedCount() const { return int(_selectedIds.size()); }
  QStringList selectedIds() const { return _selectedOrder; }
  bool hasSelection() const { return !_selectedOrder.isEmpty(); }
  bool isEntrySelected(const QString& id) const { return _selectedIds.contains(id); }
  bool isEntryBusy(const QString& id) const { return _busyIds.contains(id); }
  std::optional<StockJournalFull> findEntryById(const QString& id) const;

  // ----- Actions
  // Reloads the first page (the refresh button, after the documents dialog).
  QCoro::Task<> loadEntries();
  // The next page for the table's paging (the first one after a reset): its entries and whether it
  // was the last page. Failures propagate.
  QCoro::Task<std::pair<QList<StockJournalFull>, bool>> fetchPageForScroll(bool reset);

  void setEntrySelected(const QString& id, bool selected);
  // Selects what the list shows: with a search, every entry matching it (the remaining pages of the
  // search are read, at most select_all::kMaxIds entries, the first ones, with a message saying so);
  // without one, every entry of the journal, all of them.
  QCoro::Task<> selectAllFiltered();
  bool isSelectingAll() const { return _isSelectingAll; }
  // Stops a select-all on its way (its screen has gone out of sight): it asks for nothing more; what it
  // selected so far stays selected.
  void stopSelectingAll();
  void deselectAllFiltered();
  // Stores the (trimmed) search text and clears the list; repaints nothing.
  void resetSearchState(const QString& search);

  QCoro::Task<bool> deleteEntry(QString id);
  QCoro::Task<bool> deleteSelectedEntries();
  QCoro::Task<bool> stornoEntry(QString entryId, std::optional<QStringList> documentIds,
                                std::optional<QString> note);

 private:
  void clearList();
  // The loaded entries become `entries`, or grow by `more` (new lists each time), indexed by id.
  void setEntries(QList<StockJournalFull> entries);
  void appendEntries(const QList<StockJournalFull>& more);
  void indexEntries(qsizetype first);
  void addSelected(const QString& id);
  void updateTableAndToolbar();
  std::optional<QString> searchOrNone() const;

  std::shared_ptr<WsStocksUseCases> _stocks;
  std::shared_ptr<UserUseCases> _users;
  QList<StockJournalFull> _entries;
  // The id of every loaded entry and the row it first stands in, kept with the entries.
  QHash<QString, qsizetype> _rowOfId;
  bool _isLoading = false;
  int _loadsRunning = 0;
  QSet<QString> _selectedIds;
  QStringList _selectedOrder;
  int _currentPage = 0;
  qint64 _totalCount = 0;
  qint64 _totalPages = 0;
  PagingProgress _paging;
  // Rows the pages have moved on by (entries recorded at the top) that no page has skipped yet: an
  // upload of more than a page moves the rows shown past the next page too.
  qint64 _shiftLeft = 0;
  QString _searchQuery;
  QSet<QString> _busyIds;
  bool _isDeletingSelected = false;
  bool _isSelectingAll = false;
  // Counts the select-alls and their stops: a select-all whose number has moved on was stopped.
  quint64 _selectAllRun = 0;
  // Every list request takes the next number; only the answer of the newest one changes the rows.
  int _generation = 0;
};
