// The stocks screen on its route against the fake service: the tree with the root row, the products
// of the selected stock with the filter and the counter, the enabling of the toolbar and the panel's
// buttons, the split of the panels and the display of decimal texts.

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "fake_backend/fake_ws_stocks.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/generic_table.h"
#include "helpers/widgets/stock_tree_view.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_stock_list_screen.h"

namespace {

QString q(const std::string& text) {
  return QString::fromStdString(text);
}

TEST(WsStockScreenRules, FormatDecimalWritesTheShortestPlainText) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"10.000", "10"}, {"1.50", "1.5"},      {"0.0", "0"},   {"-0", "-0"},     {"abc", "abc"},
               {"", ""},         {"1.5e-7", "1.5e-7"}, {"n/a", "n/a"}, {"2.500", "2.5"}, {" 12.000 ", "12"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.in);
    EXPECT_EQ(ws_stock_screen::formatDecimal(QString::fromUtf8(c.in)), QString::fromUtf8(c.out));
  }
}

TEST(WsStockScreenRules, SplitAndGutter) {
  for (double fraction : {0.15, 0.4, 0.85}) {
    const ws_stock_screen::PanelHeights heights = ws_stock_screen::splitPanelHeights(300, fraction);
    EXPECT_EQ(heights.tree, 148);
    EXPECT_EQ(heights.products, 144);
  }
  const ws_stock_screen::PanelHeights tall = ws_stock_screen::splitPanelHeights(1008, 0.4);
  EXPECT_EQ(tall.tree, 400);
  EXPECT_EQ(tall.products, 600);
  const ws_stock_screen::PanelHeights tiny = ws_stock_screen::splitPanelHeights(50, 0.4);
  EXPECT_EQ(tiny.tree + tiny.products, 42);
  EXPECT_EQ(ws_stock_screen::gutterForWidth(1190), 24);
  EXPECT_EQ(ws_stock_screen::gutterForWidth(1185), 12);
}

class WsStockListScreenTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    const std::string anna =
        backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass"});
    workspace = backend.state().addWorkspace({.name = "Склад", .memberIds = {anna}});
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    test::runTask(WorkspaceSessionService::instance().connect(q(workspace), QStringLiteral("Склад")));
  }

  test::FakeWsStocks& store() { return backend.state().area<test::FakeWsStocks>(); }

  WsStockListScreen* openScreen() {
    open(QStringLiteral("/app/ws/warehouses"));
    auto* screen = navigator().currentPage()->findChild<WsStockListScreen*>();
    if (!screen) screen = qobject_cast<WsStockListScreen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr);
    if (screen) {
      EXPECT_TRUE(test::waitUntil([&] { return !screen->controller()->isTreeLoading(); }));
    }
    return screen;
  }
  static void clickRow(StockTreeView* tree, int row) {
    const QRect rect = tree->rowRect(row);
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 20, rect.center().y()));
  }
  static QStringList treeNames(StockTreeView* tree) {
    QStringList out;
    for (const StockTreeRow& row : tree->treeModel()->rows()) out.append(row.node->stock.name);
    return out;
  }
  static QStringList tableNames(GenericTable* table) {
    QStringList out;
    for (const GenericTableRow& row : table->gridRows()) out.append(row.value(u"name").toString());
    return out;
  }
  static bool enabled(const QString& name) {
    auto* button = find<QToolButton>(name);
    EXPECT_NE(button, nullptr) << name.toStdString();
    return button && button->isEnabled();
  }

  std::string workspace;
};

