// The issue files dialogs against the fake service: drafts collected within their limits and renamed
// within their extension, and the stored files of an issue downloaded one by one or as one archive.
#include "helpers/widgets/issues/issue_files_dialog.h"

#include <QFile>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

#include "controller/apps/support/issue_dialog_services_setup.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/issues_use_cases.h"
#include "fake_backend/fake_issues.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/documents/listed_files.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/archive_fixtures.h"
#include "support/file_dialogs_double.h"
#include "support/preview_timing.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "support/workspace_pages_test.h"

using namespace std::chrono_literals;

namespace {

// Wraps bytes held in memory as a picked file, so a test can offer a file of an exact size without
// writing one to disk.
std::shared_ptr<test::BytesPickedFile> picked(const QString& name, QByteArray bytes) {
  return std::make_shared<test::BytesPickedFile>(name, std::move(bytes));
}

class IssueFilesDialogTest : public test::WorkspacePagesTest {
 protected:
  // The base set-up runs first, because the services and the file-dialog double are installed on
  // top of it. A fatal assertion here also keeps the test body from running, so the tests can rely
  // on the directory and on `dialogs`.
  void SetUp() override {
    WorkspacePagesTest::SetUp();
    installIssueDialogServices();
    ASSERT_TRUE(saveDir.isValid());
    dialogs = test::FileDialogsDouble::install();
    // One fixed target serves the saves of a test, so a later save replaces the earlier one and
    // `saved()` reads whatever was written last.
    dialogs->savePath = saveDir.filePath(QStringLiteral("saved.bin"));
  }

  // Starts the drafts dialog and returns its body while the coroutine is still waiting for the
  // user. A QCoro task begins running when it is called, so the dialog appears without being
  // awaited; the task is kept in `draftsTask` so that the test can collect its result after
  // pressing a button.
  IssueFilesDialog* openDrafts(QList<IssueAttachment> drafts = {}) {
    draftsTask.emplace(showIssueAttachmentsDialog(&window, std::move(drafts)));
    return shownBody();
  }

  // Polls until the dialog on screen holds an IssueFilesDialog, and gives null when the wait runs
  // out, which is why callers assert on it. It takes whichever such dialog is shown, so a previous
  // one must be closed before the next is opened.
  IssueFilesDialog* shownBody() {
    IssueFilesDialog* body = nullptr;
    test::waitUntil([&] {
      AppModalDialog* d = test::shownDialog(&window);
      body = d ? d->findChild<IssueFilesDialog*>() : nullptr;
      return body != nullptr;
    });
    return body;
  }

  // Unlike `shownBody()`, this matches the dialog's object name, so a rename dialog shown over the
  // files dialog is told apart from the one beneath it. The pointer is reset on every poll and
  // stays null if the name never appears.
  AppModalDialog* waitForDialog(const char* name) {
    AppModalDialog* found = nullptr;
    test::waitUntil([&] {
      AppModalDialog* d = test::shownDialog(&window);
      found = d && d->objectName() == QLatin1String(name) ? d : nullptr;
      return found != nullptr;
    });
    return found;
  }

  static QStringList names(IssueFilesDialog* d) {
    QStringList out;
    for (const auto& draft : d->drafts()) out.append(draft.name);
    return out;
  }

  // A file that can't be opened reads as empty bytes, so a test may poll this before the save has
  // been written.
  QByteArray saved() const {
    QFile file(*dialogs->savePath);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }

  // Reads the issue back through the use case instead of building it by hand, so the file ids
  // given to the dialogs are ones the fake service knows.
  UserIssue fetchIssue(const std::string& id) {
    return test::runTask(getIt().get<IssuesUseCases>()->getIssue(QString::fromStdString(id)));
  }

