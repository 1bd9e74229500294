// The support-issue repository against the fake service over TLS, through the one authorised client as
// the application wires it.
#include <gtest/gtest.h>

#include "api/pb/issues.pb.h"
#include "data/api_client.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/issues_repository_impl.h"
#include "data/ws_token_manager.h"
#include "domain/usecases/issues_use_cases.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_session_test.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/task_failure.h"

namespace {

using test::FakeReply;

// Fixture for the issue tests. gtest builds a new object for each test, so accounts, workspace and
// issues start over every time. Members are initialised in the order they are declared. Nobody is
// signed in at first; a test picks its side with session.signIn, and may switch sides midway.
class IssuesRepositoriesTest : public test::FakeSessionTest {
 protected:
  QString supportLog(const QString& awaited) { return test::supportLogText(supportDir.path(), awaited); }
  // What a download fails with: (http, client key).
  template <typename T>
  std::pair<int, QString> apiFailure(QCoro::Task<T> task) {
    // Only ApiException is turned into a pair; another exception type leaves the helper and fails
    // the test. A missing client key becomes an empty text, so it cannot pass for a named one.
    try {
      test::runTask(std::move(task));
    } catch (const ApiException& e) {
      return {e.http, e.clientKey.value_or(QString())};
    }
    // The task finished without throwing. The expected pairs carry 0 or more, so -1 makes an
    // unexpected success visible.
    return {-1, QString()};
  }
  // Writes straight into the fake's data: it needs no sign-in and makes no RPC. The reporter is
  // always userId, so an issue of somebody else has to go through addIssue directly.
  std::string openIssue(const std::string& summary, const std::string& status = "open") {
    return backend.state().area<test::FakeIssues>().addIssue(
        {.reporterId = userId, .summary = summary, .status = status});
  }

