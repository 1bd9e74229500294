// The operation table: support issues, all with the user's token, also while a workspace is held; the
// creation and both downloads with the 180 s deadline of file transfers, comments and resolutions with it
// only when they carry attachments (the issuesRows carry none; the repository tests send both kinds).
#include "api/pb/issues.pb.h"
#include "data/api_client.h"
#include "data/models/issues_models.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_service_state.h"
#include "support/api_client_table.h"

namespace {

using Context = test::ApiRowContext;
using Task = QCoro::Task<>;

// An issue of the row's own, reported by the row's user with one attached file.
QString issueOf(const Context& x) {
  // Writes the issue straight into the fake's state and returns its id. The single file matters:
  // fileOf reads the file at index 0. Calling this twice adds two issues, so a row that needs the
  // id twice must keep it in a variable.
  return QString::fromStdString(
      x.state->area<test::FakeIssues>().addIssue({.reporterId = x.userId.toStdString(),
                                                  .summary = "Не открывается отчёт",
                                                  .files = {{"screen.png", "png"}}}));
}

// Looks the issue up in the fake and takes the id of its first file, which the fake holds and the
// row could not know beforehand. The issue must exist and have at least one file; an id from
// issueOf meets both conditions.
QString fileOf(const Context& x, const QString& issueId) {
  return QString::fromStdString(
      x.state->area<test::FakeIssues>().issue(issueId.toStdString())->files(0).id());
}

// Builds the braced list inside an ordinary function, so the batch rows can call it within a
// co_await expression without a braced temporary there.
QStringList issuesOf(const Context& x) {
  return {issueOf(x)};
}

// Named here: GCC 12 destroys a braced temporary inside a co_await expression twice.
const QList<IssueAttachment> noFiles;

// Rows that act on an existing issue make one of their own while the arguments are evaluated,
// before the client method is entered. They therefore work in whatever order they run, and a row
// that deletes or withdraws its issue takes nothing from another.
const test::ApiRowGroup issuesRows(
    "IssuesService",
    {
        {"ListIssues", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task { co_await c.listIssues(QString(), 20, 1, std::nullopt); }},
        {"ListMyIssues", TokenMode::user, 20,
         [](ApiClient& c, const Context&) -> Task {
           // Passes a status text where ListIssues leaves its last argument unset, so both forms
           // of the filter are sent.
           co_await c.listMyIssues(QString(), 1, 1, test::heapText(u"open"));
         }},
        {"GetIssue", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.getIssue(QString(), issueOf(x)); }},
        {"CreateIssue", TokenMode::user, 180,
         [](ApiClient& c, const Context& x) -> Task {
           // The four bytes are the signature that opens a ZIP archive, in keeping with the .zip
           // name. The log goes as an argument of its own, apart from the attachments, so the row
           // carries a file and the long deadline although noFiles is empty.
           co_await c.createIssue(QString(), QByteArrayLiteral("PK\x03\x04"), test::heapText(u"Описание"),
                                  test::heapText(u"zenmor-logs.zip"), noFiles, test::heapText(u"Ошибка"),
                                  x.workspaceId);
         }},
        {"CreateIssueComment", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // With noFiles the comment is text only, which is why the short deadline applies; an
           // attachment here would call for 180.
           co_await c.createIssueComment(QString(), test::heapText(u"Спасибо"), noFiles, issueOf(x));
         }},
        {"CreateIssueCommentsBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The batch holds one issue, and the same text goes to the whole list.
           co_await c.createIssueCommentsBatch(QString(), test::heapText(u"Проверяем"), noFiles, issuesOf(x));
         }},
        {"PollIssueComments", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Kept in a variable because the call takes the id twice; two issueOf calls would name
           // two different issues.
           const QString id = issueOf(x);
           co_await c.pollIssueComments(QString(), id, id);
         }},
        {"DeleteIssueComment", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The comment and the deletion must refer to the same issue, so its id is fetched once.
           const QString id = issueOf(x);
           // The comment is written by the row's own user directly into the fake, which returns
           // the id that the deletion needs.
           const QString comment = QString::fromStdString(x.state->area<test::FakeIssues>().addComment(
               id.toStdString(), x.userId.toStdString(), "Лишний комментарий"));
           // The comment id comes before the issue id; both are strings, so the compiler would not
           // notice a swap.
           co_await c.deleteIssueComment(QString(), comment, id);
         }},
        {"ResolveIssue", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Resolves without files and without a text; the batch row below passes a text instead,
           // so both forms are sent.
           co_await c.resolveIssue(QString(), noFiles, issueOf(x), std::nullopt);
         }},
        {"ResolveIssuesBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The shared empty list keeps this batch at the short deadline, as for the single
           // resolution.
           co_await c.resolveIssuesBatch(QString(), noFiles, issuesOf(x), test::heapText(u"Исправлено"));
         }},
        {"DeleteIssueResolution", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The row makes its own issue and does not build on the ResolveIssue row.
           co_await c.deleteIssueResolution(QString(), issueOf(x));
         }},
        {"DeleteIssueResolutionsBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // One fresh issue in a list, independent of the batch that resolves.
           co_await c.deleteIssueResolutionsBatch(QString(), issuesOf(x));
         }},
        {"WithdrawIssue", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // The issue was reported by the row's own user, so the withdrawal comes from its
           // reporter. The optional last argument stays unset.
           co_await c.withdrawIssue(QString(), issueOf(x), std::nullopt);
         }},
        {"DeleteIssue", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task { co_await c.deleteIssue(QString(), issueOf(x)); }},
        {"DeleteIssuesBatch", TokenMode::user, 20,
         [](ApiClient& c, const Context& x) -> Task {
           // Deletes only the issue made for this row, so the other rows keep theirs.
           co_await c.deleteIssuesBatch(QString(), issuesOf(x));
         }},
        {"DownloadIssueFile", TokenMode::user, 180,
         [](ApiClient& c, const Context& x) -> Task {
           // The file id is valid only together with the issue that holds the file, so fileOf and
           // the download have to share this id.
           const QString id = issueOf(x);
           // The file id goes first and the issue id second.
           co_await c.downloadIssueFile(QString(), fileOf(x, id), id);
         }},
        {"DownloadIssueLog", TokenMode::user, 180,
         [](ApiClient& c, const Context& x) -> Task { co_await c.downloadIssueLog(QString(), issueOf(x)); }},
    });

}  // namespace
