/*
 * Checks where a form dialog places its card, how large the card is, and how it is dragged,
 * scrolled and closed. The first test feeds window sizes straight into FormModalGeometry::compute
 * and needs no widgets. The others go through the fixture: open() shows a window, puts a
 * FormModalTemplate into an AppModalDialog and starts the modal task, then the test acts on the
 * frame. finish() waits for the result of a closed dialog, while TearDown closes one that is still
 * open.
 */
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

// Window and context share the same metrics here, so neither a system bar nor a keyboard makes
// them differ and the size alone decides the geometry.
ModalMetrics windowOf(double w, double h) {
  ViewMetrics m;
  m.size = QSizeF(w, h);
  return {m, m};
}

// An empty width means that no width is preferred; the card then starts from minWidth, as the 320
// in the first row shows.
FormModalOptions frame(double maxWidth, double minWidth, double minHeight, std::optional<double> width = {}) {
  FormModalOptions o;
  o.title = QStringLiteral("Title");
  o.maxWidth = maxWidth;
  o.minWidth = minWidth;
  o.minHeight = minHeight;
  o.width = width;
  return o;
}

TEST(FormModalGeometryTest, WindowSizesDecideModeMarginsAndCardSize) {
  struct Case {
    const char* name;
    QSizeF window;
    FormModalOptions options;
    bool floating;
    // The rows are filled by position, so this order gives the numbers their meaning: 16, 16, 320,
    // 0, 810, 0 in the first row are margin, spacing, card width, minimum width, maximum height
    // and minimum height.
    double margin, spacing, cardWidth, minCardWidth, maxCardHeight, minCardHeight;
    QMarginsF insets;
  };
  // The maximum height is nine tenths of the window: 900 gives 810, 250 gives 225. The width is
  // the preferred one, or minWidth, held below maxWidth (720 becomes 600) and below the room
  // between the margins (340 - 2 * 16 = 308). Floating rows have both minimums at 0, so the card
  // may shrink to its content. Being floating and having the small margin are separate decisions:
  // 800 x 500 floats, yet keeps margin 28.
  const Case cases[] = {
      {"767 wide: floating, margin 16",
       {767, 900},
       frame(380, 320, 260),
       true,
       16,
       16,
       320,
       0,
       810,
       0,
       {16, 12, 16, 12}},
      {"768 x 800: centred, margin 28",
       {768, 800},
       frame(380, 320, 260),
       false,
       28,
       24,
       320,
       320,
       720,
       260,
       {}},
      {"800 x 500: phone-shaped, floating with margin 28 and inset 24",
       {800, 500},
       frame(380, 320, 260),
       true,
       28,
       24,
       320,
       0,
       450,
       0,
       {28, 24, 28, 24}},
      {"narrower than minWidth plus margins",
       {340, 900},
       frame(380, 320, 260),
       true,
       16,
       16,
       308,
       0,
       810,
       0,
       {16, 12, 16, 12}},
      {"width above maxWidth", {1280, 900}, frame(600, 440, 460, 720), false, 28, 24, 600, 440, 810, 460, {}},
      {"minWidth above maxWidth", {1280, 900}, frame(380, 500, 0), false, 28, 24, 380, 380, 810, 0, {}},
      {"preferred width", {1280, 900}, frame(760, 640, 0, 720), false, 28, 24, 720, 640, 810, 0, {}},
      {"minHeight above the window's room",
       {1024, 250},
       frame(380, 320, 260),
       true,
       28,
       24,
       320,
       0,
       225,
       0,
       {28, 24, 28, 24}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const FormModalGeometry g =
        FormModalGeometry::compute(windowOf(c.window.width(), c.window.height()), c.options);
    EXPECT_EQ(g.floating, c.floating);
    EXPECT_EQ(g.margin, c.margin);
    EXPECT_EQ(g.spacing, c.spacing);
    EXPECT_DOUBLE_EQ(g.cardWidth, c.cardWidth);
    EXPECT_DOUBLE_EQ(g.minCardWidth, c.minCardWidth);
    EXPECT_DOUBLE_EQ(g.maxCardHeight, c.maxCardHeight);
    EXPECT_DOUBLE_EQ(g.minCardHeight, c.minCardHeight);
    // Centred rows leave the insets empty in the table, and their value is not checked.
    if (c.floating) {
      EXPECT_EQ(g.floatingInsets, c.insets);
    }
  }
}

// A window with a form dialog open over it.
class FormModalTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
  // The dialog must be rejected before the task is run: runTask waits for the task to end, and
  // that needs a closed dialog. Tests that called finish() have emptied the task, so it is not run
  // twice.
  void TearDown() override {
    if (dialog) dialog->reject();
    if (task) test::runTask(std::move(*task));
  }

  // Returns the frame, which belongs to the dialog. May be called again in one test once finish()
  // has emptied the task.
  FormModalTemplate* open(QSize windowSize, QWidget* body, FormModalOptions options) {
    test::showWindow(&window, windowSize);
    dialog = new AppModalDialog(&window);
    auto* frame = new FormModalTemplate(body, options);
    dialog->setContent(frame);
    // A QCoro task starts running when it is created, so the dialog is already being shown while
    // the test goes on; the task is kept to fetch the result later.
    task.emplace(runModalDialog(dialog));
    // ADD_FAILURE instead of an ASSERT, because ASSERT macros return without a value and this
    // function has to return the frame.
    if (!QTest::qWaitForWindowExposed(dialog)) ADD_FAILURE() << "dialog not shown";
    QCoreApplication::processEvents();
    return frame;
  }

  // Needs a task from open() and a dialog that is closing, or runTask would have nothing to wait
  // for. Moving from an optional leaves it engaged, hence the reset: otherwise TearDown would run
  // the emptied task.
  std::any finish() {
    auto result = test::runTask(std::move(*task));
    task.reset();
    return result;
  }

  static QWidget* block(int height) {
    auto* w = new QWidget;
    w->setFixedHeight(height);
    return w;
  }

  QWidget window;
  // Turns null when the dialog is deleted, so it can be tested after a close without touching
  // freed memory.
  QPointer<AppModalDialog> dialog;
  std::optional<QCoro::Task<std::any>> task;
};