  // The real use cases and repository sit on the session's client, so a check on a recorded
  // request covers the whole way from the call to the message received.
  IssuesUseCases issues{std::make_shared<IssuesRepositoryImpl>(session.authorizedClient)};
  std::string userId = backend.state().addAccount(
      {.email = "anna@example.com", .password = "Secret-1", .name = "Анна Иванова", .acl = 8});
  std::string adminId = backend.state().addAccount(
      {.email = "support@example.com", .password = "Secret-2", .name = "Поддержка", .acl = 2});
  // Has to stay below userId: its initialiser reads that string, which does not exist before its
  // own initialiser has run.
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  // Names and contents differ, so a swapped order shows. The first content starts with byte 0x89,
  // which is not valid UTF-8 there, so a detour through text would damage it. The escape ends at
  // "P", which is no hex digit.
  const QList<IssueAttachment> two{{QStringLiteral("screen.png"), QByteArray("\x89PNG first")},
                                   {QStringLiteral("notes.txt"), QByteArray("second")}};
};

TEST_F(IssuesRepositoriesTest, WithoutASignedInUserNothingIsSent) {
  EXPECT_EQ(test::failureOf(issues.listMine(20, 1, std::nullopt)), "Необходима авторизация");
  EXPECT_EQ(test::failureOf(issues.create("PK", QString(), QStringLiteral("logs.zip"), {},
                                          QStringLiteral("s"), std::nullopt)),
            "Необходима авторизация");
  // The texts alone could also come from a service's refusal; the zero count shows that the client
  // refused by itself.
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(IssuesRepositoriesTest, CreationSendsTheLogArchiveAndTheAttachmentsInOrder) {
  const test::FakeTokenPair user = session.signIn(userId);
  // Without a held workspace the bearer check below could not show that the user's token is
  // preferred.
  session.connectWorkspace(userId, workspaceId);
  const QByteArray log("PK\x03\x04 log archive of the day");
  const UserIssue created = test::runTask(
      issues.create(log, QStringLiteral("Отчёт пуст"), QStringLiteral("zenmor-logs-20261214-ab.zip"), two,
                    QStringLiteral("Пустой отчёт"), QString::fromStdString(workspaceId)));
  const auto call = backend.lastCall("/zenmor.IssuesService/CreateIssue");
  EXPECT_EQ(call->bearerToken(), user.accessToken);  // the user's, although a workspace is held
  EXPECT_TRUE(call->hasDeadlineOf(180));
  const auto& request = call->requestAs<zenmor::CreateIssueRequest>();
  EXPECT_EQ(request.workspace_id(), workspaceId);
  EXPECT_EQ(request.filename(), "zenmor-logs-20261214-ab.zip");
  EXPECT_EQ(request.data(), log.toStdString());
  // ASSERT and not EXPECT, because the indexed reads below would go out of range with fewer files.
  ASSERT_EQ(request.files_size(), 2);
  EXPECT_EQ(request.files(0).filename(), "screen.png");
  EXPECT_EQ(request.files(0).data(), "\x89PNG first");
  EXPECT_EQ(request.files(1).filename(), "notes.txt");

  EXPECT_EQ(created.status, QStringLiteral("open"));
  EXPECT_EQ(created.reporterEmail, QStringLiteral("anna@example.com"));
  ASSERT_EQ(created.files.size(), 2);
  // The stored files and the log archive come back as they went.
  const IssueLogFile second = test::runTask(issues.downloadFile(created.files[1].id, created.id));
  EXPECT_EQ(second.filename, QStringLiteral("notes.txt"));
  EXPECT_EQ(second.data, QByteArray("second"));
  EXPECT_TRUE(backend.lastCall("/zenmor.IssuesService/DownloadIssueFile")->hasDeadlineOf(180));
  const IssueLogFile archive = test::runTask(issues.downloadLog(created.id));
  EXPECT_EQ(archive.filename, QStringLiteral("zenmor-logs-20261214-ab.zip"));
  EXPECT_EQ(archive.data, log);

  // The support log shows the contents by their size only.
  const QString text = supportLog(QStringLiteral("IssuesService.DownloadIssueLog"));
  // The archive text is 27 bytes long, so "<bytes: 27>" is expected. The next check looks for the
  // readable tail of the archive, which would show even if the control bytes at its start were
  // written in escaped form.
  EXPECT_TRUE(text.contains(QStringLiteral("<bytes: %1>").arg(log.size()))) << text.toStdString();
  EXPECT_FALSE(text.contains(QStringLiteral("log archive of the day")));

  // Outside a workspace the id goes as an empty text; creation keeps the long deadline without files.
  test::runTask(
      issues.create(log, QString(), QStringLiteral("l.zip"), {}, QStringLiteral("Без файлов"), std::nullopt));
  const auto plain = backend.lastCall("/zenmor.IssuesService/CreateIssue");
  // The accessor returns an empty text for an unset field as well, so this does not tell the two
  // apart.
  EXPECT_EQ(plain->requestAs<zenmor::CreateIssueRequest>().workspace_id(), "");
  EXPECT_TRUE(plain->hasDeadlineOf(180));
}

TEST_F(IssuesRepositoriesTest, CommentsAndResolutionsGetTheLongDeadlineOnlyWithAttachments) {
  // The support side: the batches are theirs.
  session.signIn(adminId);
  // One issue serves all the cases, so the later ones run on an issue that has already been
  // commented on and resolved.
  const QString id = QString::fromStdString(openIssue("Ошибка при печати"));
  const QList<IssueAttachment> one{two[0]};
  const QStringList ids{id};
  const struct Case {
    const char* name;
    std::string path;
    // The lambdas are coroutines, whose captures live in the closure and not in the coroutine's
    // frame. The closures stay in the array until the test ends, and each task is run to its end
    // inside the loop, so the captured references hold.
    std::function<QCoro::Task<>(const QList<IssueAttachment>&)> call;
  } cases[] = {
      {"comment", "/zenmor.IssuesService/CreateIssueComment",
       [&](const QList<IssueAttachment>& files) -> QCoro::Task<> {
         co_await issues.addComment(QStringLiteral("Вот снимок"), files, id);
       }},
      {"comments", "/zenmor.IssuesService/CreateIssueCommentsBatch",
       [&](const QList<IssueAttachment>& files) -> QCoro::Task<> {
         co_await issues.addCommentsBatch(QStringLiteral("Вот снимок"), files, ids);
       }},
      {"resolution", "/zenmor.IssuesService/ResolveIssue",
       [&](const QList<IssueAttachment>& files) -> QCoro::Task<> {
         co_await issues.resolve(files, id, std::nullopt);
       }},
      {"resolutions", rpc::kIssuesResolveIssuesBatch,
       [&](const QList<IssueAttachment>& files) -> QCoro::Task<> {
         co_await issues.resolveBatch(files, ids, std::nullopt);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The empty list is a temporary passed by reference and lives until the end of this statement.
    // Keeping the task in a variable and running it later could leave the coroutine with a
    // dangling reference.
    test::runTask(c.call({}));
    EXPECT_TRUE(backend.lastCall(c.path)->hasDeadlineOf(20));
    test::runTask(c.call(one));
    EXPECT_TRUE(backend.lastCall(c.path)->hasDeadlineOf(180));
  }
  // A resolution without a note sends an empty one, a withdrawal without a reason an empty reason.
  EXPECT_EQ(
      backend.lastCall("/zenmor.IssuesService/ResolveIssue")->requestAs<zenmor::ResolveIssueRequest>().note(),
      "");
  // The issue was resolved by the cases above, so this also covers a withdrawal after a
  // resolution.
  test::runTask(issues.withdraw(id, std::nullopt));
  EXPECT_EQ(backend.lastCall("/zenmor.IssuesService/WithdrawIssue")
                ->requestAs<zenmor::WithdrawIssueRequest>()
                .reason(),
            "");
  EXPECT_EQ(test::runTask(issues.getIssue(id)).status, QStringLiteral("withdrawn"));
}

TEST_F(IssuesRepositoriesTest, TheThreadIsPolledAfterTheNewestCommentHeld) {
  const std::string id = openIssue("Не приходит письмо");
  test::FakeIssues& fake = backend.state().area<test::FakeIssues>();
  // Planted before support answers, so it is the older of the two comments in the thread.
  const std::string first = fake.addComment(id, userId, "Письмо не пришло");
  session.signIn(adminId);

  // The support side's answer moves the issue to in progress.
  const UserIssue answered =
      test::runTask(issues.addComment(QStringLiteral("Проверим"), {}, QString::fromStdString(id)));
  ASSERT_EQ(answered.comments.size(), 2);
  EXPECT_EQ(answered.comments[1].authorKind, QStringLiteral("admin"));
  EXPECT_EQ(answered.status, QStringLiteral("in_progress"));

  // The first argument is the comment already held, the second the issue. With the thread (first,
  // answer), passing the issue's own id brings 2 comments, passing the first comment 1, and
  // passing the answer 0.
  const IssueCommentPoll all =
      test::runTask(issues.pollComments(QString::fromStdString(id), QString::fromStdString(id)));
  EXPECT_EQ(all.comments.size(), 2);
  const IssueCommentPoll newer =
      test::runTask(issues.pollComments(QString::fromStdString(first), QString::fromStdString(id)));
  ASSERT_EQ(newer.comments.size(), 1);
  EXPECT_EQ(newer.comments[0].body, QStringLiteral("Проверим"));
  EXPECT_EQ(newer.status, QStringLiteral("in_progress"));
  EXPECT_TRUE(test::runTask(issues.pollComments(newer.comments[0].id, QString::fromStdString(id)))
                  .comments.isEmpty());

  test::runTask(issues.deleteComment(QString::fromStdString(first), QString::fromStdString(id)));
  EXPECT_EQ(test::runTask(issues.getIssue(QString::fromStdString(id))).comments.size(), 1);
  const auto& request = backend.lastCall("/zenmor.IssuesService/DeleteIssueComment")
                            ->requestAs<zenmor::DeleteIssueCommentRequest>();
  // deleteComment takes the comment before the issue, while the request has the issue in id and
  // the comment in comment_id. These two checks catch a mix-up.
  EXPECT_EQ(request.id(), id);
  EXPECT_EQ(request.comment_id(), first);
}

TEST_F(IssuesRepositoriesTest, TheListsCountIssuesPerStatus) {
  openIssue("Первое");
  openIssue("Второе");
  const std::string resolved = openIssue("Третье", "resolved");
  // A fourth issue from another reporter: listMine must leave it out (2 open + 1 resolved = 3) and
  // listAll must count it (4).
  backend.state().area<test::FakeIssues>().addIssue({.reporterId = adminId, .summary = "Чужое"});
  session.signIn(userId);

  // The counters ask for one issue of a status and read the total.
  EXPECT_EQ(test::runTask(issues.listMine(1, 1, QStringLiteral("open"))).total, 2);
  EXPECT_EQ(test::runTask(issues.listMine(1, 1, QStringLiteral("resolved"))).total, 1);
  EXPECT_EQ(test::runTask(issues.listMine(1, 1, QStringLiteral("in_progress"))).total, 0);
  const PaginatedIssues mine = test::runTask(issues.listMine(20, 1, std::nullopt));
  EXPECT_EQ(backend.lastCall("/zenmor.IssuesService/ListMyIssues")
                ->requestAs<zenmor::ListMyIssuesRequest>()
                .status(),
            "");
  ASSERT_EQ(mine.items.size(), 3);
  EXPECT_EQ(mine.items[0].summary, QStringLiteral("Третье"));  // newest first
  EXPECT_EQ(mine.totalPages, 1);
  // Page size first, then page number. Four issues at two a page make two pages, and the second
  // holds the remaining two.
  const PaginatedIssues all = test::runTask(issues.listAll(2, 2, std::nullopt));
  EXPECT_EQ(all.total, 4);
  EXPECT_EQ(all.page, 2);
  EXPECT_EQ(all.totalPages, 2);
  EXPECT_EQ(all.items.size(), 2);

  // Reopening several (the support side's root): the count is the answer's "deleted", unknown ids come
  // back as errors.
  session.signIn(adminId);
  const DeleteIssuesBatchResult reopened =
      test::runTask(issues.unresolveBatch({QString::fromStdString(resolved), QStringLiteral("nope")}));
  EXPECT_EQ(reopened.count, 1);
  EXPECT_EQ(reopened.errors.size(), 1);
  // listMine goes by the signed-in user, so the reporter has to be back: 2 open issues and the
  // reopened one make 3.
  session.signIn(userId);
  EXPECT_EQ(test::runTask(issues.listMine(1, 1, QStringLiteral("open"))).total, 3);
  session.signIn(adminId);
  EXPECT_EQ(test::runTask(issues.deleteBatch({QString::fromStdString(resolved)})).count, 1);
  // With one item a page the total of 3 has to come from the service's count, not from the items
  // returned.
  EXPECT_EQ(test::runTask(issues.listAll(1, 1, std::nullopt)).total, 3);
}

TEST_F(IssuesRepositoriesTest, ADownloadWithoutBytesFailsWithItsKeyAndBlankNamesGetDefaults) {
  session.signIn(userId);
  const QString id = QString::fromStdString(openIssue("Файлы"));
  // It has a name but no bytes, so the missing data alone causes the failure.
  zenmor::IssueFileContentResponse emptyFile;
  emptyFile.set_filename("a.txt");
  backend.queueReply("/zenmor.IssuesService/DownloadIssueFile", emptyFile);
  // The RPC itself succeeds; the exception is raised on the client's side and carries 0 as its
  // http value. The queued reply answers the call, so no file "f" has to exist.
  EXPECT_EQ(apiFailure(issues.downloadFile(QStringLiteral("f"), id)),
            std::make_pair(0, QStringLiteral("issues.file_download.failed")));
  backend.queueReply("/zenmor.IssuesService/DownloadIssueLog", zenmor::IssueLogContentResponse());
  EXPECT_EQ(apiFailure(issues.downloadLog(id)), std::make_pair(0, QStringLiteral("issues.download.failed")));

  // Names are trimmed first: two spaces leave nothing and give "file", while " logs-1.zip " below
  // only loses its spaces.
  zenmor::IssueFileContentResponse unnamed;
  unnamed.set_filename("  ");
  unnamed.set_data("bytes");
  backend.queueReply("/zenmor.IssuesService/DownloadIssueFile", unnamed);
  EXPECT_EQ(test::runTask(issues.downloadFile(QStringLiteral("f"), id)).filename, QStringLiteral("file"));
  zenmor::IssueLogContentResponse spaced;
  spaced.set_filename(" logs-1.zip ");
  spaced.set_data("PK");
  backend.queueReply("/zenmor.IssuesService/DownloadIssueLog", spaced);
  EXPECT_EQ(test::runTask(issues.downloadLog(id)).filename, QStringLiteral("logs-1.zip"));
  // The name is never set here; for a log the default is "logs.zip" and not "file".
  zenmor::IssueLogContentResponse blank;
  blank.set_data("PK");
  backend.queueReply("/zenmor.IssuesService/DownloadIssueLog", blank);
  EXPECT_EQ(test::runTask(issues.downloadLog(id)).filename, QStringLiteral("logs.zip"));
}

TEST_F(IssuesRepositoriesTest, ABatchRefusedForAnExpiredTokenRenewsAndIsSentOnceMore) {
  session.signIn(userId);
  const QStringList ids{QString::fromStdString(openIssue("Одно")),
                        QString::fromStdString(openIssue("Другое"))};
  // The refusal comes inside a successful reply, as a text in its error list, so the client has to
  // look into the answer to notice it.
  zenmor::ResolveIssuesBatchResponse expired;
  expired.add_errors("token expired");
  zenmor::ResolveIssuesBatchResponse done;
  done.set_resolved(2);
  // Replies are used in the order they are queued: the refusal meets the first attempt, the
  // success the one after the renewal.
  backend.queueReply(rpc::kIssuesResolveIssuesBatch, expired);
  backend.queueReply(rpc::kIssuesResolveIssuesBatch, done);
  EXPECT_EQ(test::runTask(issues.resolveBatch({}, ids, QStringLiteral("Готово"))).count, 2);
  EXPECT_EQ(backend.callCount(rpc::kIssuesResolveIssuesBatch), 2);
  EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 1);

  // Refused again after the renewal: an ApiException, no raw gRPC error.
  backend.clearCalls();
  // The counts start from zero after clearCalls; otherwise the check below would see 4 batch calls
  // instead of 2. Two calls also mean that there is no third attempt.
  backend.queueReply(rpc::kIssuesResolveIssuesBatch, expired);
  backend.queueReply(rpc::kIssuesResolveIssuesBatch, expired);
  const std::string failure = test::failureOf(issues.resolveBatch({}, ids, std::nullopt));
  // rfind with position 0 looks only at the start, so this tests for a prefix.
  EXPECT_EQ(failure.rfind("ApiException", 0), 0u) << failure;
  EXPECT_NE(failure.find("token expired"), std::string::npos) << failure;
  EXPECT_EQ(backend.callCount(rpc::kIssuesResolveIssuesBatch), 2);

  // Other texts are a result, failures and all.
  backend.clearCalls();
  zenmor::ResolveIssuesBatchResponse partly;
  partly.add_errors("issue 1: already resolved");
  partly.add_errors("issue 2: not found");
  backend.queueReply(rpc::kIssuesResolveIssuesBatch, partly);
  // Neither text speaks of an expired token, so nothing is renewed or resent. The resolved count
  // was left unset and reads 0.
  const ResolveIssuesBatchResult result = test::runTask(issues.resolveBatch({}, ids, std::nullopt));
  EXPECT_EQ(result.count, 0);
  EXPECT_EQ(result.errors,
            (QStringList{QStringLiteral("issue 1: already resolved"), QStringLiteral("issue 2: not found")}));
  EXPECT_EQ(backend.callCount(rpc::kIssuesResolveIssuesBatch), 1);
  EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 0);
}

}  // namespace
