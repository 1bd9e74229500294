// The stocks screen on a real (virtual) display: a member of the demo workspace signs in to the program
// started in this process against the fake service with the demo data, opens the workspace's stocks,
// expands the main stock and selects a stock under it. Screenshots go to $ZENMOR_SCREENSHOT_DIR when
// it is set.

#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "controller/apps/workspace/ws_stock_list_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_stock_list_screen.h"
#include "widgets/zenmor_text_field.h"

namespace {

// Replaces the content of a named field on the current page through key events, so the field's
// usual input handling runs. The old text is selected and deleted first, otherwise the new text
// would be added to it. A page must already be open. When the field is missing, the assertion
// leaves this helper only, and the calling test continues.
void type(const QString& fieldName, const QString& text) {
  auto* field = NavigationService::navigatorKey().currentPage()->findChild<ZenmorTextField*>(fieldName);
  ASSERT_NE(field, nullptr) << fieldName.toStdString();
  field->lineEdit()->setFocus();
  field->lineEdit()->selectAll();
  QTest::keyClick(field->lineEdit(), Qt::Key_Delete);
  QTest::keyClicks(field->lineEdit(), text);
}

// Returns null while no page is open or another page is current, which lets the waits below call
// it repeatedly during navigation. The screen may be the page itself or sit inside it.
WsStockListScreen* stockScreen() {
  QWidget* page = NavigationService::navigatorKey().currentPage();
  if (!page) return nullptr;
  if (auto* screen = qobject_cast<WsStockListScreen*>(page)) return screen;
  return page->findChild<WsStockListScreen*>();
}

// The program in Russian, as a user of the demo sees it.
class WsStockListDisplayTest : public test::ProgramOnFakeTest {
 protected:
  WsStockListDisplayTest() : ProgramOnFakeTest({.locale = QStringLiteral("ru-RU"), .demo = true}) {}
};

// The steps build on one another: signing in, connecting to the workspace, loading the tree, then
// acting on its rows. Loading is asynchronous, so an action is followed by a wait for the state
// that the next step reads. Row numbers are valid only for the expansion state in which they were
// taken.
TEST_F(WsStockListDisplayTest, AMemberOpensTheStocksAndSelectsAStock) {
  startProgram();

  ASSERT_TRUE(test::waitUntil(
      [] {
        // During startup there may be no page yet, so the page is checked before it is searched.
        // The field must also be visible, since keys are sent to it next.
        auto* email = NavigationService::navigatorKey().currentPage()
                          ? NavigationService::navigatorKey().currentPage()->findChild<ZenmorTextField*>(
                                QStringLiteral("emailField"))
                          : nullptr;
        return email && email->isVisible();
      },
      std::chrono::seconds(15)));
  type(QStringLiteral("emailField"), QString::fromStdString(seed.member.email));
  type(QStringLiteral("passwordField"), QString::fromStdString(seed.member.password));
  // Return in the password field submits the form, so no button is needed.
  QTest::keyClick(NavigationService::navigatorKey()
                      .currentPage()
                      ->findChild<ZenmorTextField*>(QStringLiteral("passwordField"))
                      ->lineEdit(),
                  Qt::Key_Return);
  // Arrival at the workspace list is the sign that signing in succeeded. The workspace is
  // connected only after that.
  ASSERT_TRUE(test::waitUntil(
      [] {
        return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/app/workspace/list");
      },
      std::chrono::seconds(15)));

  // The connection is made through the service instead of a click in the list, and it is run to
  // its end before the stocks route is opened.
  test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(seed.workspaceId),
                                                            QString::fromStdString(seed.workspaceName)));
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/ws/warehouses"));
  // The screen can exist before its rows do, so both conditions are needed. The null check comes
  // first because the controller is reached through the screen.
  ASSERT_TRUE(test::waitUntil([] { return stockScreen() && !stockScreen()->controller()->isTreeLoading(); }));
  WsStockListScreen* screen = stockScreen();
  StockTreeView* tree = screen->treeView();
  // The minimum protects the access to row 1 below. The tree is still collapsed here, and the main
  // stock is its second row.
  ASSERT_GE(tree->treeModel()->rowCount(), 3);
  EXPECT_EQ(tree->treeModel()->rows()[1].node->stock.name, QStringLiteral("Главный склад"));

  // Expand the main stock and select the shop floor under it.
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->expanderRect(1).center());
  // Expanding inserts rows below row 1, so the count has to grow from at least 3 to at least 5
  // before rows 2 and 3 are read.
  ASSERT_TRUE(test::waitUntil([&] { return tree->treeModel()->rowCount() >= 5; }));
  EXPECT_EQ(tree->treeModel()->rows()[2].node->stock.name, QStringLiteral("Торговый зал"));

  // Block the returns stock: the tree marks it in red.
  ASSERT_EQ(tree->treeModel()->rows()[3].node->stock.name, QStringLiteral("Склад возвратов"));
  // The click lands 20 px inside the right end of the row instead of on the expander, so it
  // selects the stock and does not expand it.
  const QRect returns = tree->rowRect(3);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(returns.right() - 20, returns.center().y()));
  // The products of the newly selected stock finish loading first, so the block request does not
  // overlap with that load.
  ASSERT_TRUE(test::waitUntil([&] { return !screen->controller()->isProductsLoading(); }));
  QTest::mouseClick(screen->findChild<QWidget*>(QStringLiteral("stockBlockButton")), Qt::LeftButton);
  // Blocking reloads the tree. The row count is tested before row 3 is indexed, because the rows
  // may be fewer while the tree is being refilled, and the count also shows that the main stock is
  // still expanded.
  ASSERT_TRUE(test::waitUntil([&] {
    return !screen->controller()->isBusy() && !screen->controller()->isTreeLoading() &&
           tree->treeModel()->rowCount() >= 5 && tree->treeModel()->rows()[3].node->stock.isBlocked;
  }));
  // The suffix belongs to the displayed text: the name read from the node earlier was without it.
  EXPECT_EQ(tree->rowLook(3).name, QStringLiteral("Склад возвратов (заблокирован)"));

  // The rectangle is taken only now because the reload after blocking may have laid the rows out
  // again.
  const QRect row = tree->rowRect(2);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, QPoint(row.right() - 20, row.center().y()));
  // An idle controller is not enough: with an empty list the loop over the rows below would check
  // nothing.
  ASSERT_TRUE(test::waitUntil([&] {
    return !screen->controller()->isProductsLoading() && !screen->controller()->products().isEmpty();
  }));
  test::runUntilIdle(std::chrono::milliseconds(500));

  std::vector<GenericTableRow> rows;
  for (int i = 0; i < screen->productsTable()->loadedRowCount(); ++i)
    rows.push_back(screen->productsTable()->rowAt(i));
  // Equality with the controller's total means that the whole list is loaded, not just a first
  // part of it.
  EXPECT_EQ(int(rows.size()), screen->controller()->productsTotal());
  auto* counter = screen->findChild<QLabel*>(QStringLiteral("stockProductsCounter"));
  ASSERT_NE(counter, nullptr);
  EXPECT_EQ(counter->text(), QString::number(rows.size()));
  for (const GenericTableRow& each : rows) {
    EXPECT_FALSE(each.value(u"name").toString().isEmpty());
    EXPECT_FALSE(each.value(u"balance").toString().isEmpty());
  }
  test::saveWindowShot(window, QStringLiteral("ws_stock_list.png"));

  // A click on the nuts opens their journal on this stock: the count that found two more reads 40.
  int nuts = -1;
  // The index found here also serves as the grid's row number, since the rows were copied in table
  // order. It stays -1 when the product is absent, which the assertion stops before the click.
  for (int i = 0; i < int(rows.size()); ++i)
    if (rows[size_t(i)].value(u"name").toString() == QStringLiteral("Гайка М6")) nuts = i;
  ASSERT_GE(nuts, 0);
  QTableView* grid = screen->productsTable()->gridView();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, {},
                    grid->visualRect(grid->model()->index(nuts, 1)).center());
  GenericTable* journal = nullptr;
  // Each attempt searches again, because the dialog appears only after the click. Hidden dialogs
  // of the same name are passed over, and the table must have finished loading with exactly two
  // rows.
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* d : window->findChildren<AppModalDialog*>(QStringLiteral("productJournalDialog")))
      if (d->isVisible()) journal = d->findChild<GenericTable*>(QStringLiteral("productJournalTable"));
    return journal && !journal->props().isLoading && journal->gridRows().size() == 2;
  }));
  EXPECT_EQ(journal->gridRows()[0].value(u"status").toString(), QStringLiteral("inventory"));
  // The quantities are resulting balances, not changes: row 1 reads 38, and the count that added
  // two reads 40, not 2.
  EXPECT_EQ(journal->gridRows()[0].value(u"quantity").toString(), QStringLiteral("40"));
  EXPECT_EQ(journal->gridRows()[1].value(u"quantity").toString(), QStringLiteral("38"));
  test::runUntilIdle(std::chrono::milliseconds(500));
  test::saveWindowShot(window, QStringLiteral("ws_stock_product_journal.png"));
  // The dialogs are closed before logging out, so none is left over the page that follows.
  for (auto* d : window->findChildren<AppModalDialog*>(QStringLiteral("productJournalDialog"))) d->reject();

  test::runTask(AuthService::instance().logout());
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
}

}  // namespace
