/*
 * Checks how dialogs and fields behave around an on-screen keyboard. Two table tests cover plain
 * functions: the safe sizes and insets worked out from window and context metrics, and the scroll
 * offset that keeps the bottom edge in place when the viewport changes. The widget tests then use
 * shown windows to check sending by Enter, scrolling the focused field into view, and dropping the
 * focus after a tap. The tap test builds its mouse events by hand, since the exact travel between
 * press and release decides the outcome.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "helpers/widgets/kit/modal_ime_geometry.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"
#include "support/ui_test_support.h"

namespace {

// The padding at the bottom is what the keyboard leaves uncovered of the safe area, never below 0:
// with 30 px of safe area, a keyboard of 24 would leave 6 and one of 200 leaves 0. viewPadding
// keeps the full 30 in both cases.
ViewMetrics metrics(double w, double h, double keyboard = 0, QMarginsF padding = {}) {
  ViewMetrics m;
  m.size = QSizeF(w, h);
  m.viewInsets = QMarginsF(0, 0, 0, keyboard);
  m.viewPadding = padding;
  m.padding =
      QMarginsF(padding.left(), padding.top(), padding.right(), std::max(0.0, padding.bottom() - keyboard));
  return m;
}

TEST(ModalImeGeometryTest, PhoneKeyboardAndSafeSizeRules) {
  struct Case {
    const char* name;
    ViewMetrics window;
    ViewMetrics context;
    bool portrait, keyboardOpen;
    QSizeF safe, floatingSafe;
    QMarginsF floatingInsets;
  };
  const QMarginsF notch(0, 40, 0, 30);
  // The first metrics in a row are the window's, the second those of the context the dialog is
  // built in. A keyboard counts as open only above 24 px, and only in a portrait phone. Worked
  // rows: the larger window has a safe height of 900 - 40 - 30 - 200 = 630, while its floating
  // height drops just the keyboard, 900 - 200 = 700. The floating bottom inset starts from 12 and
  // adds the keyboard (12 + 200 = 212) or the safe gap (12 + 30 = 42).
  const Case cases[] = {
      {"keyboard of exactly 24 in a portrait phone",
       metrics(400, 800, 24),
       metrics(400, 800),
       true,
       false,
       {400, 800},
       {400, 776},
       {16, 12, 16, 36}},
      {"keyboard of 24.5",
       metrics(400, 800, 24.5),
       metrics(400, 800),
       true,
       true,
       {400, 800},
       {400, 775.5},
       {16, 12, 16, 36.5}},
      {"landscape 900 x 500 is a phone but not portrait",
       metrics(900, 500, 100),
       metrics(900, 500),
       false,
       false,
       {900, 500},
       {900, 400},
       {16, 12, 16, 112}},
      {"a phone ignores the bottom safe area and the keyboard",
       metrics(400, 800, 300, notch),
       metrics(400, 800, 300),
       true,
       true,
       {400, 760},
       {400, 500},
       {16, 12, 16, 42}},
      {"a larger window subtracts both",
       metrics(1200, 900, 200, notch),
       metrics(1200, 900),
       false,
       false,
       {1200, 630},
       {1200, 700},
       {16, 12, 16, 212}},
      {"a context already shortened by the system bar leaves no gap",
       metrics(1200, 900, 0, notch),
       metrics(1200, 830),
       false,
       false,
       {1200, 830},
       {1200, 830},
       {16, 12, 16, 12}},
      {"a full-height context gets the bottom safe gap",
       metrics(1200, 900, 0, notch),
       metrics(1200, 900),
       false,
       false,
       {1200, 830},
       {1200, 900},
       {16, 12, 16, 42}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ModalMetrics m{c.window, c.context};
    EXPECT_EQ(modalPhonePortrait(m), c.portrait);
    EXPECT_EQ(modalPhoneKeyboardOpen(m), c.keyboardOpen);
    EXPECT_EQ(modalSafeSize(m), c.safe);
    EXPECT_EQ(modalFloatingSafeSize(m), c.floatingSafe);
    EXPECT_EQ(modalFloatingInsetPadding(m), c.floatingInsets);
  }
  // The gap is the safe area minus what the first size already lacks against the second: 40 px
  // missing covers the 30 completely, 20 px missing leaves 10.
  EXPECT_EQ(modalFloatingBottomGap({1200, 860}, {1200, 900}, 30, 0), 0);
  EXPECT_EQ(modalFloatingBottomGap({1200, 880}, {1200, 900}, 30, 0), 10);
}

TEST(ModalKeyboardScrollTest, ReanchoringKeepsTheBottomInPlace) {
  struct Case {
    const char* name;
    double oldOffset, oldViewport, viewport, maxExtent;
    std::optional<double> offset;
  };
  // The new offset is oldOffset + oldViewport - viewport, held between 0 and maxExtent. Opening
  // the keyboard gives 100 + 400 - 100 = 400. The last two rows hit the limits: 900 + 300 = 1200
  // becomes 1000, and 50 - 300 = -250 becomes 0.
  const Case cases[] = {
      {"a change of 0.5 px is ignored", 100, 400, 399.5, 1000, std::nullopt},
      {"0.6 px re-anchors", 100, 400, 399.4, 1000, 100.6},
      {"the keyboard opens", 100, 400, 100, 1000, 400},
      {"the keyboard closes", 400, 100, 400, 1000, 100},
      {"never past the end", 900, 400, 100, 1000, 1000},
      {"never before the start", 50, 100, 400, 1000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto offset = anchoredScrollOffset(c.oldOffset, c.oldViewport, c.viewport, c.maxExtent);
    // Has to be an ASSERT: the comparison below dereferences both optionals, so the test must stop
    // if just one of them holds a value.
    ASSERT_EQ(offset.has_value(), c.offset.has_value());
    if (offset) {
      EXPECT_NEAR(*offset, *c.offset, 1e-9);
    }
  }
}

class KeyboardWidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
};

TEST_F(KeyboardWidgetsTest, ShiftEnterFieldSendsOnEnterAndBreaksTheLineOnShiftEnter) {
  QWidget window;
  auto* field = new ShiftEnterTextField({.minLines = 4, .maxLines = 8, .hint = QStringLiteral("Comment")});
  (new QVBoxLayout(&window))->addWidget(field);
  test::showWindow(&window, QSize(300, 300));
  int sends = 0;
  field->setOnSubmit([&] { ++sends; });
  field->setFocus();
  QTest::keyClicks(field, "one");
  QTest::keyClick(field, Qt::Key_Return, Qt::ShiftModifier);
  QTest::keyClicks(field, "two");
  EXPECT_EQ(field->toPlainText(), "one\ntwo");
  EXPECT_EQ(sends, 0);
  QTest::keyClick(field, Qt::Key_Return);
  QTest::keyClick(field, Qt::Key_Enter, Qt::KeypadModifier);
  // Control+Enter sends here, whereas FormSubmitScope ignores it; in this field Shift is what
  // turns Enter into a line break.
  QTest::keyClick(field, Qt::Key_Return, Qt::ControlModifier);
  EXPECT_EQ(sends, 3);
  EXPECT_EQ(field->toPlainText(), "one\ntwo") << "sending inserts no line break";
  EXPECT_GE(field->height(), 4 * field->fontMetrics().lineSpacing());
}

TEST_F(KeyboardWidgetsTest, FocusedFieldScrollsToTheTopOfItsArea) {
  QWidget window;
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  auto* spacer = new QWidget;
  spacer->setFixedHeight(600);
  auto* field = new QLineEdit;
  auto* tail = new QWidget;
  // The space below the field matters as much as the space above: without it the scroll range
  // would end before the field could reach the top.
  tail->setFixedHeight(600);
  layout->addWidget(spacer);
  layout->addWidget(field);
  layout->addWidget(tail);
  auto* area = new PortraitImeFillScroll(column);
  (new QVBoxLayout(&window))->addWidget(area);
  test::showWindow(&window, QSize(300, 300));

  ensureFocusedImeFieldVisible();
  EXPECT_EQ(area->verticalScrollBar()->value(), 0) << "nothing has the focus";
  field->setFocus();
  ensureFocusedImeFieldVisible();
  // The offset equals the field's y in the column, which means that the field's top edge is at the
  // top of the viewport.
  EXPECT_EQ(area->verticalScrollBar()->value(), field->mapTo(column, QPoint(0, 0)).y());

  // The viewport loses 100 px of height: what was at its bottom stays there.
  const int before = area->verticalScrollBar()->value();
  window.resize(300, 200);
  QCoreApplication::processEvents();
  QCoreApplication::processEvents();
  // The bottom edge is offset plus viewport height, so losing 100 px of height must add 100 to the
  // offset to keep the same content there.
  EXPECT_EQ(area->verticalScrollBar()->value(), before + 100);
}

// Sends a press, a move and a release to a widget. Qt delivers whole-pixel positions for such events,
// so the slop is probed at 18 px, 19 px and the diagonal 13 by 13 (18.38 px).
void tap(QWidget* widget, QPointF down, QPointF up) {
  // Both points are given in the widget's own coordinates; the global ones are derived from one
  // origin, so the travel is the same in either system.
  const QPointF origin = widget->mapToGlobal(QPoint(0, 0));
  const QPointF globalDown = origin + down;
  const QPointF globalUp = origin + up;
  QMouseEvent press(QEvent::MouseButtonPress, down, globalDown, Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  QApplication::sendEvent(widget, &press);
  // A move names no button as its cause but reports the left one as held; the release does the
  // reverse. This matches what Qt sends for a real drag.
  QMouseEvent move(QEvent::MouseMove, up, globalUp, Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &move);
  QMouseEvent release(QEvent::MouseButtonRelease, up, globalUp, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
  QApplication::sendEvent(widget, &release);
}

TEST_F(KeyboardWidgetsTest, ATapOnAnEmptySpotTakesTheFocusFromTheField) {
  QWidget window;
  auto* content = new QWidget;
  auto* layout = new QVBoxLayout(content);
  auto* field = new QLineEdit;
  auto* other = new QLineEdit;
  auto* text = new QLabel(QStringLiteral("Static text"));
  // Tall enough that the press at (100, 100) falls inside the label.
  text->setMinimumHeight(200);
  layout->addWidget(field);
  layout->addWidget(other);
  layout->addWidget(text);
  auto* scope = new PortraitImeScope(content);
  (new QVBoxLayout(&window))->addWidget(scope);
  test::showWindow(&window, QSize(300, 320));

  struct Case {
    const char* name;
    QWidget* target;
    QPointF down, up;
    bool keepsFocus;
  };
  const QPointF mid(100, 100);
  // The limit lies between 18 and 18.38 px, and the last row shows that the straight distance
  // counts: 13 px along each axis would pass if the axes were judged separately.
  const Case cases[] = {
      {"on the field itself", field, {10, 5}, {10, 5}, true},
      {"on static text", text, mid, mid, false},
      {"travelled 18 px: still a tap", text, mid, mid + QPointF(18, 0), false},
      {"travelled 19 px: a drag", text, mid, mid + QPointF(19, 0), true},
      {"travelled 13 by 13 px (18.4): a drag", text, mid, mid + QPointF(13, 13), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // An earlier row may have taken the focus away, so it is set again for each one. The ASSERT
    // stops the test if the window cannot hold the focus, as the results would then mean nothing.
    field->setFocus();
    ASSERT_TRUE(field->hasFocus());
    tap(c.target, c.down, c.up);
    EXPECT_EQ(field->hasFocus(), c.keepsFocus);
  }
  field->setFocus();
  QWheelEvent wheel(QPointF(100, 100), text->mapToGlobal(QPointF(100, 100)), QPoint(), QPoint(0, -120),
                    Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
  QMouseEvent press(QEvent::MouseButtonPress, mid, text->mapToGlobal(mid), Qt::LeftButton, Qt::LeftButton,
                    Qt::NoModifier);
  // Press and release at the same spot would be a tap and take the focus, as the static text row
  // shows. The wheel event sent between them is what makes this a scroll.
  QApplication::sendEvent(text, &press);
  QApplication::sendEvent(text, &wheel);
  QMouseEvent release(QEvent::MouseButtonRelease, mid, text->mapToGlobal(mid), Qt::LeftButton, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(text, &release);
  EXPECT_TRUE(field->hasFocus()) << "a scroll gesture never takes the focus";
}

}  // namespace
