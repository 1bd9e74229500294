#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "domain/entities/product.h"
#include "domain/entities/supply_plan.h"
#include "domain/entities/ws_stock.h"

class GenericTable;
class QLabel;
class BusySpinner;
class QStackedWidget;
class QToolButton;
class StockTreeView;
class WsSupplyPlanListController;
struct GenericTableRow;

// The supply plans of the connected workspace ("/app/ws/supply-plans"): the stock tree with its
// toolbar in a card, a draggable divider, and the positions of the selected or checked stocks with
// their actions. All state and remote calls are the controller's; the screen runs the dialog flows.
class WsSupplyPlanListScreen : public QWidget {
  Q_OBJECT
 public:
  static constexpr double kMinSplit = 0.15;
  static constexpr double kMaxSplit = 0.85;

  explicit WsSupplyPlanListScreen(QWidget* parent = nullptr);
  ~WsSupplyPlanListScreen() override;

  WsSupplyPlanListController* controller() const { return _controller; }
  // The stock tree: the root row first, then the stocks in display order.
  StockTreeView* tree() const { return _tree; }
  double splitRatio() const { return _splitRatio; }
  // Moves the divider by `dy` pixels of a body `bodyHeight` high.
  void dragDivider(double dy, double bodyHeight);
  // The positions of the table in display order, after the search and the checked ones first.
  QList<SupplyPlan> tablePlans() const;

  // The move target rule: a stock of the moved stock's own tree, neither the stock nor below it.
  static bool canMoveUnder(const Stock& moved, const Stock& target);
  // The provider rule: a top-level stock outside the target's own tree.
  static bool canProvide(const Stock& target, const Stock& provider);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  // Starts the flow under the controller when enabled; nothing (a disabled button) otherwise.
  std::function<void()> action(QCoro::Task<> (WsSupplyPlanListScreen::*start)(), bool enabled);
  void rebuildHeader();
  void rebuildToolbar();
  void rebuildTree();
  void rebuildPlans();
  void layoutBody();
  QStringList searchWords() const;
  bool matches(const SupplyPlan& plan, const QStringList& words) const;

  QCoro::Task<> addSupplyPlan();
  QCoro::Task<> importSupplyPlansCsv();
  QCoro::Task<> editSupplyPlan();
  QCoro::Task<> deletePlans();
  QCoro::Task<> openSubstitutions(QString planId);
  QCoro::Task<> createStockFlow();
  QCoro::Task<> renameStock();
  QCoro::Task<> moveStockFlow();
  QCoro::Task<> toggleBlockStock();
  QCoro::Task<> deleteStockFlow();
  QCoro::Task<std::optional<Stock>> pickProvider(Stock target);

  WsSupplyPlanListController* _controller = nullptr;
  double _splitRatio = 0.4;
  QString _searchText;
  QWidget* _page = nullptr;
  QWidget* _body = nullptr;
  QToolButton* _refresh = nullptr;
  QWidget* _card = nullptr;
  QWidget* _toolbar = nullptr;
  QStackedWidget* _treePanel = nullptr;
  BusySpinner* _treeSpinner = nullptr;
  StockTreeView* _tree = nullptr;
  QWidget* _divider = nullptr;
  GenericTable* _table = nullptr;
  QWidget* _planActions = nullptr;
  QLabel* _counter = nullptr;
};
