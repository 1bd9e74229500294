// The inbox count mark: its label, its pulse and rings, when it ripples, and where the mark is drawn.
#include <QApplication>
#include <QLabel>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include <gtest/gtest.h>

#include "core/observable_int.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

void turn() {
  QApplication::processEvents();
  QApplication::processEvents();
}

}  // namespace

TEST(InboxCountBadgeTest, LabelsPulseAndRings) {
  struct Label {
    int count;
    const char* text;
  } labels[] = {{0, ""}, {-3, ""}, {1, "1"}, {99, "99"}, {100, "99+"}, {250, "99+"}};
  for (const Label& c : labels)
    EXPECT_EQ(inboxCountBadgeLabel(c.count), QString::fromLatin1(c.text)) << c.count;

  // 1.28 times the size at 308 ms of 1100, back to 1 at the end, never below 1.
  EXPECT_DOUBLE_EQ(inboxBadgePulse(0), 1);
  EXPECT_NEAR(inboxBadgePulse(308.0 / 1100), 1.28, 1e-6);
  EXPECT_DOUBLE_EQ(inboxBadgePulse(1), 1);
  EXPECT_DOUBLE_EQ(inboxBadgePulse(-0.5), 1);
  for (double t = 0.01; t < 1; t += 0.01) {
    EXPECT_GE(inboxBadgePulse(t), 1) << t;
    EXPECT_LE(inboxBadgePulse(t), 1.28 + 1e-9) << t;
  }
  EXPECT_LT(inboxBadgePulse(0.1), inboxBadgePulse(0.2)) << "rising";
  EXPECT_GT(inboxBadgePulse(0.5), inboxBadgePulse(0.9)) << "falling";

  // The rings start one after another, from the mark's edge (8) outwards, fading; the third ends
  // just after the animation (which then rests at 0).
  struct Rings {
    double progress;
    int count;
  } rings[] = {{0, 0}, {0.1, 1}, {0.2, 2}, {0.4, 3}, {0.8, 2}, {0.95, 1}, {1, 1}};
  for (const Rings& c : rings) EXPECT_EQ(inboxRippleRings(c.progress).size(), c.count) << c.progress;
  const InboxRippleRing first = inboxRippleRings(0.36).first();
  EXPECT_NEAR(first.radius, 8 + 14 * 0.5, 1e-9);
  EXPECT_NEAR(first.lineWidth, 2.2 * (1 - 0.55 * 0.5), 1e-9);
  EXPECT_NEAR(first.opacity, 0.55 * 0.5, 1e-9);
}

TEST(InboxCountBadgeTest, OnlyAGrowingCountRipplesAndAGrowthRestartsIt) {
  ObservableInt count(7);
  InboxCountBadgeHost host(&count);
  turn();
  EXPECT_EQ(host.count(), 7);
  EXPECT_EQ(host.rippleStarts(), 0) << "the first value never ripples";
  EXPECT_FALSE(host.isRippling());

  count.set(3);
  turn();
  EXPECT_EQ(host.rippleStarts(), 0);
  count.set(4);
  EXPECT_EQ(host.badge()->label(), u"4"_qs);
  EXPECT_EQ(host.rippleStarts(), 0) << "the ripple starts after the current frame";
  turn();
  EXPECT_EQ(host.rippleStarts(), 1);
  EXPECT_TRUE(host.isRippling());
  EXPECT_EQ(host.ripple()->duration(), 1100);

  // A fall, or no change, repaints without a ripple.
  test::processEventsFor(std::chrono::milliseconds(150));
  count.set(2);
  count.set(2);
  turn();
  EXPECT_EQ(host.rippleStarts(), 1);

  // Growth during the ripple starts it again from the beginning.
  const int before = host.ripple()->currentTime();
  ASSERT_GT(before, 0);
  count.set(5);
  turn();
  EXPECT_EQ(host.rippleStarts(), 2);
  EXPECT_LT(host.ripple()->currentTime(), before);

  // Another source is taken as it is.
  ObservableInt other(40);
  host.setCountSource(&other);
  turn();
  EXPECT_EQ(host.badge()->label(), u"40"_qs);
  EXPECT_EQ(host.rippleStarts(), 2);
  count.set(90);
  turn();
  EXPECT_EQ(host.badge()->label(), u"40"_qs) << "the old source is no longer followed";
}

TEST(InboxCountBadgeTest, TheMarkOverflowsItsBoxWithoutBeingClipped) {
  ObservableInt count(3);
  QWidget window;
  auto* column = new QVBoxLayout(&window);
  column->setContentsMargins(40, 40, 40, 40);
  auto* icon = new QLabel;
  icon->setFixedSize(20, 20);
  auto* bell = new InboxCountBadgeHost(&count, icon, true, false);
  auto* compact = new InboxCountBadgeHost(&count, nullptr, false, true);
  column->addWidget(bell);
  column->addWidget(compact);
  test::showWindow(&window, QSize(200, 200));
  turn();

  // Over the icon: the layout size is the icon's; the 36 x 36 mark reaches 14 above and 14 beyond it,
  // on a layer of the window, where the badge's box does not clip it.
  EXPECT_EQ(bell->badge()->size(), QSize(20, 20));
  QWidget* mark = bell->badge()->markLayer();
  ASSERT_TRUE(mark);
  EXPECT_EQ(mark->parentWidget(), &window);
  EXPECT_TRUE(bell->badge()->markShown());
  const QRect iconRect(icon->mapTo(&window, QPoint(0, 0)), icon->size());
  EXPECT_EQ(mark->geometry(),
            QRect(QPoint(iconRect.right() + 1 + 14 - 36, iconRect.top() - 14), QSize(36, 36)));

  // Compact: 16 x 16 of layout, the mark centred on it.
  EXPECT_EQ(compact->badge()->size(), QSize(16, 16));
  const QRect box(compact->badge()->mapTo(&window, QPoint(0, 0)), QSize(16, 16));
  EXPECT_EQ(compact->badge()->markLayer()->geometry().center(), box.center());

  // No count: no mark, the icon alone.
  count.set(0);
  turn();
  EXPECT_FALSE(bell->badge()->markShown());
  EXPECT_EQ(bell->badge()->size(), QSize(20, 20));
  EXPECT_EQ(compact->badge()->size(), QSize(0, 0));
  // Hidden with its page, the mark goes too.
  count.set(12);
  turn();
  EXPECT_TRUE(bell->badge()->markShown());
  bell->hide();
  turn();
  EXPECT_FALSE(bell->badge()->markShown());
}

TEST(InboxCountBadgeTest, TheUnreadPillFollowsItsCount) {
  ObservableInt count(0);
  QWidget window;
  auto* pill = new InboxUnreadPill(&count, &window);
  test::showWindow(&window, QSize(100, 60));
  struct Case {
    int count;
    bool shown;
    int width;
    const char* text;
  } cases[] = {{0, false, 22, ""}, {7, true, 22, "7"}, {42, true, 28, "42"}, {100, true, 32, "99+"}};
  for (const Case& c : cases) {
    count.set(c.count);
    EXPECT_EQ(pill->isVisible(), c.shown) << c.count;
    EXPECT_EQ(pill->label(), QString::fromLatin1(c.text)) << c.count;
    if (c.shown) {
      EXPECT_EQ(pill->size(), QSize(c.width, 22)) << c.count;
    }
  }
}
