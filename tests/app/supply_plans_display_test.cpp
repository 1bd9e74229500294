// The supply-plan screen in the program on a real (virtual) display, against the fake service with the
// demo data: the member enters the demo workspace, opens "/app/ws/supply-plans", and the fake's stock
// tree and the main stock's positions are on screen. Screenshots go to $ZENMOR_SCREENSHOT_DIR when it
// is set.

#include <QTest>

#include <gtest/gtest.h>

#include "controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/stocks/stock_tree_view.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_supply_plan_list_screen.h"

namespace {

// The program in Russian and in English, as a user of the demo sees it.
class SupplyPlansDisplayTest : public test::ProgramOnFakeTest,
                               public ::testing::WithParamInterface<const char*> {
 protected:
  SupplyPlansDisplayTest() : ProgramOnFakeTest({.locale = QString::fromLatin1(GetParam()), .demo = true}) {}
};

// Clicks that part of the stock's row in the screen's tree, as the pointer does.
void clickStock(WsSupplyPlanListScreen* screen, const QString& stockId, bool expander) {
  StockTreeView* tree = screen->tree();
  const QList<StockTreeRow>& rows = tree->treeModel()->rows();
  int row = -1;
  for (int i = 1; i < int(rows.size()); ++i)
    if (rows[i].node->stock.id == stockId) row = i;
  ASSERT_GE(row, 0);
  const QRect rect = expander ? tree->expanderRect(row) : tree->rowRect(row);
  QTest::mouseClick(tree->viewport(), Qt::LeftButton, {},
                    expander ? rect.center() : QPoint(rect.right() - 20, rect.center().y()));
}

TEST_P(SupplyPlansDisplayTest, TheScreenShowsTheFakesTreeAndAStocksPositions) {
  ASSERT_NE(openDemoWorkspaceRoute(QStringLiteral("/app/ws/supply-plans")), nullptr);
  WsSupplyPlanListScreen* screen = nullptr;
  ASSERT_TRUE(test::waitUntil(
      [&] {
        screen = qobject_cast<WsSupplyPlanListScreen*>(NavigationService::navigatorKey().currentPage());
        return screen && !screen->controller()->roots().isEmpty();
      },
      std::chrono::seconds(15)));
  WsSupplyPlanListController* controller = screen->controller();
  QStringList roots;
  for (const SupplyPlanTreeNodePtr& node : controller->roots()) roots << node->stock.name;
  EXPECT_EQ(roots, QStringList({"Главный склад", "Поставщик"}));

  // The main stock opened and selected, as a user clicks it.
  const QString mainId = controller->roots().front()->stock.id;
  clickStock(screen, mainId, true);
  ASSERT_TRUE(test::waitUntil([&] { return controller->flatVisibleNodes().size() == 4; }));
  test::runUntilIdle(std::chrono::milliseconds(200));
  clickStock(screen, mainId, false);
  ASSERT_TRUE(
      test::waitUntil([&] { return controller->plans().size() == 4 && !controller->isPlansLoading(); }));
  test::runUntilIdle(std::chrono::milliseconds(800));

  auto* table = screen->findChild<GenericTable*>(QStringLiteral("supplyPlanTable"));
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->isVisible());
  EXPECT_EQ(table->gridRows().size(), 4u);
  EXPECT_GT(table->height(), 200);
  test::saveWindowShot(window, QStringLiteral("supply_plans_%1.png").arg(QString::fromLatin1(GetParam())));
}

INSTANTIATE_TEST_SUITE_P(Languages, SupplyPlansDisplayTest, ::testing::Values("ru-RU", "en-US"));

}  // namespace
