/*
 * Checks how form buttons and the scope around a form answer Enter, clicks and the busy state. The
 * key tests put a FormSubmitScope around a field or a button in a shown window, and press() sends
 * keys to whichever widget has the focus, so the outcome depends on where the focus lies. The
 * button tests show the widgets, switch setLoading and read back spinner, label, size and style.
 * Handlers count into locals captured by reference, and the counts run on through a test, so later
 * expectations build on earlier steps.
 */
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include "helpers/theme/app_theme.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/ui_test_support.h"

namespace {

class FormButtonsTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
};

// Sends a key press to the focused widget of a window, as the keyboard would (it travels up to the
// parents that do not take it).
void press(QWidget* window, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
           bool autoRepeat = false) {
  // With nothing focused the window itself gets the key, so the target is not null.
  QWidget* target = window->focusWidget() ? window->focusWidget() : window;
  QKeyEvent event(QEvent::KeyPress, key, modifiers, QString(), autoRepeat);
  // sendEvent delivers before it returns and does not take ownership, so the event can live on the
  // stack and the caller can check its counters right away.
  QApplication::sendEvent(target, &event);
}

TEST_F(FormButtonsTest, EnterSubmitsUnlessAModifierIsHeld) {
  QWidget window;
  int submits = 0;
  auto* field = new QLineEdit;
  auto* scope = new FormSubmitScope(field, [&] { ++submits; });
  (new QVBoxLayout(&window))->addWidget(scope);
  test::showWindow(&window, QSize(300, 100));
  // The key goes to the field inside the scope, not to the scope itself, so a submit shows that
  // Enter typed in a descendant is noticed.
  field->setFocus();

  struct Case {
    const char* name;
    int key;
    Qt::KeyboardModifiers modifiers;
    bool autoRepeat;
    // A running total, not a count per row: the rows share one counter, so the first three raise
    // it to 3 and the rest must leave it there. Moving or adding a row changes the numbers after
    // it.
    int submitsAfter;
  };
  // KeypadModifier only tells which Enter key was used, so it must not block the submit as Shift,
  // Control, Alt and Meta do.
  const Case cases[] = {
      {"Enter", Qt::Key_Return, Qt::NoModifier, false, 1},
      {"numpad Enter", Qt::Key_Enter, Qt::KeypadModifier, false, 2},
      {"held Enter repeats", Qt::Key_Return, Qt::NoModifier, true, 3},
      {"Shift+Enter", Qt::Key_Return, Qt::ShiftModifier, false, 3},
      {"Control+Enter", Qt::Key_Return, Qt::ControlModifier, false, 3},
      {"Alt+Enter", Qt::Key_Return, Qt::AltModifier, false, 3},
      {"Meta+Enter", Qt::Key_Return, Qt::MetaModifier, false, 3},
      {"Space", Qt::Key_Space, Qt::NoModifier, false, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    press(&window, c.key, c.modifiers, c.autoRepeat);
    EXPECT_EQ(submits, c.submitsAfter);
  }
}

TEST_F(FormButtonsTest, TheScopeTakesTheFocusWhenShownSoEnterSubmitsAtOnce) {
  QWidget window;
  int submits = 0;
  int presses = 0;
  auto* content = new QWidget;
  auto* button = new FormOutlinedButton(new MyText(QStringLiteral("OK")));
  button->setOnPressed([&] { ++presses; });
  (new QVBoxLayout(content))->addWidget(button);
  auto* scope = new FormSubmitScope(content, [&] { ++submits; });
  (new QVBoxLayout(&window))->addWidget(scope);
  test::showWindow(&window, QSize(300, 100));
  EXPECT_EQ(window.focusWidget(), scope);
  press(&window, Qt::Key_Return);
  EXPECT_EQ(submits, 1);
  EXPECT_EQ(presses, 0);

  // With the focus on the button, Enter raises presses from 0 to 1 while submits stays at 1: one
  // key must not trigger both actions.
  button->setFocus();
  press(&window, Qt::Key_Return);
  EXPECT_EQ(presses, 1) << "a focused button keeps its Enter";
  EXPECT_EQ(submits, 1);
}

TEST_F(FormButtonsTest, BusyPrimaryButtonSpinsShowsItsLabelAndIgnoresPresses) {
  QWidget window;
  int presses = 0;
  auto* label = new MyText(QStringLiteral("Save"));
  auto* button = new FormPrimaryButton(label);
  button->setOnPressed([&] { ++presses; });
  (new QVBoxLayout(&window))->addWidget(button);
  test::showWindow(&window, QSize(300, 100));
  // Twice the left margin stands for both sides, so the check relies on the left and right margins
  // being equal.
  EXPECT_EQ(button->width(), window.width() - 2 * window.layout()->contentsMargins().left())
      << "it stretches to the width its parent allows";
  EXPECT_FALSE(button->spinner()->isVisible());
  test::click(button);
  EXPECT_EQ(presses, 1);

  button->setLoading(true);
  EXPECT_FALSE(button->isEnabled());
  EXPECT_TRUE(button->spinner()->isVisible());
  EXPECT_TRUE(button->spinner()->isSpinning());
  EXPECT_TRUE(label->isVisible());
  EXPECT_EQ(button->spinner()->size(), QSize(14, 14));
  EXPECT_EQ(button->spinner()->strokeWidth(), 2);
  EXPECT_EQ(button->spinner()->color(), QColor(Qt::white));
  // The fourth number is the alpha: 100 of 255, so the disabled background is the colour at about
  // 39 % opacity.
  EXPECT_EQ(button->currentBackground(), QColor(0x1E, 0x88, 0xE5, 100));
  // The angle is read before qWait, which runs the event loop so that the animation can advance; a
  // plain sleep would leave it where it was.
  const qreal angle = button->spinner()->angle();
  QTest::qWait(80);
  EXPECT_NE(button->spinner()->angle(), angle) << "the arc turns";
  test::click(button);
  EXPECT_EQ(presses, 1);

  button->setLoading(false);
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(button->spinner()->isVisible());
  // The handler is not set again: it outlives the busy phase, and the click ignored during that
  // phase is not made up for, so the count goes from 1 to 2.
  test::click(button);
  EXPECT_EQ(presses, 2);
}

TEST_F(FormButtonsTest, SizesAndBusyLooksOfTheButtonKinds) {
  QWidget window;
  auto* layout = new QVBoxLayout(&window);
  FormPrimaryButtonOptions fixed;
  fixed.width = 260;
  fixed.height = 40;
  auto* primary = new FormPrimaryButton(new MyText(QStringLiteral("Create")), fixed);
  FormOutlinedButtonOptions compact;
  compact.width = 40;
  compact.height = 40;
  compact.borderWidth = 1.5;
  // QColor built from a single RGB number ignores alpha bits and is opaque, so it compares equal
  // to the spinner and border colours below.
  compact.color = QColor(0xDC3545);
  auto* iconLabel = new MyText(QStringLiteral("+"));
  auto* outlined = new FormOutlinedButton(iconLabel, compact);
  auto* textLabel = new MyText(QStringLiteral("Delete"));
  auto* text = new FormTextActionButton(textLabel, {formDestructiveColor()});
  // The casts give the list one element type; the three pointers have different classes and the
  // loop could not deduce a common one.
  for (FormButtonBase* b : {static_cast<FormButtonBase*>(primary), static_cast<FormButtonBase*>(outlined),
                            static_cast<FormButtonBase*>(text)}) {
    b->setOnPressed([] {});
    // AlignLeft keeps the column from stretching the buttons to its full width, so the sizes
    // checked below come from the options.
    layout->addWidget(b, 0, Qt::AlignLeft);
  }
  test::showWindow(&window, QSize(400, 300));
  EXPECT_EQ(primary->size(), QSize(260, 40));
  EXPECT_EQ(primary->buttonStyle().radius, 8);
  EXPECT_EQ(primary->buttonStyle().elevation, 1.5);
  EXPECT_EQ(primary->buttonStyle().disabledElevation, 1.5) << "with a height, 1.5 in every state";
  EXPECT_EQ(outlined->size(), QSize(40, 40));
  EXPECT_EQ(outlined->buttonStyle().border.width, 1.5);
  EXPECT_EQ(outlined->buttonStyle().border.color, QColor(0xDC3545));

  outlined->setLoading(true);
  EXPECT_TRUE(outlined->spinner()->isVisible());
  EXPECT_FALSE(iconLabel->isVisible()) << "a busy 40 px outlined button shows the spinner alone";
  EXPECT_EQ(outlined->spinner()->color(), QColor(0xDC3545));

  text->setLoading(true);
  EXPECT_TRUE(text->spinner()->isVisible());
  EXPECT_TRUE(textLabel->isVisible());
  EXPECT_EQ(text->spinner()->color(), formDestructiveColor());
  EXPECT_FALSE(text->isEnabled());

  // Not shown, since only the style is read: without options the border takes the primary colour
  // and the padding is 14 px above and below, 0 at the sides.
  FormOutlinedButton plain(new MyText(QStringLiteral("Cancel")));
  EXPECT_EQ(plain.buttonStyle().border.color, AppTheme::primaryColor());
  EXPECT_EQ(plain.buttonStyle().padding, QMargins(0, 14, 0, 14));
}

}  // namespace
