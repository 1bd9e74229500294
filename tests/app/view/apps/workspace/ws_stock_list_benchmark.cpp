// The stocks screen at the sizes it must bear, against the fake service: a tree of 2,000 stocks (100
// organisations of 20 stocks each), all expanded, and one stock that holds 10,000 products.
//
//   ws_stock_list_benchmark [--benchmark_filter=...]
//
// "BalancesLoad" times selecting the large stock until its 10,000 balances are in the table and
// painted; "FilterKeystroke" one key typed into the filter field until the table and counter are
// repainted; "TreeRepaint" the whole tree rebuilt from the controller and painted. "WidgetCount" opens
// the screen on a stock of 10 products and on the stock of 10,000 and reports the screen's widgets for
// both: the rows are painted, never made into widgets, so the two counts must be equal (the benchmark
// fails otherwise).
#include <QApplication>
#include <QLineEdit>
#include <QMainWindow>
#include <QStackedWidget>
#include <QTableView>
#include <QTest>

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/ui_test_support.h"
#include "support/widget_benchmark_main.h"
#include "view/apps/workspace/ws_stock_list_screen.h"

namespace {

constexpr int kOrganisations = 100;
constexpr int kStocksPerOrganisation = 20;  // the organisation's own stock and 19 below it
constexpr int kProducts = 10000;

// The signed-in member of a seeded workspace with the stocks screen open.
struct Bench {
  test::FakeBackend backend;
  test::SessionHarness session{backend};
  QMainWindow window;
  std::string workspace;
  std::string bigStock, smallStock;

  Bench() {
    test::resetAppearance();
    const std::string member =
        backend.state().addAccount({.email = "bench@example.ru", .password = "secret-pass"});
    workspace = backend.state().addWorkspace({.name = "Склад", .memberIds = {member}});
    auto& stocks = backend.state().area<test::FakeWsStocks>();
    for (int o = 1; o <= kOrganisations; ++o) {
      const std::string root = std::to_string(o);
      const std::string inn = std::to_string(7700000000LL + o);
      const std::string id = stocks.seedStock(workspace, root, "Организация " + root, inn);
      if (o == 1) bigStock = id;
      if (o == 2) smallStock = id;
      for (int c = 1; c < kStocksPerOrganisation; ++c)
        stocks.seedStock(workspace, root + "." + std::to_string(c), "Склад " + root + "." + std::to_string(c),
                         inn);
    }
    for (int p = 0; p < kProducts; ++p) {
      const std::string id = "p" + std::to_string(p);
      stocks.seedProduct(workspace, id, "Товар " + std::to_string(p));
      stocks.seedReceipt(workspace, bigStock, id, std::to_string(p % 97 + 1) + ".500");
      if (p < 10) stocks.seedReceipt(workspace, smallStock, id, "3");
    }
    window.setCentralWidget(NavigationService::navigatorKey().view());
    test::showWindow(&window, QSize(1400, 1000));
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("bench@example.ru")},
                                           {QStringLiteral("password"), QStringLiteral("secret-pass")}}));
    test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspace),
                                                              QStringLiteral("Склад")));
    NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/ws/warehouses"));
    QCoreApplication::processEvents();
    test::waitUntil([&] { return screen() && !controller()->isTreeLoading(); }, std::chrono::seconds(60));
    // Every organisation expanded.
    for (const StockTreeNodePtr& node : StockTreeNodes(controller()->nodes()))
      test::runTask(controller()->toggleNode(node));
    QCoreApplication::processEvents();
  }

  WsStockListScreen* screen() const {
    QWidget* page = NavigationService::navigatorKey().currentPage();
    if (!page) return nullptr;
    if (auto* own = qobject_cast<WsStockListScreen*>(page)) return own;
    return page->findChild<WsStockListScreen*>();
  }
  WsStockListController* controller() const { return screen()->controller(); }
  GenericTable* table() const { return screen()->productsTable(); }
  StockTreeNodePtr node(const std::string& id) const {
    return stock_tree::findById(controller()->nodes(), QString::fromStdString(id));
  }
  void paint() {
    QCoreApplication::processEvents();
    table()->gridView()->viewport()->repaint();
    screen()->treeView()->viewport()->repaint();
  }
  // Selects the stock and waits until its balances are in the table.
  void select(const std::string& id, size_t rows) {
    test::runTask(controller()->selectNode(node(id)));
    test::waitUntil(
        [&] { return !controller()->isProductsLoading() && size_t(table()->loadedRowCount()) == rows; },
        std::chrono::seconds(60));
    paint();
  }
};

// Made by the first benchmark, dropped before the application goes.
std::unique_ptr<Bench>& benchHolder() {
  static std::unique_ptr<Bench> holder;
  return holder;
}
Bench& bench() {
  if (!benchHolder()) benchHolder() = std::make_unique<Bench>();
  return *benchHolder();
}

void BalancesLoad(benchmark::State& state) {
  Bench& b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    b.select(b.smallStock, 10);
    state.ResumeTiming();
    b.select(b.bigStock, kProducts);
  }
  state.counters["rows"] = double(b.table()->loadedRowCount());
  state.counters["tree_rows"] = double(b.screen()->treeView()->treeModel()->rowCount());
}

void FilterKeystroke(benchmark::State& state) {
  Bench& b = bench();
  b.select(b.bigStock, kProducts);
  QLineEdit* filter = b.table()->searchField();
  filter->setFocus();
  bool typed = false;
  for (auto _ : state) {
    // "7" keeps the products whose name or balance holds a 7; Backspace brings all back.
    if (typed) {
      QTest::keyClick(filter, Qt::Key_Backspace);
    } else {
      QTest::keyClick(filter, Qt::Key_7);
    }
    typed = !typed;
    test::waitUntil([&] { return (b.table()->loadedRowCount() < kProducts) == typed; });
    b.paint();
  }
  if (typed) {
    QTest::keyClick(filter, Qt::Key_Backspace);
    b.paint();
  }
}

void TreeRepaint(benchmark::State& state) {
  Bench& b = bench();
  StockTreeView* tree = b.screen()->treeView();
  for (auto _ : state) {
    b.controller()->update({WsStockListController::kTreeId});
    tree->viewport()->repaint();
  }
  state.counters["tree_rows"] = double(tree->treeModel()->rowCount());
}

void WidgetCount(benchmark::State& state) {
  Bench& b = bench();
  qsizetype small = 0;
  qsizetype large = 0;
  for (auto _ : state) {
    b.select(b.smallStock, 10);
    small = b.screen()->findChildren<QWidget*>().size();
    b.select(b.bigStock, kProducts);
    large = b.screen()->findChildren<QWidget*>().size();
  }
  state.counters["widgets_10_rows"] = double(small);
  state.counters["widgets_10000_rows"] = double(large);
  if (small != large) state.SkipWithError("the widget count grows with the rows");
}

BENCHMARK(BalancesLoad)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FilterKeystroke)->Iterations(20)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(TreeRepaint)->Iterations(50)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WidgetCount)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return test::runWidgetBenchmarks(argc, argv, [] { benchHolder().reset(); });
}
