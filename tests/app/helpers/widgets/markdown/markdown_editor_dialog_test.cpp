/*
 * Drives the markdown editor dialog inside a real window: a test opens it with a text, a mode and
 * a read-only flag, works on it with clicks, keys and drags, closes it by a button and then runs
 * the task to read the answer, which is the saved text or nullopt. The fixture's open() stores the
 * editor now on screen, and find(), boxes() and clickBox() read that pointer, so open() has to
 * come first and again for a further dialog.
 */
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>

#include <gtest/gtest.h>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/report_modal_template.h"
#include "helpers/widgets/markdown/broadcast_markdown_body.h"
#include "helpers/widgets/markdown/markdown_editor_dialog.h"
#include "helpers/widgets/markdown/markdown_text_input.h"
#include "support/markdown_test_support.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

class MarkdownEditorDialogTest : public ::testing::Test {
 public:
  void SetUp() override {
    test::resetAppearance();
    test::showWindow(&window, QSize(1200, 900));
  }

  // Returns the task still pending: the dialog waits for its answer, so the caller closes it by a
  // button before handing the task to test::runTask().
  QCoro::Task<std::optional<QString>> open(const QString& text, bool readOnly,
                                           MarkdownEditorMode mode = MarkdownEditorMode::split) {
    auto task = showMarkdownEditorDialog(&window, mode, text, readOnly, QStringLiteral("Body"));
    // The editor of the dialog shown now; one closed before may still await its deletion.
    const auto shownEditor = [&]() -> MarkdownEditorDialog* {
      AppModalDialog* dialog = test::shownDialog(&window);
      return dialog ? dialog->findChild<MarkdownEditorDialog*>() : nullptr;
    };
    EXPECT_TRUE(test::waitUntil([&] { return shownEditor() != nullptr; }));
    editor = shownEditor();
    // Clicks and heights mean nothing until the window is on screen and the events queued by
    // showing it are handled.
    EXPECT_TRUE(QTest::qWaitForWindowExposed(editor->window()));
    QCoreApplication::processEvents();
    return task;
  }

  // Gives nullptr when no child has the name, which the read-only test uses to prove that a button
  // is absent.
  template <typename T = QWidget>
  T* find(const char* name) {
    // The dialog that holds the editor opened last.
    return editor->window()->findChild<T*>(QString::fromLatin1(name));
  }

  // The check boxes drawn in the rendered view, with the view that draws each.
  QList<QPair<MarkdownSegmentView*, QTextBlock>> boxes() {
    // Segments in order, then the blocks in each, so an index counts on from one segment into the
    // next.
    QList<QPair<MarkdownSegmentView*, QTextBlock>> out;
    for (QWidget* w : editor->renderedBody()->segmentWidgets()) {
      auto* view = qobject_cast<MarkdownSegmentView*>(w);
      for (const QTextBlock& b : test::markdownTaskBlocks(view)) out.append({view, b});
    }
    return out;
  }

  // The list is built afresh for each click, since a tick may redraw the views and leave older
  // blocks stale. The index must be below boxes().size().
  void clickBox(int i) { test::clickMarkdownTaskBox(boxes().at(i).first, boxes().at(i).second); }

  QWidget window;
  // Not owned: it belongs to the dialog and is replaced by the next open().
  MarkdownEditorDialog* editor = nullptr;
};

TEST_F(MarkdownEditorDialogTest, ReadOnlyShowsTheRenderedTextAndOnlyClose) {
  auto task = open(QString::fromUtf8("- [ ] a"), true, MarkdownEditorMode::split);
  EXPECT_EQ(editor->mode(), MarkdownEditorMode::view);
  EXPECT_EQ(find("markdownModeView"), nullptr) << "no mode chips";
  EXPECT_EQ(find("markdownEditorSave"), nullptr);
  EXPECT_EQ(find("markdownEditorCancel"), nullptr);
  EXPECT_EQ(editor->input(), nullptr);
  // Split was asked for above and edit is asked for here; a read-only dialog stays in view mode
  // both times.
  editor->setMode(MarkdownEditorMode::edit);
  EXPECT_EQ(editor->mode(), MarkdownEditorMode::view);
  ASSERT_EQ(boxes().size(), 1);
  EXPECT_EQ(MarkdownSegmentView::taskIndexOf(boxes()[0].second), -1) << "drawn but disabled";
  clickBox(0);
  EXPECT_EQ(editor->currentText(), QString::fromUtf8("- [ ] a"));
  test::click(find("markdownEditorClose"));
  EXPECT_EQ(test::runTask(std::move(task)), std::nullopt);
}

