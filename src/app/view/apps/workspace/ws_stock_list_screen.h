#pragma once

// The stocks screen ("/app/ws/warehouses"): the page header, a card with the stock toolbar and the
// stock tree, a drag handle, and the products panel with its action buttons and the balances table.
// All state lives in WsStockListController; the screen keeps only the split and the filter text.

#include <QPointer>
#include <QString>
#include <QWidget>

#include <optional>

#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "domain/entities/stock_tree.h"
#include "helpers/widgets/generic_table_row.h"

class GenericTable;
class QToolButton;
class StockTreeView;
class WsStockListController;

namespace ws_stock_screen {

// A decimal text for display: trailing zeros of the fraction dropped (10.000 → 10, 1.50 → 1.5), the
// text unchanged when it is not a number or is written with an exponent.
QString formatDecimal(const QString& text);

struct PanelHeights {
  int tree = 0;
  int products = 0;
};
// The heights of the tree card and the products panel for an available height (the drag handle's 8
// taken off first) and the tree's share of it.
PanelHeights splitPanelHeights(double available, double fraction);

// The page margin for a logical window width: 24 from 1200 (rounded to a multiple of 20), else 12.
int gutterForWidth(double width);

// The products table's rows: the checked products first, then the others that match the filter.
GenericTableRows productRows(const WsStockListController& controller, const QString& filter);
// The counter of the filter field: "3/120" with a filter, "120" without.
QString productsCounter(const WsStockListController& controller, const QString& filter);

}  // namespace ws_stock_screen

class WsStockListScreen : public QWidget {
  Q_OBJECT
 public:
  explicit WsStockListScreen(QWidget* parent = nullptr);
  ~WsStockListScreen() override;

  WsStockListController* controller() const { return _controller; }
  GenericTable* productsTable() const { return _table; }
  StockTreeView* treeView() const { return _tree; }
  double splitFraction() const { return _splitFraction; }

 private:
  friend class WsStockSplitBody;
  void rebuildToolbar();
  void rebuildTree();
  void rebuildProducts();
  void dragSplit(double dy, double available);

  // The stock whose balances the panel shows: the one checked stock, else the selected one.
  StockTreeNodePtr panelStock() const;

  void createStock();
  void moveSelectedStock();
  void editSelectedStock();
  void toggleBlockSelectedStock();
  void deleteSelectedStock();
  void transferProducts();
  void inventoryProducts();
  void openJournal(const GenericTableRow& row);

  QPointer<WsStockListController> _controller;
  StockTreeView* _tree = nullptr;
  GenericTable* _table = nullptr;
  QToolButton* _refresh = nullptr;
  QToolButton* _create = nullptr;
  QToolButton* _move = nullptr;
  QToolButton* _edit = nullptr;
  QToolButton* _block = nullptr;
  QToolButton* _delete = nullptr;
  QWidget* _treeCard = nullptr;
  QWidget* _productsPanel = nullptr;
  double _splitFraction = 0.4;
  QString _filterText;
};
