/*
 * Drives a shown Markdown input through its toolbar, dialogs and scroll bar and checks the text
 * and caret that result. Each test first calls make(), which fills the controller and input
 * pointers the other helpers rely on. Actions go in by object name; results are read back from the
 * controller and the editor's cursor. The helpers run the event loop between steps, so that
 * dialogs and layout catch up before the next check.
 */
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/markdown/markdown_text_input.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

class MarkdownInputTest : public ::testing::Test {
 public:
  void SetUp() override { test::resetAppearance(); }

  // Both objects take the window as parent, which deletes them along with the fixture.
  MarkdownTextInput* make(const QString& text, int width = 900) {
    controller = new MarkdownTextController(text, &window);
    input = new MarkdownTextInput(
        controller, [this](const QString& t) { changes.append(t); }, allMarkdownToolbarActions(), &window);
    input->setGeometry(0, 0, width, 300);
    test::showWindow(&window, QSize(width, 600));
    QCoreApplication::processEvents();
    return input;
  }

  // The first setPosition moves anchor and caret together, the second drags the caret alone:
  // select(6, 11) marks five characters with the caret at 11.
  void select(int anchor, int position) {
    QTextCursor c = input->editor()->textCursor();
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    input->editor()->setTextCursor(c);
  }

  int caret() const { return input->editor()->textCursor().position(); }

  // A failed ASSERT leaves this helper, not the test that called it.
  void press(const char* toolName) {
    auto* tool = input->findChild<QToolButton*>(QString::fromLatin1(toolName));
    ASSERT_NE(tool, nullptr) << toolName;
    tool->click();
    QCoreApplication::processEvents();
  }

  // Null when no dialog is open below the input. A dialog that isn't exposed is recorded as a
  // failure but still returned.
  AppModalDialog* dialog() {
    auto* d = input->findChild<AppModalDialog*>();
    if (d && !QTest::qWaitForWindowExposed(d)) ADD_FAILURE() << "dialog not shown";
    return d;
  }

  // Empties the field and types key by key, so the field passes through the empty text and each
  // prefix as it would for a user. Needs an open dialog.
  void typeInto(const char* fieldName, const QString& text) {
    auto* field = dialog()->findChild<QLineEdit*>(QString::fromLatin1(fieldName));
    ASSERT_NE(field, nullptr) << fieldName;
    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    QTest::keyClicks(field, text);
  }

  // The wait uses findChild directly, because dialog() would wait for a closing window to be
  // exposed. Once it returns, the next press() can't pick up the old dialog.
  void finishDialog(const char* buttonName) {
    ASSERT_NE(dialog(), nullptr);
    test::click(dialog()->findChild<QWidget*>(QString::fromLatin1(buttonName)));
    ASSERT_TRUE(test::waitUntil([&] { return input->findChild<AppModalDialog*>() == nullptr; }));
    QCoreApplication::processEvents();
  }

  QWidget window;
  MarkdownTextController* controller = nullptr;
  MarkdownTextInput* input = nullptr;
  QStringList changes;
};

TEST_F(MarkdownInputTest, ActionsWorkOnTheLastSelectionAndPlaceTheCaret) {
  make(QString::fromUtf8("hello world"));
  // Before the user has placed a caret the action inserts at the start.
  press("markdownTool_bold");
  EXPECT_EQ(controller->text(), QString::fromUtf8("****hello world"));
  EXPECT_EQ(caret(), 2);
  EXPECT_EQ(input->editor()->toPlainText(), controller->text());
  EXPECT_EQ(changes.last(), controller->text()) << "the change callback hears every change";

  controller->setValue(QString::fromUtf8("hello world"), 11, 11);
  select(6, 11);
  press("markdownTool_bold");
  EXPECT_EQ(controller->text(), QString::fromUtf8("hello **world**"));
  // 6 + 2 + 5 + 2 = 15: with a selection the caret goes behind the closing marker, without one it
  // sits between the two.
  EXPECT_EQ(caret(), 15);
  // Focus can be demanded just while the window is active, which a platform may not grant a test
  // window.
  EXPECT_TRUE(input->editor()->hasFocus() || !window.isActiveWindow());

  controller->setValue(QString::fromUtf8("hi"), 2, 2);
  press("markdownTool_bold");
  EXPECT_EQ(controller->text(), QString::fromUtf8("hi****"));
  EXPECT_EQ(caret(), 4);

  // A value without a selection keeps the remembered one.
  controller->setValue(QString::fromUtf8("abc"), 1, 2);
  controller->setValue(QString::fromUtf8("abcd"), -1, -1);
  EXPECT_EQ(input->lastSelection(), qMakePair(1, 2));
  press("markdownTool_strikethrough");
  // The remembered range 1 to 2 covers the "b", so the markers close around it in the new, longer
  // text.
  EXPECT_EQ(controller->text(), QString::fromUtf8("a~~b~~cd"));

  // Headings, colours and sizes.
  controller->setValue(QString::fromUtf8("x"), 0, 1);
  test::click(input->findChild<QWidget*>(QStringLiteral("markdownHeadingToggle")));
  test::click(input->findChild<QWidget*>(QStringLiteral("markdownHeading3")));
  EXPECT_EQ(controller->text(), QString::fromUtf8("### x"));
  EXPECT_TRUE(input->findChild<QWidget*>(QStringLiteral("markdownHeadingLevels"))->isVisible())
      << "the row stays open";
  controller->setValue(QString::fromUtf8("x"), 0, 1);
  input->colorMenu()->actions()[3]->trigger();
  EXPECT_EQ(controller->text(), QString::fromUtf8("<span style=\"color:#DC3545\">x</span>"));
  EXPECT_EQ(input->colorMenu()->actions().size(), 6);
  // With the whole span selected, the size must join the existing style attribute instead of
  // wrapping a second span around the first.
  controller->setValue(controller->text(), 0, int(controller->text().size()));
  input->sizeMenu()->actions()[2]->trigger();
  EXPECT_EQ(controller->text(), QString::fromUtf8("<span style=\"color:#DC3545;font-size:18px\">x</span>"));
}