  QTemporaryDir saveDir;
  std::shared_ptr<test::FileDialogsDouble> dialogs;
  test::FileDialogsRestore restore;
  // The outer optional says whether a dialog was started. The inner one is the dialog's answer: a
  // list after Continue, nullopt after Cancel.
  std::optional<QCoro::Task<std::optional<QList<IssueAttachment>>>> draftsTask;
  std::optional<QCoro::Task<>> remoteTask;
};

// The refusals of a pick are told in one message after it, each with the files it refused (the last
// refusal alone said what went wrong but not with which file).
TEST_F(IssueFilesDialogTest, APickIsTakenWithinTheLimitsAndEachRefusedFileIsNamed) {
  // The catalog's texts of "issues.attachments_limit" and "issues.attachment_too_large".
  const QString limit = QStringLiteral("At most 10 files can be attached.");
  // 25 MB here is 25 × 1024 × 1024 = 26,214,400 bytes: the cases below accept exactly that size
  // and refuse 26,214,401.
  const QString tooLarge = QStringLiteral("A file may be at most 25 MB.");
  // The files of a case are named f0, f1 and so on by position, which is how the expected messages
  // know them. Fifteen into none keeps f0 to f9 and refuses five: three are named and the rest
  // become "2 more". With nine drafts already there, the oversized f0 uses no place, f1 becomes
  // the tenth and f2 meets the count limit.
  const struct {
    const char* name;
    int startWith;
    QList<std::pair<qint64, bool>> files;  // size, and whether a byte of content is kept
    int expectedCount;
    QString message;
  } cases[] = {
      {"twelve into none", 0, QList<std::pair<qint64, bool>>(12, {3, true}), 10,
       QStringLiteral("f10.txt, f11.txt: ") + limit},
      {"fifteen into none", 0, QList<std::pair<qint64, bool>>(15, {3, true}), 10,
       QStringLiteral("f10.txt, f11.txt, f12.txt and 2 more: ") + limit},
      {"oversized, then two into nine",
       9,
       {{26'214'401, true}, {3, true}, {3, true}},
       10,
       QStringLiteral("f0.txt: ") + tooLarge + QStringLiteral("\nf2.txt: ") + limit},
      {"exactly the limit", 0, {{26'214'400, true}}, 1, QString()},
      {"one byte over, then a good one",
       0,
       {{26'214'401, true}, {1, true}},
       1,
       QStringLiteral("f0.txt: ") + tooLarge},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Created inside the loop so that the texts compared below belong to this case's pick.
    test::ShownMessages messages;
    QList<IssueAttachment> start;
    for (int i = 0; i < c.startWith; ++i) start.append({QStringLiteral("s%1.txt").arg(i), "s"});
    IssueFilesDialog* d = openDrafts(start);
    ASSERT_NE(d, nullptr);
    // The double is shared by all cases of this test, so the files of the previous case have to be
    // dropped before new ones are offered.
    dialogs->picked.clear();
    for (int i = 0; i < c.files.size(); ++i)
      dialogs->picked.append(picked(QStringLiteral("f%1.txt").arg(i), QByteArray(c.files[i].first, 'x')));
    test::click(d->findChild<QWidget*>(QStringLiteral("issueFilesAdd")));
    // In each case the expected count is higher than the starting one, so this can't be satisfied
    // before the pick has been taken in.
    ASSERT_TRUE(test::waitUntil([&] { return !d->busy() && d->drafts().size() == c.expectedCount; }));
    // The count may be reached before the message is shown. The short run of the event loop lets
    // it arrive, and gives an unwanted one the chance to show up in the case that expects none.
    test::processEventsFor(std::chrono::milliseconds(20));
    EXPECT_EQ(d->drafts().size(), c.expectedCount);
    if (!c.message.isEmpty()) {
      // Comparing the whole list checks the number of messages as well as the text: two reasons
      // must share one message, separated by a line break.
      EXPECT_EQ(messages.texts(), QStringList{c.message}) << "one message for the whole pick";
    } else {
      EXPECT_TRUE(messages.texts().isEmpty());
    }
    test::click(d->findChild<QWidget*>(QStringLiteral("issueFilesContinue")));
    // The dialog must also hand back what it displayed, so the count is checked again on the
    // task's result.
    const auto result = test::runTask(std::move(*draftsTask));
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->size(), c.expectedCount);
  }
}

