// The demo's member at the demo workspace's stocks, in the program on a real (virtual) display, in
// Russian and in English: a receipt, a transfer and an inventory, each through its own dialog, and a
// new stock; the requests the fake service received and the balances and the tree shown afterwards. A
// text shown without a translation of the run's language fails the run.

#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "api/pb/ws_stocks.pb.h"
#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/end_to_end_support.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_stock_list_screen.h"

namespace {

const QString kAccount = QStringLiteral("member");
// Ends with a slash so that a method name appended to it gives the full path the fake service
// records, for example "/zenmor.WsStocksService/MoveProduct".
const std::string kStocks = "/zenmor.WsStocksService/";

// Drives the stocks page by mouse and typed text, and reads the outcome from the tree's model and
// the screen's controller. Stocks and products are looked up by their shown names, so a renamed
// demo entry breaks the lookups. The void helpers use ASSERT, which on failure returns from the
// helper alone: the test body goes on unless the call is wrapped in ASSERT_NO_FATAL_FAILURE.
class StocksEndToEnd : public test::EndToEndTest {
 protected:
  // Hides the base class's shot of two arguments, hence the qualified call: an unqualified one
  // would find only this overload and not compile.
  void shot(const QString& screen) { test::EndToEndTest::shot(kAccount, screen); }

  // The row of the stock of that name in the tree; -1 when it shows none.
  static int treeRow(StockTreeView* tree, const QString& name) {
    const auto& rows = tree->treeModel()->rows();
    for (int i = 0; i < int(rows.size()); ++i)
      if (rows[i].node->stock.name == name) return i;
    return -1;
  }
  // Gives an empty string when the tree has no such row, so callers ask for it after clickStock
  // has waited for the row.
  static QString stockId(StockTreeView* tree, const QString& name) {
    const int row = treeRow(tree, name);
    return row < 0 ? QString() : tree->treeModel()->rows()[row].node->stock.id;
  }
  // Works on any stock tree, the page's own or the picker's. The row is looked up again after the
  // wait, because its index is known only once the tree has loaded.
  void clickStock(StockTreeView* tree, const QString& name) {
    ASSERT_TRUE(test::waitUntil([&] { return treeRow(tree, name) >= 0; })) << name.toStdString();
    const QRect rect = tree->rowRect(treeRow(tree, name));
    // The click goes to the viewport, at the row's mid-height and 20 pixels in from its right
    // edge: with a right edge at 299 it lands at x = 279.
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(rect.right() - 20, rect.center().y()));
  }
  // The balance shown for the product; -1 when the stock shows no such product.
  static double balance(WsStockListScreen* screen, const QString& productName) {
    for (const StockProductEntry& product : screen->controller()->products())
      if (product.productName == productName) return product.balance.toDouble();
    return -1;
  }
  static QString productId(WsStockListScreen* screen, const QString& productName) {
    for (const StockProductEntry& product : screen->controller()->products())
      if (product.productName == productName) return product.productId;
    return QString();
  }
  // Checks the product's row as a click on its check box does.
  void checkProduct(WsStockListScreen* screen, const QString& productName) {
    GenericTable* table = screen->productsTable();
    int row = -1;
    // Only rows already loaded are searched. A product further down the table would leave the row
    // at -1 and fail the assertion below.
    for (int i = 0; i < table->loadedRowCount(); ++i)
      if (table->rowAt(i).value(u"name").toString() == productName) row = i;
    ASSERT_GE(row, 0) << productName.toStdString();
    test::clickTableCell(table, row, QStringLiteral("check"));
    // The selection is awaited in the controller, so that a tool clicked next works on the product
    // just checked.
    ASSERT_TRUE(test::waitUntil(
        [&] { return screen->controller()->checkedProductIds().contains(productId(screen, productName)); }));
  }
  void clickTool(WsStockListScreen* screen, const QString& name) {
    QToolButton* button = nullptr;
    // Several buttons may carry the same name, so hidden ones are passed over; a click on a
    // disabled one would do nothing, hence the wait for it to be enabled.
    for (auto* each : screen->findChildren<QToolButton*>(name))
      if (each->isVisible()) button = each;
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(test::waitUntil([&] { return button->isEnabled(); })) << name.toStdString();
    test::click(button);
  }
  QLineEdit* lineEdit(QWidget* within, const QString& name) {
    auto* edit = within ? within->findChild<QLineEdit*>(name) : nullptr;
    EXPECT_NE(edit, nullptr) << name.toStdString();
    return edit;
  }
  // Called after a selection or a write: until the tree, the products and the running operation
  // are all done, balances and row positions may still be the old ones.
  void waitIdle(WsStockListScreen* screen) {
    ASSERT_TRUE(test::waitUntil([&] {
      WsStockListController* controller = screen->controller();
      return !controller->isTreeLoading() && !controller->isProductsLoading() && !controller->isBusy();
    }));
    settle();
  }
};

