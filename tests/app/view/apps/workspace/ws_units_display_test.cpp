// The workspace units screen in the real program on a (virtual) display, against the fake service with
// the demo data: the member enters the demo workspace and opens "/app/ws/units"; the workspace's units
// are in the table and the floating add button opens its menu. Screenshots go to
// $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QMainWindow>

#include <gtest/gtest.h>

#include "controller/apps/workspace/ws_unit_list_controller.h"
#include "demo_seed/demo_seed.h"
#include "helpers/widgets/kit/fab_menu.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/ws_unit_list_screen.h"
#include "view/apps/workspace/ws_units_table_box.h"

namespace {

class WsUnitsDisplayTest : public test::ProgramOnFakeTest {
 protected:
  QString locale() const override { return QStringLiteral("ru-RU"); }
};

TEST_F(WsUnitsDisplayTest, TheScreenShowsTheWorkspacesUnitsAndTheAddButton) {
  const test::DemoSeed seed = test::seedDemo(backend);
  window->resize(1280, 800);
  window->show();
  auto* screen = qobject_cast<WsUnitListScreen*>(
      test::openDemoWorkspaceRoute(seed, window, QStringLiteral("/app/ws/units")));
  ASSERT_NE(screen, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return screen->table()->table()->loadedRowCount() == 5; },
                              std::chrono::seconds(15)));
  test::processEventsFor(std::chrono::milliseconds(800));

  GenericTable* table = screen->table()->table();
  EXPECT_TRUE(table->isVisible());
  EXPECT_GT(table->height(), 200);
  EXPECT_EQ(genericTableValueText(table->gridRows().at(0).value(u"name")), QStringLiteral("Длина"));
  EXPECT_EQ(screen->table()->counterText(), QStringLiteral("5 / 5"));
  FabMenu* fab = screen->fab();
  ASSERT_TRUE(fab->isVisible());
  EXPECT_TRUE(fab->mainButton()->isEnabled());
  // The button keeps 44 px from the right edge of the frame.
  const QPoint corner = fab->mainButton()->mapTo(window, QPoint(fab->mainButton()->width(), 0));
  EXPECT_EQ(window->width() - corner.x(), 44);
  test::saveWindowShot(window, QStringLiteral("ws_units.png"));

  test::click(fab->mainButton());
  ASSERT_TRUE(test::waitUntil([&] { return fab->value() >= 1.0; }));
  test::processEventsFor(std::chrono::milliseconds(100));
  test::saveWindowShot(window, QStringLiteral("ws_units_menu.png"));
}

}  // namespace