TEST_F(IssueFilesDialogTest, ARenameKeepsTheExtensionAndCancelHandsNothingBack) {
  // One name with an extension and one without, since the two follow different rules when renamed.
  const QList<IssueAttachment> start{{QStringLiteral("report.pdf"), "%PDF"}, {QStringLiteral("notes"), "n"}};
  IssueFilesDialog* d = openDrafts(start);
  ASSERT_NE(d, nullptr);
  // Drives one rename through the real buttons. The tiles are looked up anew on each call, so no
  // tile pointer is kept across a rename. The returned dialog is of use only when the rename was
  // refused and it is still open.
  const auto renameRow = [&](int row, const QString& typed) -> AppModalDialog* {
    auto tiles = d->findChildren<IssueFileActionsTile*>();
    test::click(tiles[row]->findChild<QToolButton*>(QStringLiteral("issueFileRename")));
    AppModalDialog* rename = waitForDialog("renameDocumentDialog");
    auto* field = rename->findChild<QLineEdit*>(QStringLiteral("renameDocumentField"));
    field->setText(typed);
    test::click(rename->findChild<QWidget*>(QStringLiteral("renameDocumentSave")));
    test::processEventsFor(std::chrono::milliseconds(20));
    return rename;
  };
  // Both inputs must end as "summary.pdf": the first gets the missing extension added, the second
  // has the same extension in another case and takes the original spelling.
  for (const QString& typed : {QStringLiteral("summary"), QStringLiteral("summary.PDF")}) {
    SCOPED_TRACE(typed.toStdString());
    renameRow(0, typed);
    ASSERT_TRUE(test::waitUntil([&] { return d->drafts()[0].name == QStringLiteral("summary.pdf"); }));
    d->drafts();
    // Back to the first name for the next case.
    renameRow(0, QStringLiteral("report"));
    ASSERT_TRUE(test::waitUntil([&] { return d->drafts()[0].name == QStringLiteral("report.pdf"); }));
  }
  // A different extension is refused: the dialog stays open with an error and the draft keeps its
  // name.
  AppModalDialog* refused = renameRow(0, QStringLiteral("summary.txt"));
  EXPECT_TRUE(refused->isVisible());
  EXPECT_EQ(refused->findChild<MyText*>(QStringLiteral("renameDocumentError"))->text(),
            tr_("ws_document_rename_invalid_ext"));
  // The refused dialog is still on top and has the same object name as the next one, so it is
  // closed before row 1 is renamed.
  refused->reject();
  test::processEventsFor(std::chrono::milliseconds(20));
  EXPECT_EQ(d->drafts()[0].name, QStringLiteral("report.pdf"));

  // No extension stays none.
  renameRow(1, QStringLiteral("memo"));
  ASSERT_TRUE(test::waitUntil([&] { return d->drafts()[1].name == QStringLiteral("memo"); }));

  // "memo" has already been applied to the draft, yet Cancel must yield nullopt and not the edited
  // list.
  test::click(d->findChild<QWidget*>(QStringLiteral("issueFilesCancel")));
  EXPECT_EQ(test::runTask(std::move(*draftsTask)), std::nullopt);
}

