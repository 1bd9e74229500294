// The stock journal of the program on a real (virtual) display: the program started in this process
// against the fake service with the demo data; the demo member signs in, enters the demo workspace and
// opens "/app/ws/journal". Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <gtest/gtest.h>

#include "support/display_test_support.h"
#include "support/run_task.h"
#include "view/apps/workspace/ws_journal_list_screen.h"
#include "view/apps/workspace/ws_journal_table_box.h"

namespace {

class WsJournalDisplayTest : public test::DemoWindowTest {};

TEST_F(WsJournalDisplayTest, AMemberOpensTheJournalOfTheDemoWorkspace) {
  auto* screen = qobject_cast<WsJournalListScreen*>(
      test::openDemoWorkspaceRoute(seed, window, QStringLiteral("/app/ws/journal")));
  ASSERT_NE(screen, nullptr);
  const bool loaded = test::waitUntil([screen] { return screen->table()->table()->loadedRowCount() >= 11; },
                                      std::chrono::seconds(15));
  if (!loaded) test::saveWindowShot(window, QStringLiteral("ws_journal_failed.png"));
  ASSERT_TRUE(loaded) << screen->table()->table()->loadedRowCount() << " "
                      << backend.callCount("/zenmor.WsStocksService/ListJournalFull");
  test::processEventsFor(std::chrono::milliseconds(800));

  // Newest first: the last inventory, the storno entry and the entry it cancelled, the other inventory,
  // the transfer, then the receipts.
  QStringList statuses, products;
  for (const auto& row : screen->table()->table()->gridRows()) {
    statuses << row.value(u"status").toString();
    products << row.value(u"product_name").toString();
  }
  EXPECT_EQ(statuses.mid(0, 5), QStringList({"inventory", "storno", "cancelled", "inventory", "active"}));
  EXPECT_EQ(products.mid(0, 2), QStringList({"Шайба 6 мм", "Шайба 6 мм"}));
  EXPECT_EQ(screen->table()->table()->gridRows()[4].value(u"documents").toString().isEmpty(), false);
  EXPECT_TRUE(screen->table()->counterText().endsWith(QStringLiteral(" / 12")))
      << screen->table()->counterText().toStdString();
  EXPECT_TRUE(screen->table()->isVisible());

  test::saveWindowShot(window, QStringLiteral("ws_journal.png"));
}

}  // namespace