TEST_F(MarkdownEditorDialogTest, TickingABoxChangesTheSourceThatSaveReturns) {
  const struct {
    const char* name;
    const char* text;
    // Counts drawn boxes only: a task inside a code fence is plain text. In the third case the
    // boxes are a, b and c, so 1 is b, although p and q come earlier in the source.
    int box;
    const char* saved;
  } cases[] = {
      {"plain task", "- [ ] a", 0, "- [x] a"},
      {"after a fence holding a task", "```\n- [ ] x\n```\n- [ ] y", 0, "```\n- [ ] x\n```\n- [x] y"},
      {"first box of the second fence",
       ":::left\n```\n- [ ] p\n```\n- [ ] a\n:::\n:::center\n```\n- [ ] q\n```\n- [ ] b\n- [ ] c\n:::", 1,
       ":::left\n```\n- [ ] p\n```\n- [ ] a\n:::\n:::center\n```\n- [ ] q\n```\n- [x] b\n- [ ] c\n:::"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto task = open(QString::fromUtf8(c.text), false, MarkdownEditorMode::view);
    clickBox(c.box);
    EXPECT_EQ(editor->currentText(), QString::fromUtf8(c.saved));
    // The field is hidden in view mode, yet it must take the tick too, or a later switch to edit
    // would show the old text.
    EXPECT_EQ(editor->input()->editor()->toPlainText(), QString::fromUtf8(c.saved));
    test::click(find("markdownEditorSave"));
    EXPECT_EQ(test::runTask(std::move(task)), std::optional<QString>(QString::fromUtf8(c.saved)));
  }
  auto task = open(QString::fromUtf8("```\n- [ ] x\n```\n- [ ] y"), false);
  EXPECT_EQ(boxes().size(), 1) << "one box is drawn";
  test::click(find("markdownEditorCancel"));
  test::runTask(std::move(task));
}

TEST_F(MarkdownEditorDialogTest, HandleStopsAtAFifthAndFourFifths) {
  auto task = open(QString::fromUtf8("# Title\n\ntext"), false, MarkdownEditorMode::split);
  const double h = editor->availableHeight();
  ASSERT_GT(h, 100);
  EXPECT_NEAR(editor->preview()->height(), 0.5 * h, 1);
  QWidget* handle = find("markdownSplitHandle");
  const QPoint centre = handle->rect().center();
  QTest::mousePress(handle, Qt::LeftButton, {}, centre);
  // Far more than the height there is, so the fraction has to stop at its lower limit instead of
  // reaching zero.
  QTest::mouseMove(handle, centre + QPoint(0, -2000));
  QTest::mouseRelease(handle, Qt::LeftButton, {}, handle->rect().center());
  EXPECT_DOUBLE_EQ(editor->splitFraction(), 0.2);
  EXPECT_NEAR(editor->preview()->height(), 0.2 * h, 1);
  editor->dragHandleBy(5000);
  EXPECT_DOUBLE_EQ(editor->splitFraction(), 0.8);
  EXPECT_NEAR(editor->preview()->height(), 0.8 * h, 1);
  // With h at 700 the preview is 560 high and the input starts at 568, leaving eight pixels
  // between the two.
  EXPECT_NEAR(editor->input()->y(), 0.8 * h + 8, 1);
  test::click(find("markdownEditorCancel"));
  test::runTask(std::move(task));
}

TEST_F(MarkdownEditorDialogTest, SwitchingModesKeepsTextCaretAndFraction) {
  auto task = open(QString::fromUtf8("abc"), false, MarkdownEditorMode::split);
  QPlainTextEdit* field = editor->input()->editor();
  field->setFocus();
  QTextCursor c = field->textCursor();
  // Typing at the end turns abc into abcdef. The caret then goes to 2, neither the start nor the
  // end, so a caret reset by a mode switch would be noticed.
  c.setPosition(3);
  field->setTextCursor(c);
  QTest::keyClicks(field, QString::fromUtf8("def"));
  c = field->textCursor();
  c.setPosition(2);
  field->setTextCursor(c);
  // Moves the split off its starting half, so that a fraction reset by a switch cannot pass for a
  // kept one.
  editor->dragHandleBy(-50);
  const double fraction = editor->splitFraction();

  test::click(find("markdownModeEdit"));
  EXPECT_EQ(editor->mode(), MarkdownEditorMode::edit);
  EXPECT_FALSE(editor->preview()->isVisible());
  test::click(find("markdownModeSplit"));
  EXPECT_EQ(editor->mode(), MarkdownEditorMode::split);
  EXPECT_EQ(field->toPlainText(), QString::fromUtf8("abcdef"));
  EXPECT_EQ(field->textCursor().position(), 2);
  EXPECT_DOUBLE_EQ(editor->splitFraction(), fraction);
  EXPECT_EQ(editor->currentText(), QString::fromUtf8("abcdef"));

  test::click(find("markdownModeView"));
  EXPECT_FALSE(editor->input()->isVisible());
  EXPECT_TRUE(editor->preview()->isVisible());

  // Cancel returns nothing even after edits.
  test::click(find("markdownEditorCancel"));
  EXPECT_EQ(test::runTask(std::move(task)), std::nullopt);
}

TEST_F(MarkdownEditorDialogTest, EmptyTextAndUnchangedSave) {
  // Blank text counts as empty for the view, but Save must hand back the same spaces and line
  // ends, untrimmed.
  auto task = open(QString::fromUtf8("  \n\n "), false, MarkdownEditorMode::view);
  auto* empty = find<MyText>("markdownEditorEmpty");
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(empty->text(), tr_(QStringLiteral("markdown_editor_empty")));
  test::click(find("markdownEditorSave"));
  EXPECT_EQ(test::runTask(std::move(task)), std::optional<QString>(QString::fromUtf8("  \n\n ")));

  task = open(QString::fromUtf8("text"), false);
  // Searched from the window, as this button belongs to the frame around the editor.
  test::click(window.findChild<ReportModalTemplate*>()->closeButton());
  EXPECT_EQ(test::runTask(std::move(task)), std::nullopt) << "the window's close button gives nothing";
}

}  // namespace
