#pragma once

#include <QPointer>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>

#include "controller/apps/workspace/ws_journal_list_controller.h"
#include "domain/entities/ws_stock.h"

class QToolButton;
class MyText;
class WsJournalTableBox;

// "/app/ws/journal": the journal of all stock movements of the connected workspace, searched, paged,
// viewed, cancelled by storno and deleted, one entry or a selection at a time.
class WsJournalListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit WsJournalListScreen(QWidget* parent = nullptr);
  ~WsJournalListScreen() override;

  WsJournalListController* controller() const { return _controller; }
  WsJournalTableBox* table() const { return _table; }
  // The horizontal page padding: 24 in a window of 1200 logical pixels and more (rounded to 40), else 12.
  static int pageGapFor(double logicalWidth);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void rebuildToolbar();
  void recomputeMetrics();
  void confirmDelete(const QString& titleKey, const QString& warningKey, std::function<bool()> isBusy,
                     std::function<QCoro::Task<bool>()> remove);
  void showDeleteEntryDialog(const StockJournalFull& entry);
  void showDeleteSelectedDialog();
  void openDocuments(const StockJournalFull& entry);

  QPointer<WsJournalListController> _controller;
  WsJournalTableBox* _table = nullptr;
  QToolButton* _refresh = nullptr;
  MyText* _selected = nullptr;
  QToolButton* _deleteSelected = nullptr;
  QWidget* _page = nullptr;
  int _pageGap = 0;
};
