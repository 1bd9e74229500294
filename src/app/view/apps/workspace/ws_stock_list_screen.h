#pragma once

// The stocks screen ("/app/ws/warehouses"): the page header, a card with the stock toolbar and the
// stock tree, a drag handle, and the products panel with its action buttons and the balances table.
// All state lives in WsStockListController; the screen keeps only the split, the filter text and the
// filter's match of the products.

#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "domain/entities/stock_tree.h"
#include "helpers/widgets/table/generic_table_row.h"

#include <qcoro/qcorotask.h>

class GenericTable;
struct GenericTableCellEvent;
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
// The least height of the tree card, the drag handle and the products panel together: the tree card's
// preferred least height (its toolbar and some rows), the handle, and the products panel's toolbar,
// header and a few rows. A shorter window scrolls the page (the narrow frame does) rather than leave
// the balances no height at all.
inline constexpr int kSplitBodyMinHeight = 148 + 8 + 240;

// The page margin for a logical window width: 24 from 1200 (rounded to a multiple of 20), else 12.
int gutterForWidth(double width);

// The places in `products` of those the filter keeps, in their order. The filter is the typed text in
// lower case; a product matches when it is contained in its name, model, article, manufacturer, base
// unit or balance text (as sent), each in lower case. An empty filter keeps every product.
std::vector<qsizetype> matchingProducts(const QList<StockProductEntry>& products, const QString& filter);

// The places of the products a filter keeps; none stands for every product.
using ProductPlaces = std::shared_ptr<const std::vector<qsizetype>>;

// The products table's rows as the grid reads them: the checked products first, in the order of the
// products, whether the filter keeps them or not; then the unchecked ones the filter keeps. A row's
// cells are made as it is painted, so a stock of 200,000 positions shows without a row made for each.
class ProductRowSource : public GenericTableRowSource {
 public:
  ProductRowSource(QList<StockProductEntry> products, const QSet<QString>& checkedIds, ProductPlaces kept);

  size_t size() const override;
  QVariant value(size_t row, const QString& field) const override;
  std::optional<QString> valueKey(size_t row) const override;
  bool checked(size_t row) const override;
  size_t checkedCount() const override { return _checkedCount; }

  const StockProductEntry& product(size_t row) const { return _products[place(row)]; }
  // The products the filter keeps, checked or not, as places in the products.
  qsizetype keptCount() const;
  template <typename Visit>
  void forEachKept(Visit&& visit) const {
    const qsizetype kept = keptCount();
    for (qsizetype i = 0; i < kept; ++i) visit(_products[_kept ? (*_kept)[size_t(i)] : i]);
  }

 private:
  qsizetype place(size_t row) const;

  QList<StockProductEntry> _products;
  ProductPlaces _kept;
  // The order shown, made only while some product is checked; else the kept places are shown as they
  // stand.
  std::vector<qsizetype> _order;
  size_t _checkedCount = 0;
};

// The counter of the filter field: "3/120" with a filter, "120" without.
QString productsCounter(bool filtered, qsizetype matching, qsizetype total);

// The stock-products CSV file: nine columns, ";" between fields, a field holding ";", a double quote
// or a line break quoted with its double quotes doubled.
QString escapeCsvField(const QString& field);
// One product as one line (without its line break).
QString stockProductToCsvRow(const StockProductEntry& product);
// The header line in the current language, then one line per product, each ended by a line break.
QString buildStockCsvContent(const QList<StockProductEntry>& products);
// What the screen says of a file whose header is not the stock-products header.
QString csvHeaderErrorText();

// Which parts of the tree card fit into its inner height.
struct TreeCardParts {
  bool toolbar = false;
  bool tree = false;
  int buttonSize = 36;  // the toolbar buttons, scaled down below 48
};
TreeCardParts treeCardParts(int innerHeight);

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
  // The page's left and right margin (24 or 12, from the window's width).
  int gutter() const { return _gutter; }

 private:
  friend class WsStockSplitBody;
  void rebuildToolbar();
  void rebuildTree();
  void rebuildProducts();
  // The filter's match of the products and the text the panel shows, made in the background: one at a
  // time, the latest asked for next.
  void matchProductsInBackground();
  void updateProductActions();
  void dragSplit(double dy, double available);
  void fitTreeCard(int cardHeight);
  void applyGutter();

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  // The stock whose balances the panel shows: the one checked stock, else the selected one.
  StockTreeNodePtr panelStock() const;

  void createStock();
  // Shows a stock just made at `path` in the tree: its parent (of `parentId`, none at the top level)
  // opens when collapsed, and the tree scrolls to its row. The selection stays as it is.
  void revealNewStock(const QString& path, const QString& parentId);
  void scrollTreeToStock(const QString& path);
  void moveSelectedStock();
  void editSelectedStock();
  void toggleBlockSelectedStock();
  void deleteSelectedStock();
  void transferProducts();
  void inventoryProducts();
  QCoro::Task<> receiveProduct();
  void saveSelectedProductsToCsv();
  QCoro::Task<> importProductsCsv(bool inventory);
  void openJournal(const GenericTableCellEvent& event);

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
  QWidget* _toolbar = nullptr;
  QWidget* _treeArea = nullptr;
  QWidget* _content = nullptr;
  QPointer<QWidget> _watchedWindow;
  int _gutter = 0;
  int _themeListener = 0;
  QWidget* _productsPanel = nullptr;
  QWidget* _splitBody = nullptr;      // the tree card, the drag handle and the products panel
  QPointer<QWidget> _productActions;  // the panel header, owned by the table
  double _splitFraction = 0.4;
  QString _filterText;

  // The products and the filter's places the panel shows: while the filter's match of new products or
  // of a new text is made, the rows shown before stay.
  struct ProductsShown {
    QList<StockProductEntry> products;
    QString filter;  // in lower case
    ws_stock_screen::ProductPlaces kept;
  };
  ProductsShown _shown;
  // The last match made, and whether one is being made. A match that failed has no places.
  std::optional<ProductsShown> _match;
  bool _matching = false;
  std::shared_ptr<const ws_stock_screen::ProductRowSource> _rows;
};
