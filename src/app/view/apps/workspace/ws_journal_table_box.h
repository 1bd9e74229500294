#pragma once

#include <QPointer>

#include <functional>

#include "controller/apps/workspace/ws_journal_list_controller.h"
#include "helpers/widgets/table/paged_table_box.h"

// The journal of stock movements in the paged table: one row per entry with its time, status,
// documents, actions, product, quantity, direction, the two stocks with their organisations, the user
// and the note. The screen hands it the controller and what its row actions do.
class WsJournalTableBox : public PagedTableBox {
  Q_OBJECT
 public:
  using EntryAction = std::function<void(const StockJournalFull& entry)>;
  struct Actions {
    EntryAction onView;
    EntryAction onStorno;
    EntryAction onDelete;
    EntryAction onDocuments;
  };

  WsJournalTableBox(WsJournalListController* controller, Actions actions, QWidget* parent = nullptr);

  // One grid row of an entry.
  GenericTableRow rowForEntry(const StockJournalFull& entry) const;

 protected:
  QString tableId() const override { return QStringLiteral("ws_journal_table_v2"); }
  std::vector<GenericTableColumn> buildColumns() override;
  QCoro::Task<GenericTablePage> fetchRows(bool reset) override;
  QString pageFailureKey() const override { return QStringLiteral("root.journal_list.failed"); }
  void resetSearch(const QString& trimmedText) override;
  void selectAllShown() override;
  void deselectAllShown() override;
  void stopSelectAll() override;
  void setRowSelected(const GenericTableRow& row, bool checked) override;
  void activateRow(const QString& key) override;
  GenericTableRows shownRows() override;
  qint64 totalCount() const override;
  bool hasMorePages() const override;
  bool takeReloadRequest() override;
  bool takeRowSyncRequest() override;
  PagedTableActionCell actionCell(const QString& key) override;
  QSet<QString> ownClickFields() const override;
  void onOwnCellClicked(const GenericTableCellEvent& event) override;
  QString clickKey(const GenericTableRow& row) const override;

 private:
  QPointer<WsJournalListController> _controller;
  Actions _actions;
};