TEST_F(FormModalTest, DialogLiesOverTheWholeWindowAndCentresTheCard) {
  // The :: is needed: the local variable frame is already in scope in its own initialiser and
  // hides the function of that name.
  FormModalTemplate* frame = open({1024, 768}, block(100), ::frame(380, 320, 260));
  EXPECT_EQ(dialog->geometry(), window.geometry());
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  const QRect card = frame->card()->geometry();
  EXPECT_EQ(card.width(), 320);
  EXPECT_EQ(card.height(), 260) << "short content: the card is minHeight tall";
  EXPECT_EQ(card.center(), QRect(0, 0, 1024, 768).center());
}

TEST_F(FormModalTest, TallContentStopsTheCardAtNineTenthsAndScrolls) {
  FormModalTemplate* frame = open({1024, 600}, block(2000), ::frame(380, 320, 260));
  // 540 is nine tenths of the 600 px window.
  EXPECT_EQ(frame->card()->height(), 540);
  QCoreApplication::processEvents();
  // The body is 2000 px tall and the card shows at most 540 of it, so at least 1460 px remain to
  // scroll.
  EXPECT_GT(frame->bodyScroll()->verticalScrollBar()->maximum(), 1000);
}

TEST_F(FormModalTest, WithoutTitleTheCloseIconStandsAloneAndTheBodyHasNoTopSpacing) {
  FormModalOptions options = ::frame(380, 320, 0);
  options.title.reset();
  auto* action = new MyText(QStringLiteral("Action"));
  options.headerAction = action;
  FormModalTemplate* frame = open({1024, 768}, block(100), options);
  EXPECT_FALSE(action->isVisible());
  EXPECT_EQ(frame->titleLabel(), nullptr);
  const QRect icon(frame->closeIcon()->mapTo(frame->card(), QPoint(0, 0)), frame->closeIcon()->size());
  // QRect::right() is the last pixel inside, left + width - 1. In a card 320 wide the icon ends at
  // pixel 307, which leaves a gap of 12.
  EXPECT_EQ(icon.right(), frame->card()->width() - 1 - 12);
  EXPECT_EQ(icon.top(), 12);
  EXPECT_EQ(frame->body()->layout()->contentsMargins().top(), 0);
  EXPECT_EQ(frame->body()->layout()->contentsMargins().left(), 24);
}

