// The supply-plan screen in the program on a real (virtual) display, against the fake service with the
// demo data: the member enters the demo workspace, opens "/app/ws/supply-plans", and the fake's stock
// tree and the main stock's positions are on screen. Screenshots go to $ZENMOR_SCREENSHOT_DIR when it
// is set.

#include <QTest>

#include <gtest/gtest.h>

#include "controller/apps/workspace/ws_supply_plan_list_controller.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_supply_plan_list_screen.h"

namespace {

// The program in Russian, as a user of the demo sees it.
class SupplyPlansDisplayTest : public test::ProgramOnFakeTest {
 protected:
  SupplyPlansDisplayTest() : ProgramOnFakeTest({.locale = QStringLiteral("ru-RU"), .demo = true}) {}
};

TEST_F(SupplyPlansDisplayTest, TheScreenShowsTheFakesTreeAndAStocksPositions) {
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
  test::click(screen->findChild<QWidget*>(QStringLiteral("supplyPlanStockToggle:") + mainId));
  ASSERT_TRUE(test::waitUntil([&] { return controller->flatVisibleNodes().size() == 4; }));
  test::runUntilIdle(std::chrono::milliseconds(200));
  test::click(screen->findChild<QWidget*>(QStringLiteral("supplyPlanStockRow:") + mainId));
  ASSERT_TRUE(
      test::waitUntil([&] { return controller->plans().size() == 4 && !controller->isPlansLoading(); }));
  test::runUntilIdle(std::chrono::milliseconds(800));

  auto* table = screen->findChild<GenericTable*>(QStringLiteral("supplyPlanTable"));
  ASSERT_NE(table, nullptr);
  EXPECT_TRUE(table->isVisible());
  EXPECT_EQ(table->gridRows().size(), 4u);
  EXPECT_GT(table->height(), 200);
  test::saveWindowShot(window, QStringLiteral("supply_plans.png"));
}

}  // namespace