// The steps build on each other and cannot be reordered freely: the bolts go 120 + 5 = 125, then
// 125 - 20 = 105, all in the main stock selected at the start.
TEST_P(StocksEndToEnd, AReceiptATransferAnInventoryAndANewStock) {
  signInAs(seed.member, QStringLiteral("/app/workspace/list"));
  ASSERT_NO_FATAL_FAILURE(enterDemoWorkspace());
  auto* screen = qobject_cast<WsStockListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(screen, nullptr);
  StockTreeView* tree = screen->treeView();
  const QString mainStock = QStringLiteral("Главный склад");
  const QString supplier = QStringLiteral("Поставщик");
  const QString bolt = QStringLiteral("Болт М6");
  const QString nut = QStringLiteral("Гайка М6");
  // The stock and product names are demo data, the same in both languages; only the name of the
  // new stock follows the language of the run.
  clickStock(tree, mainStock);
  waitIdle(screen);
  const QString mainId = stockId(tree, mainStock);
  // The starting figure that the later balances are counted from. Whole numbers of this size are
  // exact in a double, so comparing with == is sound.
  ASSERT_EQ(balance(screen, bolt), 120.0);
  shot(QStringLiteral("ws_warehouses_stock"));

  // 1. A receipt of five bolts into the main stock: the product picked in its search, the quantity typed.
  size_t mark = callMark();
  clickTool(screen, QStringLiteral("stockReceiptButton"));
  AppModalDialog* search = waitForDialog(QStringLiteral("productSearchDialog"));
  ASSERT_NE(search, nullptr);
  auto* products = search->findChild<PagedPickerList*>(QStringLiteral("productSearchList"));
  ASSERT_NE(products, nullptr);
  // Both conditions are needed: a list that has loaded may still be empty, and the search for the
  // bolt's row would then find nothing.
  ASSERT_TRUE(test::waitUntil([&] { return products->isLoaded() && !products->rows().isEmpty(); }));
  shot(QStringLiteral("ws_warehouses_productSearchDialog"));
  int boltRow = -1;
  for (int i = 0; i < products->rows().size(); ++i)
    if (products->rows()[i].title == bolt) boltRow = i;
  ASSERT_GE(boltRow, 0);
  // visualRect gives viewport coordinates, so the click is sent to the viewport and not to the
  // view. Picking the row opens the receipt dialog at once, without a save button.
  QTest::mouseClick(products->view()->viewport(), Qt::LeftButton, {},
                    products->view()->visualRect(products->view()->model()->index(boltRow, 0)).center());
  AppModalDialog* receipt = waitForDialog(QStringLiteral("addProductToStockDialog"));
  ASSERT_NE(receipt, nullptr);
  type(receipt, QStringLiteral("receiptQuantityField"), QStringLiteral("5"));
  shot(QStringLiteral("ws_warehouses_addProductToStockDialog"));
  clickNamed(receipt, QStringLiteral("dialogSaveButton"));
  ASSERT_TRUE(backend.waitForCalls(kStocks + "CreateJournalEntry", 1));
  {
    const auto request = onlyRequest<zenmor::CreateJournalEntryRequest>(mark, kStocks + "CreateJournalEntry");
    EXPECT_EQ(QString::fromStdString(request.product_id()), productId(screen, bolt));
    EXPECT_EQ(QString::fromStdString(request.stock_dt_id()), mainId);
    // The quantity travels as text and is compared as a number, so "5" and "5.0" would both pass.
    EXPECT_EQ(QString::fromStdString(request.quantity()).toDouble(), 5.0);
  }
  waitIdle(screen);
  EXPECT_TRUE(test::waitUntil([&] { return balance(screen, bolt) == 125.0; })) << balance(screen, bolt);
  shot(QStringLiteral("ws_warehouses_received"));

  // 2. A transfer of twenty of them to the supplier, the target picked after the quantities.
  checkProduct(screen, bolt);
  // Taken before the click that starts the operation, so that the request looked up later is this
  // step's own.
  mark = callMark();
  clickTool(screen, QStringLiteral("stockTransferButton"));
  AppModalDialog* transfer = waitForDialog(QStringLiteral("stockTransferDialog"));
  ASSERT_NE(transfer, nullptr);
  // Each product's quantity field is named by its id, so the right one is found however many
  // products are checked.
  type(transfer, QStringLiteral("qtyCell_") + productId(screen, bolt), QStringLiteral("20"));
  shot(QStringLiteral("ws_warehouses_stockTransferDialog"));
  // This save sends nothing yet: it opens the stock picker, and the picker's own save leads to the
  // MoveProduct request.
  clickNamed(transfer, QStringLiteral("dialogSaveButton"));
  AppModalDialog* picker = waitForDialog(QStringLiteral("stockPickerDialog"));
  ASSERT_NE(picker, nullptr);
  auto* targets = picker->findChild<StockTreeView*>(QStringLiteral("stockPickerTree"));
  ASSERT_NE(targets, nullptr);
  clickStock(targets, supplier);
  const QString supplierId = stockId(targets, supplier);
  shot(QStringLiteral("ws_warehouses_stockPickerDialog"));
  clickNamed(picker, QStringLiteral("dialogSaveButton"));
  ASSERT_TRUE(backend.waitForCalls(kStocks + "MoveProduct", 1));
  {
    const auto request = onlyRequest<zenmor::MoveProductRequest>(mark, kStocks + "MoveProduct");
    EXPECT_EQ(QString::fromStdString(request.from_stock_id()), mainId);
    EXPECT_EQ(QString::fromStdString(request.to_stock_id()), supplierId);
    // Fatal, because items(0) must not be read from an empty list.
    ASSERT_EQ(request.items_size(), 1);
    EXPECT_EQ(QString::fromStdString(request.items(0).product_id()), productId(screen, bolt));
    EXPECT_EQ(QString::fromStdString(request.items(0).quantity()).toDouble(), 20.0);
  }
  // The transfer dialog stays open beneath the picker, so its closing is awaited before the page
  // is read again.
  EXPECT_TRUE(
      test::waitUntil([&] { return !test::shownDialog(window, QStringLiteral("stockTransferDialog")); }));
  waitIdle(screen);
  EXPECT_TRUE(test::waitUntil([&] { return balance(screen, bolt) == 105.0; })) << balance(screen, bolt);
  shot(QStringLiteral("ws_warehouses_transferred"));

  // 3. An inventory that counts 299 nuts where 300 are booked.
  if (screen->controller()->checkedProductIds().contains(productId(screen, bolt))) checkProduct(screen, bolt);
  // Empties the selection so that the inventory holds the nut alone; a bolt left checked would
  // make two items where one is expected below.
  screen->controller()->setCheckedProductIds({});
  waitIdle(screen);
  checkProduct(screen, nut);
  mark = callMark();
  clickTool(screen, QStringLiteral("stockInventoryButton"));
  AppModalDialog* inventory = waitForDialog(QStringLiteral("stockInventoryDialog"));
  ASSERT_NE(inventory, nullptr);
  // The counted quantity is typed, not the difference: 299 is sent as it stands and becomes the
  // new balance.
  type(inventory, QStringLiteral("qtyCell_") + productId(screen, nut), QStringLiteral("299"));
  shot(QStringLiteral("ws_warehouses_stockInventoryDialog"));
  clickNamed(inventory, QStringLiteral("dialogSaveButton"));
  ASSERT_TRUE(backend.waitForCalls(kStocks + "InventoryStock", 1));
  {
    const auto request = onlyRequest<zenmor::InventoryStockRequest>(mark, kStocks + "InventoryStock");
    EXPECT_EQ(QString::fromStdString(request.stock_id()), mainId);
    ASSERT_EQ(request.items_size(), 1);
    EXPECT_EQ(QString::fromStdString(request.items(0).product_id()), productId(screen, nut));
    EXPECT_EQ(QString::fromStdString(request.items(0).quantity()).toDouble(), 299.0);
  }
  waitIdle(screen);
  EXPECT_TRUE(test::waitUntil([&] { return balance(screen, nut) == 299.0; })) << balance(screen, nut);
  shot(QStringLiteral("ws_warehouses_counted"));

  // 4. A new stock inside the main one: the tree shows it.
  const QString shelf =
      language() == QStringLiteral("ru") ? QStringLiteral("Стеллаж 4") : QStringLiteral("Rack 4");
  mark = callMark();
  clickTool(screen, QStringLiteral("stockCreateButton"));
  AppModalDialog* create = waitForDialog(QStringLiteral("createSubStockDialog"));
  ASSERT_NE(create, nullptr);
  type(create, QStringLiteral("stockNameField"), shelf);
  shot(QStringLiteral("ws_warehouses_createSubStockDialog"));
  clickNamed(create, QStringLiteral("dialogSaveButton"));
  ASSERT_TRUE(backend.waitForCalls(kStocks + "CreateStock", 1));
  EXPECT_EQ(
      QString::fromStdString(onlyRequest<zenmor::CreateStockRequest>(mark, kStocks + "CreateStock").name()),
      shelf);
  waitIdle(screen);
  // Among the main stock's children, unfolded and scrolled into view by the program itself.
  const auto inSight = [&] {
    // Looked up on every poll, since the row's index can change as the tree reloads.
    const int row = treeRow(tree, shelf);
    if (row < 0) return false;
    const QRect rect = tree->rowRect(row);
    // The whole row must be visible. QRect's bottom is the last pixel inside it, so in a viewport
    // 400 high a bottom of 399 passes and 400 does not.
    return rect.top() >= 0 && rect.bottom() < tree->viewport()->height();
  };
  EXPECT_TRUE(test::waitUntil(inSight)) << "the new stock is not in sight";
  waitIdle(screen);
  shot(QStringLiteral("ws_warehouses_created"));

  // Comes last so that it covers the texts of every dialog opened above.
  expectNoFallenBackKeys();
}

// Runs the whole scenario once for each language. Each run expects 120 bolts at its start, so it
// needs demo data that the run before has not changed.
INSTANTIATE_TEST_SUITE_P(Languages, StocksEndToEnd, test::endToEndLanguages(), test::languageName);

}  // namespace