TEST_F(FormModalTest, TitleBarShowsTitleActionAndCloseIcon) {
  FormModalOptions options = ::frame(380, 320, 0);
  options.title = QStringLiteral("Edit organisation");
  auto* action = new MyText(QStringLiteral("Action"));
  options.headerAction = action;
  FormModalTemplate* frame = open({1024, 768}, block(100), options);
  EXPECT_TRUE(action->isVisible());
  ASSERT_NE(frame->titleLabel(), nullptr);
  EXPECT_EQ(frame->titleLabel()->font().pixelSize(), 20);
  EXPECT_EQ(frame->titleLabel()->font().weight(), QFont::DemiBold);
  EXPECT_EQ(frame->header()->cursor().shape(), Qt::SizeAllCursor);
  EXPECT_EQ(frame->body()->layout()->contentsMargins().top(), 12);
  // Maps the point just past the action's last pixel, so the difference to the icon's left edge is
  // the gap itself, without a correction by 1.
  const int actionRight = action->mapTo(frame->header(), QPoint(action->width(), 0)).x();
  EXPECT_EQ(frame->closeIcon()->mapTo(frame->header(), QPoint(0, 0)).x() - actionRight, 8);
}

TEST_F(FormModalTest, DraggingStopsAtTheWindowEdgeAndShrinkingPullsTheCardBack) {
  FormModalTemplate* frame = open({1024, 768}, block(100), ::frame(380, 320, 260));
  QWidget* header = frame->header();
  const QPoint start = header->rect().center();
  QTest::mousePress(header, Qt::LeftButton, Qt::NoModifier, start);
  // The 2000 px overshoot goes far past the window in both directions, so the resting place is set
  // by the limit and not by the mouse.
  QTest::mouseMove(header, start + QPoint(2000, 2000));
  QTest::mouseRelease(header, Qt::LeftButton, Qt::NoModifier, start + QPoint(2000, 2000));
  EXPECT_EQ(frame->card()->geometry().right(), 1023);
  EXPECT_EQ(frame->card()->geometry().bottom(), 767);
  // The offset counts from the centred position, so its limit is half the free room: 352 across
  // and 254 down.
  EXPECT_EQ(frame->dragOffset(), QPointF((1024 - 320) / 2.0, (768 - 260) / 2.0));

  // The free room shrinks to (900 - 320) / 2 = 290 and (700 - 260) / 2 = 220, less than the offset
  // held so far, so the card has to move back to stay inside.
  window.resize(900, 700);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  EXPECT_EQ(frame->card()->geometry().right(), 899);
  EXPECT_EQ(frame->card()->geometry().bottom(), 699);
}

TEST_F(FormModalTest, NarrowWindowsFloatTheCardAndIgnoreDrags) {
  FormModalTemplate* frame = open({767, 900}, block(100), ::frame(380, 320, 260));
  EXPECT_TRUE(frame->currentGeometry().floating);
  const QRect before = frame->card()->geometry();
  // Calls dragBy directly, so the refusal is shown to lie in the frame and not just in the
  // header's mouse handling.
  frame->dragBy(QPointF(100, 100));
  EXPECT_EQ(frame->card()->geometry(), before);
  EXPECT_EQ(before.width(), 320);
  EXPECT_LT(before.height(), 260) << "a floating card takes its content's height";
}

TEST_F(FormModalTest, TheCloseIconAndAClickOutsideCloseWithoutAResult) {
  FormModalTemplate* frame = open({1024, 768}, block(100), ::frame(380, 320, 260));
  test::click(frame->closeIcon());
  EXPECT_FALSE(finish().has_value());

  frame = open({1024, 768}, block(100), ::frame(380, 320, 260));
  // A point 5 px inside the card's lower left corner, away from the header and the close icon.
  test::click(frame->card(), QPoint(5, frame->card()->height() - 5));
  EXPECT_TRUE(dialog && dialog->isVisible()) << "a click on the card stays on the card";
  // The centred card starts at x = 352 in this window, so (5, 5) lies well outside it. The result
  // is an empty std::any, the same as for the close icon.
  test::click(frame, QPoint(5, 5));
  EXPECT_FALSE(finish().has_value());
}

}  // namespace