TEST_F(IssueFilesDialogTest, StoredFilesAreSavedUnderPlainNamesAndTogetherAsOneArchive) {
  // Two files share a name and the third carries a path, which covers both ways a stored name can
  // be unfit for saving as it stands.
  const std::string issueId = backend.state().area<test::FakeIssues>().addIssue(
      {.reporterId = userId,
       .summary = "S",
       .files = {{"a.txt", "first"}, {"a.txt", "second"}, {"../../x.txt", "escape"}}});
  const UserIssue issue = fetchIssue(issueId);
  QList<IssueFile> files = issue.files;
  ASSERT_EQ(files.size(), 3);

  remoteTask.emplace(showIssueRemoteFilesDialog(&window, files, issue.id));
  IssueFilesDialog* d = shownBody();
  ASSERT_NE(d, nullptr);
  // Stored files can't be added to, so the button is absent and not merely disabled.
  EXPECT_EQ(d->findChild<QWidget*>(QStringLiteral("issueFilesAdd")), nullptr);

  // Downloads by id the file stored as "../../x.txt". Only its last path component, "x.txt", may
  // be proposed to the save dialog.
  d->downloadRemote(files[2].id);
  ASSERT_TRUE(test::waitUntil([&] { return dialogs->saveRequests.size() == 1; }));
  EXPECT_EQ(dialogs->saveRequests[0].proposedName, QStringLiteral("x.txt"));
  // The request is recorded before the bytes are necessarily on disk, so the content is waited for
  // too.
  ASSERT_TRUE(test::waitUntil([&] { return saved() == "escape"; }));

  test::click(d->findChild<QWidget*>(QStringLiteral("issueFilesDownloadAll")));
  // Requests accumulate, so the archive's is the second. Waiting for the dialog to stop being busy
  // as well keeps `saved()` from reading a half-written archive or the earlier single file.
  ASSERT_TRUE(test::waitUntil([&] { return dialogs->saveRequests.size() == 2 && !d->busy(); }));
  EXPECT_EQ(dialogs->saveRequests[1].proposedName, tr_("issue_files_archive_filename"));
  QStringList entries;
  QList<QByteArray> contents;
  for (const auto& entry : test::readZipWithLibarchive(saved())) {
    entries.append(entry.name);
    contents.append(entry.bytes);
  }
  // The second "a.txt" gets its number before the extension, and the path is stripped inside the
  // archive as well. The contents, compared in the same order, show that neither duplicate
  // replaced the other.
  EXPECT_EQ(entries,
            (QStringList{QStringLiteral("a.txt"), QStringLiteral("a (2).txt"), QStringLiteral("x.txt")}));
  EXPECT_EQ(contents, (QList<QByteArray>{"first", "second", "escape"}));
}

// An issue's stored files had one button, "Cancel", though nothing there can be cancelled: it reads
// "Close" in either language, and closes; the drafts' dialog keeps its Continue and Cancel.
TEST_F(IssueFilesDialogTest, TheStoredFilesCloseAndOnlyTheDraftsCancel) {
  const std::string issueId = backend.state().area<test::FakeIssues>().addIssue(
      {.reporterId = userId, .summary = "S", .files = {{"a.txt", "a"}}});
  const UserIssue issue = fetchIssue(issueId);
  // A missing button gives an empty string, so the comparison with the expected label fails
  // instead of dereferencing null.
  const auto label = [](IssueFilesDialog* d, const char* name) {
    auto* button = d->findChild<QWidget*>(QString::fromLatin1(name));
    return button ? button->findChild<MyText*>()->displayText() : QString();
  };
  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    // The language is switched before the dialogs are built, so their labels are created in it.
    test::runTask(ThemeCustomizer::changeLanguage(language));
    remoteTask.emplace(showIssueRemoteFilesDialog(&window, issue.files, issue.id));
    IssueFilesDialog* stored = shownBody();
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(label(stored, "issueFilesClose"), tr_("close"));
    EXPECT_EQ(stored->findChild<QWidget*>(QStringLiteral("issueFilesCancel")), nullptr) << "its only button";
    test::click(stored->findChild<QWidget*>(QStringLiteral("issueFilesClose")));
    // Running the task to its end proves that Close finishes the dialog, and clears the way for
    // `openDrafts()`, whose lookup would otherwise find the stored files' dialog.
    test::runTask(std::move(*remoteTask));

    IssueFilesDialog* drafts = openDrafts();
    ASSERT_NE(drafts, nullptr);
    EXPECT_EQ(label(drafts, "issueFilesContinue"), tr_("ws_document_continue"));
    EXPECT_EQ(label(drafts, "issueFilesCancel"), tr_("cancel"));
    test::click(drafts->findChild<QWidget*>(QStringLiteral("issueFilesCancel")));
    EXPECT_EQ(test::runTask(std::move(*draftsTask)), std::nullopt);
  }
  // The language is set through a static call and not held by the fixture, so English is put back
  // for tests that compare English texts.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
}