TEST_F(MarkdownInputTest, LinkDialogReplacesTheSelectionOnlyWhenConfirmed) {
  make(QString::fromUtf8("see docs"));
  select(4, 8);
  press("markdownTool_link");
  ASSERT_NE(dialog(), nullptr);
  EXPECT_EQ(dialog()->findChild<QLineEdit*>(QStringLiteral("markdownLinkText"))->text(),
            QString::fromUtf8("docs"));
  finishDialog("markdownDialogCancel");
  EXPECT_EQ(controller->text(), QString::fromUtf8("see docs"));
  // This kept range is what lets the next two presses act on "docs" without selecting it again.
  EXPECT_EQ(input->lastSelection(), qMakePair(4, 8));

  press("markdownTool_link");
  dialog()->reject();  // dismissed
  ASSERT_TRUE(test::waitUntil([&] { return input->findChild<AppModalDialog*>() == nullptr; }));
  EXPECT_EQ(controller->text(), QString::fromUtf8("see docs"));

  press("markdownTool_link");
  typeInto("markdownLinkText", QString::fromUtf8("guide"));
  typeInto("markdownLinkUrl", QString::fromUtf8("x.md"));
  finishDialog("markdownDialogOk");
  EXPECT_EQ(controller->text(), QString::fromUtf8("see [guide](x.md)"));
}

TEST_F(MarkdownInputTest, TableDialogKeepsTheLastWholeNumber) {
  make(QString::fromUtf8(""));
  press("markdownTool_table");
  // "abc" holds no whole number, so the count stays at 3. The header counts as one of those rows,
  // which is why two body rows follow and their labels begin at 2.
  typeInto("markdownTableRows", QString::fromUtf8("abc"));
  typeInto("markdownTableColumns", QString::fromUtf8("2"));
  finishDialog("markdownDialogOk");
  EXPECT_EQ(controller->text(),
            QString::fromUtf8(
                "| Header 1 | Header 2 |\n| --- | --- |\n| Cell 2:1 | Cell 2:2 |\n| Cell 3:1 | Cell 3:2 |\n"))
      << "'abc' kept the 3 rows";

  controller->setValue(QString::fromUtf8(""), 0, 0);
  press("markdownTool_table");
  typeInto("markdownTableRows", QString::fromUtf8("0"));
  finishDialog("markdownDialogOk");
  // Each table line ends in a newline, so two newlines mean two lines.
  EXPECT_EQ(controller->text().count(u'\n'), 2) << "only the header and the rule";

  controller->setValue(QString::fromUtf8("keep"), 2, 2);
  press("markdownTool_table");
  finishDialog("markdownDialogCancel");
  EXPECT_EQ(controller->text(), QString::fromUtf8("keep"));
  EXPECT_EQ(caret(), 2);
}

TEST_F(MarkdownInputTest, OverflowHintsFollowTheToolbarsScrollPosition) {
  make(QString::fromUtf8(""), 900);
  test::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_FALSE(input->leftHint()->isVisible());
  EXPECT_FALSE(input->rightHint()->isVisible()) << "the whole toolbar fits";

  input->setGeometry(0, 0, 260, 300);
  test::processEventsFor(std::chrono::milliseconds(20));
  QScrollBar* bar = input->toolbar()->horizontalScrollBar();
  // Without a range to scroll, the checks below would prove nothing, hence the fatal form.
  ASSERT_GT(bar->maximum(), 0);
  EXPECT_FALSE(input->leftHint()->isVisible());
  EXPECT_TRUE(input->rightHint()->isVisible());

  // A vertical wheel scrolls sideways.
  QWheelEvent wheel(QPointF(10, 10), QPointF(10, 10), QPoint(), QPoint(0, -60), Qt::NoButton, Qt::NoModifier,
                    Qt::NoScrollPhase, false);
  QApplication::sendEvent(input->toolbar()->viewport(), &wheel);
  // A wheel delta of -60 moves the bar right by 60, or to its end if the overflow is smaller.
  EXPECT_EQ(bar->value(), std::min(60, bar->maximum()));

  test::click(input->rightHint());
  ASSERT_TRUE(test::waitUntil([&] { return bar->value() == bar->maximum() || bar->value() > 60; }));
  // Jumping to the end keeps the last two checks independent of how far one click on the hint
  // scrolls.
  bar->setValue(bar->maximum());
  QCoreApplication::processEvents();
  EXPECT_TRUE(input->leftHint()->isVisible());
  EXPECT_FALSE(input->rightHint()->isVisible()) << "scrolled fully right";
}

}  // namespace
