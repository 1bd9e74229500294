// The expanding add button: what an entry press does with the menu open or closed, the submitting
// state, and an entry pressed while the menu was closing when the user opens it again.

#include <QTest>

#include <gtest/gtest.h>

#include "helpers/widgets/kit/fab_menu.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

class FabMenuTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetAppearance();
    QList<FabMenuEntry> entries;
    for (int i = 0; i < 2; ++i)
      entries.append({QStringLiteral("entry%1").arg(i), QStringLiteral("cancel"), QByteArray(), 0.0, 1.0, 1,
                      [this, i] { pressed.append(i); }});
    menu = std::make_unique<FabMenu>(entries);
    test::showWindow(menu.get(), menu->sizeHint());
  }
  bool settled(double value) {
    return test::waitUntil([&] { return menu->value() == value; });
  }

  std::unique_ptr<FabMenu> menu;
  QList<int> pressed;
};

TEST_F(FabMenuTest, AnEntryOfTheOpenMenuRunsOnceTheMenuHasClosed) {
  // Closed: at once.
  menu->pressEntry(1);
  EXPECT_EQ(pressed, QList<int>{1});

  test::click(menu->mainButton());
  ASSERT_TRUE(settled(1.0));
  EXPECT_TRUE(menu->isOpen());
  EXPECT_NEAR(menu->mainButton()->turn(), FabMenu::kTurn, 1e-9);
  QTest::mouseClick(menu.get(), Qt::LeftButton, Qt::NoModifier, menu->entryRect(0).center());
  EXPECT_FALSE(menu->isOpen());
  EXPECT_EQ(pressed, QList<int>{1}) << "not before the menu has closed";
  ASSERT_TRUE(settled(0.0));
  EXPECT_EQ(pressed, (QList<int>{1, 0}));

  // While submitting, neither the main button nor the entries do anything.
  menu->setSubmitting(true);
  EXPECT_FALSE(menu->mainButton()->isEnabled());
  menu->pressEntry(0);
  EXPECT_EQ(pressed, (QList<int>{1, 0}));
}

TEST_F(FabMenuTest, OpeningAgainWhileClosingDropsTheEntryPressedMeanwhile) {
  test::click(menu->mainButton());
  ASSERT_TRUE(settled(1.0));
  menu->pressEntry(0);
  menu->toggle();  // open again before the closing animation ended
  ASSERT_TRUE(settled(1.0));
  menu->toggle();
  ASSERT_TRUE(settled(0.0));
  test::processEventsFor(50ms);
  EXPECT_TRUE(pressed.isEmpty());
}

}  // namespace