TEST_F(WsStockListScreenTest, RootRowThenAStockShowsItsProductsWithFilterAndCounter) {
  const std::string main = store().seedStock(workspace, "1", "Главный");
  store().seedStock(workspace, "2", "Пустой");
  for (int i = 0; i < 120; ++i) {
    const std::string id = "p" + std::to_string(i);
    store().seedProduct(workspace, id, (i < 3 ? "Bolt M" : "Nut ") + std::to_string(i));
    store().seedReceipt(workspace, main, id, "12.000");
  }
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  StockTreeView* tree = screen->treeView();
  ASSERT_EQ(tree->treeModel()->rowCount(), 3);
  EXPECT_EQ(tree->treeModel()->rows()[1].node->stock.name, QStringLiteral("Главный"));

  // The root row is selected: only "create" is enabled, and the panel asks for a stock.
  EXPECT_TRUE(enabled(QStringLiteral("stockCreateButton")));
  for (const char* name : {"stockMoveButton", "stockEditButton", "stockBlockButton", "stockDeleteButton"})
    EXPECT_FALSE(enabled(QString::fromLatin1(name))) << name;
  EXPECT_EQ(screen->productsTable()->props().emptyText, tr_(QStringLiteral("ws_stock_select_hint")));

  // An empty stock says so.
  clickRow(tree, 2);
  ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->isProductsLoading(); }));
  EXPECT_EQ(screen->productsTable()->props().emptyText, tr_(QStringLiteral("ws_stock_no_products")));
  EXPECT_TRUE(enabled(QStringLiteral("stockDeleteButton")));

  clickRow(tree, 1);
  ASSERT_TRUE(test::waitUntil([&] {
    return !screen->controller()->isProductsLoading() && screen->controller()->products().size() == 120;
  }));
  auto* counter = find<QLabel>(QStringLiteral("stockProductsCounter"));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->text(), QStringLiteral("120"));
  EXPECT_EQ(screen->productsTable()->gridRows().front().value(u"balance").toString(), QStringLiteral("12"));

  // Check one product that the filter will not match; it stays on top.
  const QString gaykaId = QStringLiteral("p50");
  screen->controller()->setCheckedProductIds({gaykaId});
  QLineEdit* filter = screen->productsTable()->searchField();
  filter->setFocus();
  QTest::keyClicks(filter, QStringLiteral("bolt"));
  EXPECT_EQ(counter->text(), QStringLiteral("3/120"));
  EXPECT_EQ(tableNames(screen->productsTable()), QStringList({"Nut 50", "Bolt M0", "Bolt M1", "Bolt M2"}));
  filter->selectAll();
  QTest::keyClick(filter, Qt::Key_Delete);
  EXPECT_EQ(counter->text(), QStringLiteral("120"));
}

TEST_F(WsStockListScreenTest, ActionsFollowTheChecksAndTheSelection) {
  const std::string a = store().seedStock(workspace, "1", "A");
  const std::string b = store().seedStock(workspace, "2", "B");
  store().seedProduct(workspace, "p1", "Болт");
  store().seedReceipt(workspace, a, "p1", "5");
  store().seedReceipt(workspace, b, "p1", "7");
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  WsStockListController* controller = screen->controller();
  const auto waitIdle = [&] {
    return test::waitUntil([&] { return !controller->isProductsLoading() && !controller->isBusy(); });
  };

  const struct {
    const char* what;
    bool selectB;
    QStringList checkedStocks;  // tree rows
    bool productChecked;
    bool receipt, transfer, save;
  } cases[] = {
      {"root only", false, {}, false, false, false, false},
      {"stock selected", true, {}, false, true, false, false},
      {"stock selected, product checked", true, {}, true, false, true, true},
      {"one stock checked, product checked", true, {"1"}, true, false, true, true},
      {"two stocks checked, product checked", true, {"1", "2"}, true, false, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    open(QStringLiteral("/app/ws/warehouses"));
    screen = qobject_cast<WsStockListScreen*>(navigator().currentPage());
    if (!screen) screen = navigator().currentPage()->findChild<WsStockListScreen*>();
    ASSERT_NE(screen, nullptr);
    controller = screen->controller();
    ASSERT_TRUE(test::waitUntil([&] { return !controller->isTreeLoading(); }));
    if (c.selectB) {
      clickRow(screen->treeView(), 2);
      ASSERT_TRUE(waitIdle());
    }
    for (const QString& row : c.checkedStocks) {
      const QRect box = screen->treeView()->checkBoxRect(row.toInt());
      QTest::mouseClick(screen->treeView()->viewport(), Qt::LeftButton, {}, box.center());
      ASSERT_TRUE(waitIdle());
    }
    if (c.productChecked) controller->setCheckedProductIds({QStringLiteral("p1")});
    EXPECT_EQ(enabled(QStringLiteral("stockReceiptButton")), c.receipt);
    EXPECT_EQ(enabled(QStringLiteral("stockReceiptCsvButton")), c.receipt);
    EXPECT_EQ(enabled(QStringLiteral("stockInventoryCsvButton")), c.receipt);
    EXPECT_EQ(enabled(QStringLiteral("stockTransferButton")), c.transfer);
    EXPECT_EQ(enabled(QStringLiteral("stockInventoryButton")), c.transfer);
    EXPECT_EQ(enabled(QStringLiteral("stockSaveToFileButton")), c.save);
  }
}

TEST_F(WsStockListScreenTest, BlockingTheSelectedStockFlipsTheButton) {
  store().seedStock(workspace, "1", "A");
  WsStockListScreen* screen = openScreen();
  ASSERT_NE(screen, nullptr);
  clickRow(screen->treeView(), 1);
  ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->isProductsLoading(); }));
  auto* block = find<QToolButton>(QStringLiteral("stockBlockButton"));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(block->toolTip(), QStringLiteral("Заблокировать склад"));
  QTest::mouseClick(block, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] {
    return backend.callCount("/zenmor.WsStocksService/BlockStock") == 1 && !screen->controller()->isBusy() &&
           !screen->controller()->isTreeLoading();
  }));
  ASSERT_TRUE(test::waitUntil([&] { return block->toolTip() == QStringLiteral("Разблокировать склад"); }));
}

}  // namespace