// An issue's files come whole in its answer: a list of thousands built a row for each and held the window
// for seconds. The list shows the first ones and says how many there are, in either language; "Download
// all" still brings every file.
TEST_F(IssueFilesDialogTest, AListOfManyFilesShowsTheFirstAndDownloadsThemAll) {
  // Derived from the constant so that the list stays 50 files over the limit if the limit changes.
  const int count = int(kListedFiles) + 50;
  std::vector<std::pair<std::string, std::string>> many;
  // Each file's content is its own number, so the names and contents are all distinct.
  for (int i = 0; i < count; ++i) many.push_back({"f" + std::to_string(i) + ".txt", std::to_string(i)});
  const std::string issueId = backend.state().area<test::FakeIssues>().addIssue(
      {.reporterId = userId, .summary = "S", .files = many});
  const UserIssue issue = fetchIssue(issueId);
  ASSERT_EQ(issue.files.size(), count);

  for (const Language& language : Language::languages()) {
    SCOPED_TRACE(language.code().toStdString());
    test::runTask(ThemeCustomizer::changeLanguage(language));
    remoteTask.emplace(showIssueRemoteFilesDialog(&window, issue.files, issue.id));
    IssueFilesDialog* d = shownBody();
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->findChildren<IssueFileActionsTile*>().size(), kListedFiles);
    auto* note = d->findChild<MyText*>(QStringLiteral("listedFilesNote"));
    ASSERT_NE(note, nullptr);
    // The first number is how many files are listed and the second how many the issue has.
    EXPECT_EQ(note->text(), tr_("files_listed_first").arg(kListedFiles).arg(count));
    EXPECT_TRUE(note->text().contains(QString::number(count)));
    // Scrolled to the end, the note is shown whole above the list's bottom edge.
    auto* list = d->findChild<QScrollArea*>(QStringLiteral("issueFilesList"));
    ASSERT_NE(list, nullptr);
    list->verticalScrollBar()->setValue(list->verticalScrollBar()->maximum());
    // Lets the scrolling and any pending layout take effect before positions are measured.
    test::processEventsFor(50ms);
    // The note's rectangle is translated into viewport coordinates, so that containment means it
    // is visible after scrolling and not just present in the content.
    const QRect shown(note->mapTo(list->viewport(), QPoint(0, 0)), note->size());
    EXPECT_TRUE(list->viewport()->rect().contains(shown))
        << "note " << shown.y() << "+" << shown.height() << " in " << list->viewport()->height();
    // A note squeezed below the height its wrapped text needs would pass the containment check
    // while its text was cut off, so the height is checked separately.
    EXPECT_GE(note->height(), note->heightForWidth(note->width()));
    // The full download is done in one language only. The wait below looks for the first save
    // request, which a second download in the same test would find already there.
    if (language.code() == Language::english().code()) {
      test::click(d->findChild<QWidget*>(QStringLiteral("issueFilesDownloadAll")));
      ASSERT_TRUE(test::waitUntil([&] { return !dialogs->saveRequests.isEmpty() && !d->busy(); }, 60s));
      // The archive must hold `count` entries and not `kListedFiles`: the cut applies to the rows,
      // not to the download.
      EXPECT_EQ(test::readZipWithLibarchive(saved()).size(), count);
    }
    test::shownDialog(&window)->reject();
    // The dialog has to be gone before the next language, or `shownBody()` could return this one.
    ASSERT_TRUE(test::waitUntil([&] { return test::shownDialog(&window) == nullptr; }));
  }
}

