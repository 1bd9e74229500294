// The compose dialogs of support issues: when OK may be pressed, what the result holds, and the
// attachments kept across the files dialog.
#include "helpers/widgets/issues/issue_note_dialog.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/issues/issue_files_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/shift_enter_text_field.h"
#include "support/file_dialogs_double.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "support/workspace_pages_test.h"

namespace {

class IssueNoteDialogTest : public test::WorkspacePagesTest {
 protected:
  void SetUp() override {
    WorkspacePagesTest::SetUp();
    dialogs = test::FileDialogsDouble::install();
  }

  template <typename T>
  T* shown() {
    T* body = nullptr;
    test::waitUntil([&] {
      AppModalDialog* d = test::shownDialog(&window);
      body = d ? d->findChild<T*>() : nullptr;
      return body != nullptr;
    });
    return body;
  }

  static void enter(QWidget* field) { QTest::keyClick(field, Qt::Key_Return); }

  std::shared_ptr<test::FileDialogsDouble> dialogs;
  test::FileDialogsRestore restore;
};

TEST_F(IssueNoteDialogTest, ABulkCommentNeedsTextOrAFileAndKeepsTheFilesAcrossTheFilesDialog) {
  auto task = showIssueBulkCommentDialog(&window);
  IssueComposeDialog* d = shown<IssueComposeDialog>();
  ASSERT_NE(d, nullptr);
  // Enter on blanks must keep the dialog; one closed by mistake deletes itself on the next wait, so it
  // is read after a wait only while this guard holds.
  const QPointer<IssueComposeDialog> compose(d);
  auto* ok = d->findChild<QWidget*>(QStringLiteral("issueComposeOk"));
  EXPECT_FALSE(ok->isEnabled());
  d->field()->setPlainText(QStringLiteral("  \n "));
  EXPECT_FALSE(ok->isEnabled());
  enter(d->field());
  ASSERT_TRUE(d->isVisible());

  // One file alone enables OK; reopening the files dialog shows it, and cancelling keeps it.
  for (const bool cont : {true, false}) {
    SCOPED_TRACE(cont);
    test::click(d->findChild<QWidget*>(QStringLiteral("issueComposeAttach")));
    IssueFilesDialog* files = shown<IssueFilesDialog>();
    ASSERT_NE(files, nullptr);
    if (cont) {
      dialogs->picked = {std::make_shared<test::BytesPickedFile>(QStringLiteral("shot.png"), "PNG")};
      test::click(files->findChild<QWidget*>(QStringLiteral("issueFilesAdd")));
      ASSERT_TRUE(test::waitUntil([&] { return files->drafts().size() == 1; }));
      test::click(files->findChild<QWidget*>(QStringLiteral("issueFilesContinue")));
    } else {
      EXPECT_EQ(files->drafts().size(), 1);
      test::click(files->findChild<QWidget*>(QStringLiteral("issueFilesCancel")));
    }
    ASSERT_TRUE(test::waitUntil([&] { return compose && d->files().size() == 1; }));
    test::processEventsFor(std::chrono::milliseconds(50));
    ASSERT_TRUE(compose);
    EXPECT_EQ(d->files().size(), 1);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_EQ(d->findChild<MyText*>(QStringLiteral("issueComposeAttachLabel"))->text(),
              tr_(QStringLiteral("issue_files_count"), {{QStringLiteral("count"), QStringLiteral("1")}}));
  }
  enter(d->field());
  const auto result = test::runTask(std::move(task));
  ASSERT_TRUE(result.has_value());
  EXPECT_EQ(result->text, QStringLiteral("  \n "));
  ASSERT_EQ(result->files.size(), 1);
  EXPECT_EQ(result->files[0].filename, QStringLiteral("shot.png"));
}

TEST_F(IssueNoteDialogTest, NotesNeedNothingKeepTheirBlanksAndTheReasonOffersNoFiles) {
  {
    auto task = showIssueResolveNoteDialog(&window);
    IssueComposeDialog* d = shown<IssueComposeDialog>();
    ASSERT_NE(d, nullptr);
    // The note's field is framed, as every text field of the forms is: without one it cannot be told
    // from the dialog's background.
    EXPECT_GT(d->field()->frameWidth(), 0);
    EXPECT_TRUE(d->findChild<QWidget*>(QStringLiteral("issueComposeOk"))->isEnabled());
    test::click(d->findChild<QWidget*>(QStringLiteral("issueComposeOk")));
    const auto result = test::runTask(std::move(task));
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(result->text.isEmpty());
    EXPECT_TRUE(result->files.isEmpty());
  }
  {
    auto task = showIssueNoteDialog(&window, QStringLiteral("Why?"), QStringLiteral("Withdraw"));
    IssueComposeDialog* d = shown<IssueComposeDialog>();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("issueComposeAttach")), nullptr);
    d->field()->setPlainText(QStringLiteral(" no longer\nneeded "));
    enter(d->field());
    EXPECT_EQ(test::runTask(std::move(task)), QStringLiteral(" no longer\nneeded "));
  }
  {
    auto task = showIssueNoteDialog(&window, QStringLiteral("Why?"), QStringLiteral("Withdraw"));
    ASSERT_NE(shown<IssueComposeDialog>(), nullptr);
    test::shownDialog(&window)->reject();
    EXPECT_EQ(test::runTask(std::move(task)), std::nullopt);
  }
}

}  // namespace