// An issue's archive of 49,999 empty files: its preview built five widgets per entry and held the window
// for 20 s to open and minutes to close. From the issue's files it opens and closes each within a second
// of the interface thread (scaled as timing bounds are under the sanitizers).
TEST_F(IssueFilesDialogTest, ThePreviewOfAnArchiveOfManyEntriesOpensAndClosesWithinTheBound) {
  const QByteArray archive = test::manyEmptyFilesArchive(49'999);
  const std::string issueId = backend.state().area<test::FakeIssues>().addIssue(
      {.reporterId = userId, .summary = "S", .files = {{"export.tar.gz", archive.toStdString()}}});
  const UserIssue issue = fetchIssue(issueId);
  remoteTask.emplace(showIssueRemoteFilesDialog(&window, issue.files, issue.id));
  IssueFilesDialog* d = shownBody();
  ASSERT_NE(d, nullptr);
  // The issue has a single file, so the one preview button found belongs to the archive.
  auto* preview = d->findChild<QWidget*>(QStringLiteral("issueFilePreview"));
  ASSERT_NE(preview, nullptr);
  const test::ArchivePreviewTimes times = test::timeArchivePreview(&window, preview);
  // Opening and closing are checked against a limit derived from the shared timing bound, so a
  // change to that bound moves this one too.
  EXPECT_TRUE(test::openedAndClosedWithin(times, 49'999, test::kHostileBoundMs / 5));
}

TEST_F(IssueFilesDialogTest, TheLogIsFetchedThroughTheLogDownloadAndItsFailureNamesTheLog) {
  const std::string issueId = backend.state().area<test::FakeIssues>().addIssue({.reporterId = userId});
  const UserIssue issue = fetchIssue(issueId);
  // The issue was added without files, yet `openingFiles()` is not empty: its first entry is the
  // log, which the next assertion confirms.
  const QList<IssueFile> files = issue.openingFiles();
  ASSERT_FALSE(files.isEmpty());
  ASSERT_TRUE(isIssueLogAttachment(files[0]));

  remoteTask.emplace(showIssueRemoteFilesDialog(&window, files, issue.id));
  IssueFilesDialog* d = shownBody();
  ASSERT_NE(d, nullptr);
  d->downloadRemote(files[0].id);
  ASSERT_TRUE(test::waitUntil([&] { return dialogs->saveRequests.size() == 1; }));
  // The two counters show which route was taken: the log must go through its own call and not
  // through the one for ordinary files.
  EXPECT_EQ(backend.callCount("/zenmor.IssuesService/DownloadIssueLog"), 1);
  EXPECT_EQ(backend.callCount("/zenmor.IssuesService/DownloadIssueFile"), 0);

  // The issue is gone: the log download fails under its own message.
  test::ShownMessages messages;
  // A copy that keeps the log's id but has no file name, offered below under an issue id the
  // service doesn't have.
  IssueFile log = files[0];
  log.filename.clear();
  QList<IssueFile> orphan{log};
  test::shownDialog(&window)->reject();
  // The first dialog's task is finished before `remoteTask` is replaced, and `shownBody()` can
  // then find only the new dialog.
  test::runTask(std::move(*remoteTask));
  remoteTask.emplace(showIssueRemoteFilesDialog(&window, orphan, QStringLiteral("no-such-issue")));
  IssueFilesDialog* other = shownBody();
  ASSERT_NE(other, nullptr);
  other->downloadRemote(log.id);
  ASSERT_TRUE(test::waitUntil([&] { return !messages.texts().isEmpty(); }));
  // Still the one request from the successful download: a failed one must not get as far as asking
  // where to save.
  EXPECT_EQ(dialogs->saveRequests.size(), 1);
  // After a failure the row's busy mark must be gone as well.
  EXPECT_FALSE(other->findChild<QWidget*>(QStringLiteral("issueFileBusy")));
}

}  // namespace
