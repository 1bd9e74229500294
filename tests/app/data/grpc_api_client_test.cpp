// GrpcApiClient against the fake service over TLS: what goes out (path, token, deadline, fields), what
// comes back, how failures arrive, and what the support log keeps of it.
#include "data/grpc_api_client.h"
#include "data/grpc_api_client_call.h"

#include "api/pb/auth.pb.h"
#include "api/pb/grpc_error.h"
#include "api/pb/issues.pb.h"
#include "api/pb/legal.pb.h"
#include "api/pb/root.pb.h"
#include "api/pb/user.client.h"
#include "api/pb/user.pb.h"
#include "core/app_paths.h"
#include "core/log_redaction.h"
#include "core/support_log_writer.h"
#include "data/api_exception.h"
#include "data/models/auth_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/user_models.h"
#include "domain/entities/issue.h"
#include "domain/entities/micro_date_time.h"
#include "domain/entities/ws_stock.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_client.h"
#include "helpers/theme/theme_customizer.h"
#include "support/held_window_watch.h"
#include "support/hostile_answers.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/thread_cpu.h"

#include <QDir>
#include <QFile>
#include <QFuture>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>

#include <google/protobuf/timestamp.pb.h>
#include <grpc/grpc.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <functional>
#include <iostream>

namespace {

using test::FakeReply;
using namespace std::chrono_literals;

// The frame's shared conversions.
using Frame = GrpcApiCalls;

// Unlike a client test with made-up tokens, these tests leave the fake's token check on, so a test
// that needs a token gets one from `backend.state().signIn(userId)`. The declaration order
// matters: `clientPtr` and `userId` are both initialised from `backend`, and on the way out the
// client is destroyed before the service. The one account, with its password and its acl of 8, is
// what the sign-in and user checks refer to.
class GrpcApiClientTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(logDir.isValid());
    AppPaths::setSupportDirectoryForTesting(logDir.path());
  }
  void TearDown() override {
    // The support log's entries go to the directory set when they are handed to its writer, a turn of the
    // event loop after they were logged: entries of this test still queued would land in the next test's
    // log. Waiting until they are written waits them out.
    const QFuture<void> written = whenSupportLogWritten();
    test::waitUntil([&] { return written.isFinished(); });
    // This must stay after the wait: with the override taken away earlier, entries still queued
    // would be written to another directory.
    AppPaths::resetForTesting();
    // The customizer is shared by the whole process and one test switches its language to Russian;
    // without this, later tests would see messages in that language.
    ThemeCustomizer::resetForTesting();
  }

  // Everything in the support log so far, once it holds `awaited`.
  QString supportLog(const QString& awaited) { return test::supportLogText(logDir.path(), awaited); }
  // The first two lines of each entry: "REQ <time>" and the call line, as "REQ <call line>".
  QStringList entryHeads(const QString& log) {
    // Entries are separated by a blank line. The first three letters of line one give the kind,
    // REQ, RES or ERR, and drop the time, which changes from run to run; line two is added as it
    // is. An entry with fewer than two lines is skipped.
    QStringList heads;
    for (const QString& entry : log.split(QStringLiteral("\n\n"), Qt::SkipEmptyParts)) {
      const QStringList lines = entry.split(u'\n');
      if (lines.size() >= 2) heads << lines[0].left(3) + u' ' + lines[1];
    }
    return heads;
  }

  QTemporaryDir logDir;
  test::FakeBackend backend;
  std::unique_ptr<GrpcApiClient> clientPtr = test::grpcClientFor(backend);
  GrpcApiClient& client = *clientPtr;
  std::string userId = backend.state().addAccount(
      {.email = "anna@example.com", .password = "Old-Secret-1", .name = "Анна Иванова", .acl = 8});
};

TEST_F(GrpcApiClientTest, SendsEachCallWithItsPathTokenAndDeadline) {
  // The rows run from top to bottom, and sign-in stands above the password change, so
  // "Old-Secret-1" is still the account's password when `login` uses it. Lambdas around methods
  // that yield a value await and drop it, which gives every row the same `Task<>` type.
  const struct Case {
    const char* name;
    std::string path;
    bool withToken;
    int deadline;
    std::function<QCoro::Task<>(GrpcApiClient&, QString token)> call;
  } cases[] = {
      {"sign-in, public", "/zenmor.AuthService/Login", false, 20,
       [](GrpcApiClient& c, QString) -> QCoro::Task<> {
         co_await c.login(QStringLiteral("anna@example.com"), QStringLiteral("Old-Secret-1"));
       }},
      {"password reset mail, public", "/zenmor.AuthService/RequestPasswordReset", false, 45,
       [](GrpcApiClient& c, QString) {
         return c.requestPasswordReset(QStringLiteral("anna@example.com"), QStringLiteral("EN-gb"));
       }},
      {"legal bundle, public", "/zenmor.LegalService/GetCurrentBundle", false, 20,
       [](GrpcApiClient& c, QString) -> QCoro::Task<> { co_await c.getCurrentLegalBundle(); }},
      {"current user", rpc::kUserGetCurrentUser, true, 20,
       [](GrpcApiClient& c, QString token) -> QCoro::Task<> { co_await c.getCurrentUser(token); }},
      {"password change", "/zenmor.UserService/ChangePassword", true, 20,
       [](GrpcApiClient& c, QString token) {
         return c.changePassword(token, QStringLiteral("New-2"), QStringLiteral("New-2"),
                                 QStringLiteral("Old-Secret-1"));
       }},
      {"avatar upload, a file", "/zenmor.UserService/UploadAvatar", true, 180,
       [](GrpcApiClient& c, QString token) -> QCoro::Task<> {
         co_await c.uploadAvatar(token, QByteArray("png"), QStringLiteral("me.png"));
       }},
      {"sign-out", "/zenmor.AuthService/Logout", true, 20,
       [](GrpcApiClient& c, QString token) { return c.logout(token); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every row signs in afresh, so none depends on what an earlier one, such as the password
    // change, did to the token it used.
    const test::FakeTokenPair tokens = backend.state().signIn(userId);
    ASSERT_NO_THROW(test::runTask(c.call(client, QString::fromStdString(tokens.accessToken))));
    const auto call = backend.lastCall(c.path);
    ASSERT_TRUE(call);
    if (c.withToken) {
      EXPECT_EQ(call->authorization(), "Bearer " + tokens.accessToken);
    } else {
      EXPECT_FALSE(call->authorization());
    }
    EXPECT_TRUE(call->hasDeadlineOf(c.deadline)) << call->deadlineSeconds().value_or(-1);
  }
  // "EN-gb" was passed in: the case is ignored and the region dropped.
  EXPECT_EQ(backend.lastCall("/zenmor.AuthService/RequestPasswordReset")
                ->requestAs<zenmor::RequestPasswordResetRequest>()
                .language(),
            "en");
  const auto& change =
      backend.lastCall("/zenmor.UserService/ChangePassword")->requestAs<zenmor::ChangePasswordRequest>();
  EXPECT_EQ(change.old_password(), "Old-Secret-1");
  EXPECT_EQ(change.new_password(), "New-2");
  EXPECT_EQ(change.confirm_password(), "New-2");
}

TEST_F(GrpcApiClientTest, TurnsAnswersIntoModels) {
  // The fake answers this sign-in from its own account data, and the token it yields is the one
  // the next calls use.
  const TokenPairModel pair =
      test::runTask(client.login(QStringLiteral("anna@example.com"), QStringLiteral("Old-Secret-1")));
  EXPECT_FALSE(pair.accessToken.isEmpty());
  EXPECT_FALSE(pair.refreshToken.isEmpty());

  const UserModel user = test::runTask(client.getCurrentUser(pair.accessToken));
  EXPECT_EQ(user.id.toStdString(), userId);
  EXPECT_EQ(user.name, QStringLiteral("Анна Иванова"));
  EXPECT_EQ(user.acl, 8);

  // The queued answer stands in for the fake's own, so that id and size are known values to
  // compare with.
  zenmor::AvatarResponse stored;
  stored.set_id("avatar-1");
  stored.set_content_type("image/png");
  stored.set_size(3);
  backend.queueReply("/zenmor.UserService/UploadAvatar", stored);
  const AvatarModel avatar =
      test::runTask(client.uploadAvatar(pair.accessToken, "png", QStringLiteral("me.png")));
  EXPECT_EQ(avatar.id, QStringLiteral("avatar-1"));
  EXPECT_EQ(avatar.size, 3);

  const LegalBundle bundle = test::runTask(client.getCurrentLegalBundle());
  EXPECT_EQ(bundle.bundleId, QStringLiteral("fake-legal-bundle"));
  ASSERT_EQ(bundle.documents.size(), 3);
  EXPECT_EQ(bundle.documents[0].kind, QStringLiteral("offer"));
}

// The answer is decoded on a decoding thread: the conversion runs there, and only its value comes back to
// the interface thread.
TEST_F(GrpcApiClientTest, AnAnswerIsConvertedAwayFromTheInterfaceThread) {
  // The lower-level `GrpcApiCalls` is used directly, as it lets the test pass in its own
  // conversion. The second argument is a function that supplies the certificate when asked; it
  // holds its own copy of the text.
  GrpcApiCalls calls(QString::fromStdString(backend.target()),
                     [pem = backend.caCertificatePem()] { return pem; });
  const QString token = QString::fromStdString(backend.state().signIn(userId).accessToken);
  QThread* const ui = QThread::currentThread();
  // Atomic, because the conversion counts on another thread while the checks read on this one.
  std::atomic<int> converted{0};
  std::atomic<int> convertedOnUi{0};
  // The lambda refers to the counters and to `ui` on this stack frame. That is sound because
  // `runTask` returns with the call's value before any of them goes out of scope.
  auto convert = [&](const zenmor::UserResponse& reply) {
    ++converted;
    if (QThread::currentThread() == ui) ++convertedOnUi;
    return textOf(reply.user().email());
  };
  auto call = calls.call(QStringLiteral("UserService.GetCurrentUser"), zenmor::GetCurrentUserRequest(),
                         &zenmor::UserServiceClient::getCurrentUser, calls.bearer(token), convert);
  EXPECT_EQ(test::runTask(std::move(call)), QStringLiteral("anna@example.com"));
  // Both counters are needed: `convertedOnUi` would also be zero if the conversion had never run.
  EXPECT_EQ(converted.load(), 1);
  EXPECT_EQ(convertedOnUi.load(), 0);
}

// A page answered with millions of tiny rows (within the receive limit) keeps the rows asked for: the rest
// is skipped on the wire, away from the interface thread, which waits without being held. Parsed and cut
// there, 2,000,000 users held it for seconds.
TEST_F(GrpcApiClientTest, APageOfMillionsOfTinyRowsKeepsTheRowsAskedWithoutHoldingTheInterfaceThread) {
  const QString token = QString::fromStdString(backend.state().signIn(userId).accessToken);
  zenmor::UsersListResponse page;
  // The queued answer holds one real row, and the appender adds 2,000,000 more behind it, so
  // "u-own" is the first row and the total is 2000001. At 20 rows a page that makes 100001 pages,
  // the last one holding a single row.
  page.add_users()->set_id("u-own");
  page.set_total(2000001);
  page.set_page(1);
  page.set_total_pages(100001);
  backend.queueReply(rpc::kRootListUsers, page);
  // Protobuf lets encoded messages be joined: repeated fields of the second part are added to
  // those of the first. That is why rows can be appended as bytes without building a message of
  // that size.
  backend.setResponseAppender(rpc::kRootListUsers, [](const test::FakeCall&) {
    return test::tinyRows(zenmor::UsersListResponse::descriptor(), 2000000);
  });
  // Lets events left over from the set-up run first, so that they don't count in the measurements.
  test::processEventsFor(50ms);
  // Two measures are taken because they catch different faults. The watch sees how long the
  // interface thread was kept from its events, even while it was merely blocked; the CPU time
  // shows work done there in many short pieces, none of which would hold it for long.
  test::HeldWindowWatch held;
  const qint64 cpuBefore = test::threadCpuMs();
  const UsersListPaginatedDto users =
      test::runTask(client.listUsers(token, 20, 1, std::nullopt, std::nullopt, std::nullopt), 120s);
  const qint64 cpuMs = test::threadCpuMs() - cpuBefore;
  const qint64 heldMs = held.longestMs();
  backend.clearResponseAppender(rpc::kRootListUsers);
  std::cout << "  2,000,000 rows: the interface thread " << cpuMs << " ms, held at most " << heldMs << " ms"
            << std::endl;
  // One row is "u-own" and 19 come from the appended ones. The total is still the 2000001 the
  // answer states, not the number of rows kept.
  ASSERT_EQ(users.items.size(), 20);
  EXPECT_EQ(users.items.front().id, QStringLiteral("u-own"));
  EXPECT_EQ(users.total, 2000001);
  EXPECT_LE(heldMs, 250);
  EXPECT_LE(cpuMs, 250);
}

TEST_F(GrpcApiClientTest, RefusesALegalBundleWithAnUnreadableDate) {
  zenmor::LegalBundleResponse bundle;
  bundle.set_bundle_id("b");
  bundle.set_published_at("2024-01-15T09:00:00Z");
  // The bundle's own date is readable and only the document's is not, so the test also shows that
  // dates inside the document list are checked.
  bundle.add_documents()->set_published_at("15.01.2024");
  backend.queueReply("/zenmor.LegalService/GetCurrentBundle", bundle);
  // The service answered properly, so the failure is an `invalid_argument` from the conversion and
  // not an `ApiException`. The log below reflects this: the answer is logged as RES first, and the
  // failed conversion follows as an ERR entry of its own.
  EXPECT_THROW(test::runTask(client.getCurrentLegalBundle()), std::invalid_argument);
  const QString log = supportLog(QStringLiteral("ERR "));
  EXPECT_EQ(entryHeads(log), (QStringList{
                                 "REQ gRPC LegalService.GetCurrentBundle LegalService.GetCurrentBundle",
                                 "RES gRPC LegalService.GetCurrentBundle LegalService.GetCurrentBundle",
                                 "ERR gRPC LegalService.GetCurrentBundle LegalService.GetCurrentBundle",
                             }));
}

// Runs the task and hands back the `ApiException` it fails with. If the call succeeds, the test is
// marked as failed and an empty exception is returned, so the caller's comparisons can still run.
// An exception of another type is not caught here and ends the test.
ApiException failureOf(QCoro::Task<UserModel> task) {
  try {
    test::runTask(std::move(task));
  } catch (const ApiException& e) {
    return e;
  }
  ADD_FAILURE() << "the call did not fail with ApiException";
  return {};
}

TEST_F(GrpcApiClientTest, ServiceErrorsArriveAsApiException) {
  ThemeCustomizer::instance().currentLanguage = Language::languages().at(1);  // Russian
  const QString token = QString::fromStdString(backend.state().signIn(userId).accessToken);
  // The columns after the reply are the expected HTTP status, service code, gRPC status, message
  // and client key. A client key is expected just where the service gave no code of its own that
  // counts. The foreign-domain row does carry 21005, but under another domain, so the code is
  // dropped and HTTP is 0. In the last row the trailer decides: the gRPC status is 13, INTERNAL,
  // yet "http-status" 413 makes it a payload that is too large.
  const struct Case {
    const char* name;
    FakeReply reply;
    int http;
    std::optional<int> code;
    int grpc;
    QString message;
    std::optional<QString> clientKey;
  } cases[] = {
      {"the service's detail in the UI language",
       FakeReply::serviceError({.code = 21005,
                                .http = 403,
                                .grpc = grpc::StatusCode::PERMISSION_DENIED,
                                .messageEn = "E-mail not verified",
                                .messageRu = "E-mail не подтверждён",
                                .detail = "verify first"}),
       403, 21005, 7, QStringLiteral("E-mail не подтверждён"), std::nullopt},
      {"a foreign domain",
       FakeReply::serviceError({.code = 21005, .http = 403, .messageEn = "Nope", .domain = "x.example"}), 0,
       std::nullopt, 9, QStringLiteral("Nope"), QStringLiteral("common.unknown_error")},
      {"deadline exceeded", FakeReply::deadlineExceeded(), 408, std::nullopt, 4,
       QStringLiteral("Deadline Exceeded"), QStringLiteral("common.timeout")},
      {"resource exhausted", FakeReply::status(grpc::StatusCode::RESOURCE_EXHAUSTED, "Too large"), 413,
       std::nullopt, 8, QStringLiteral("Too large"), QStringLiteral("common.payload_too_large")},
      {"HTTP 413 in the trailers",
       FakeReply::status(grpc::StatusCode::INTERNAL, "proxy").withTrailer("http-status", "413"), 413,
       std::nullopt, 13, QStringLiteral("proxy"), QStringLiteral("common.payload_too_large")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // One queued reply serves one call, so each round sees its own row's failure.
    backend.queueReply(rpc::kUserGetCurrentUser, c.reply);
    const ApiException e = failureOf(client.getCurrentUser(token));
    EXPECT_EQ(e.http, c.http);
    EXPECT_EQ(e.code, c.code);
    EXPECT_EQ(e.grpc, c.grpc);
    EXPECT_EQ(e.message, c.message);
    EXPECT_EQ(e.clientKey, c.clientKey);
  }
  // The first case in full: both texts, English first, and the detail.
  backend.queueReply(rpc::kUserGetCurrentUser, cases[0].reply);
  const ApiException full = failureOf(client.getCurrentUser(token));
  ASSERT_TRUE(full.texts);
  ASSERT_EQ(full.texts->size(), 2);
  EXPECT_EQ((*full.texts)[0].toString(), QStringLiteral("en: E-mail not verified"));
  EXPECT_EQ((*full.texts)[1].toString(), QStringLiteral("ru: E-mail не подтверждён"));
  EXPECT_EQ(full.detail, QStringLiteral("verify first"));

  // The fake's own refusal of a stale token is the service's code, too.
  backend.state().expireToken(token.toStdString());
  // Nothing is queued now, so the refusal comes from the fake's check of the expired token:
  // service code 20002 with HTTP 401 and gRPC 16, UNAUTHENTICATED.
  const ApiException expired = failureOf(client.getCurrentUser(token));
  EXPECT_EQ(expired.code, 20002);
  EXPECT_EQ(expired.http, 401);
  EXPECT_EQ(expired.grpc, 16);
}

TEST_F(GrpcApiClientTest, UnreachableServiceIsANetworkErrorUntilItIsBack) {
  const QString token = QString::fromStdString(backend.state().signIn(userId).accessToken);
  backend.stop();
  const ApiException down = failureOf(client.getCurrentUser(token));
  // gRPC reports 14, UNAVAILABLE, for a service it can't reach; the client turns that into HTTP
  // 503 and its network error key.
  EXPECT_EQ(down.http, 503);
  EXPECT_EQ(down.grpc, 14);
  EXPECT_EQ(down.clientKey, QStringLiteral("common.network_error"));

  backend.start();
  // The channel retries its connection after a back-off of its own.
  bool back = false;
  // Up to 50 attempts with 200 ms after each failed one, so about ten seconds of waiting before
  // the test gives up. The pause keeps the event loop running. The same token is used throughout,
  // which relies on the fake keeping its sign-ins over a stop and start.
  for (int attempt = 0; attempt < 50 && !back; ++attempt) {
    try {
      test::runTask(client.getCurrentUser(token));
      back = true;
    } catch (const ApiException&) {
      test::processEventsFor(200ms);
    }
  }
  EXPECT_TRUE(back);
}

TEST_F(GrpcApiClientTest, RefusesServersItCannotVerify) {
  const test::CertificateAuthority stranger("Stranger CA");
  test::FakeBackend misnamed({.certificateNames = {"service.example"}});
  // Two separate reasons for refusal: here the client trusts an authority that did not sign the
  // server's certificate, and below the authority is right but the certificate is made out to
  // "service.example", which is not the name the client connects to.
  const auto trustingAStranger = test::grpcClientFor(backend, stranger.certificatePem());
  const auto toAMisnamedServer = test::grpcClientFor(misnamed);
  for (GrpcApiClient* c : {trustingAStranger.get(), toAMisnamedServer.get()}) {
    try {
      test::runTask(c->getCurrentLegalBundle());
      ADD_FAILURE() << "the call went through";
    } catch (const ApiException& e) {
      // The status is 14, the same as for a service that is down, so the client key is what tells
      // a server that failed verification from a network error.
      EXPECT_EQ(e.grpc, 14);
      EXPECT_EQ(e.clientKey, QStringLiteral("common.server_not_verified"));
    }
  }
  // The TLS handshake fails before a request can go out, so neither server has recorded a call.
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_EQ(misnamed.callCount(), 0);
}

// gRPC's own variable names a roots file it trusts when a channel is given none: the product's roots are
// always given, so a file named there (here the fake's authority) wins no trust.
TEST_F(GrpcApiClientTest, TheProductTrustsOnlyThePlatformsRootsWhateverGrpcsVariableNames) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  const QString rootsFile = dir.filePath(QStringLiteral("roots.pem"));
  QFile file(rootsFile);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(QByteArray::fromStdString(backend.caCertificatePem()));
  // Closing writes out what the file object still buffers; gRPC would otherwise find an incomplete
  // file under that name.
  file.close();
  // `qgetenv` returns a null array for a variable that isn't set and an empty, non-null one for a
  // variable set to nothing. The restoring code below asks `isNull` for that reason and removes
  // the variable again only in the first case.
  const QByteArray previous = qgetenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH");
  qputenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", QFile::encodeName(rootsFile));

  const QByteArray roots = GrpcApiClient::productRoots();
  EXPECT_TRUE(roots.contains("-----BEGIN CERTIFICATE-----"));
  // The refusal below proves something only if the fake's authority is missing from the roots
  // passed in, and if those roots aren't empty, as an empty set would count as none given.
  EXPECT_FALSE(roots.contains(QByteArray::fromStdString(backend.caCertificatePem())));
  GrpcApiClient product(QString::fromStdString(backend.target()), roots);
  try {
    test::runTask(product.getCurrentLegalBundle());
    ADD_FAILURE() << "the call went through";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.grpc, 14);
  }
  if (previous.isNull()) {
    qunsetenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH");
  } else {
    qputenv("GRPC_DEFAULT_SSL_ROOTS_FILE_PATH", previous);
  }
  EXPECT_EQ(backend.callCount(), 0);
}

// The program makes its clients at start-up, before its first screen; gRPC, its threads and the parsing
// of the trusted roots wait for the first remote call, and a client that never calls starts none of it.
TEST(GrpcApiClientChannelTest, NothingOfGrpcRunsBeforeTheFirstCall) {
  // The state belongs to the whole process, and gRPC may finish shutting down a little after its
  // last object is gone, hence the wait. This is a plain TEST without the fixture, whose fake
  // service would itself keep gRPC running.
  ASSERT_TRUE(test::waitUntil([] { return grpc_is_initialized() == 0; }, 5s))
      << "an earlier test left a gRPC object behind";
  {
    // The inner block destroys both clients before the last check, which needs them gone.
    GrpcApiClient product;
    GrpcApiClient unreachable(QStringLiteral("127.0.0.1:1"), GrpcApiClient::productRoots());
    EXPECT_EQ(grpc_is_initialized(), 0);
    // Nothing is expected to listen at this address, so the call fails, but trying it is enough to
    // start gRPC.
    EXPECT_THROW(test::runTask(unreachable.getCurrentLegalBundle()), ApiException);
    EXPECT_NE(grpc_is_initialized(), 0);
  }
  // And it ends once the clients are gone.
  EXPECT_TRUE(test::waitUntil([] { return grpc_is_initialized() == 0; }, 5s));
}

TEST_F(GrpcApiClientTest, EmptyTokenFailsBeforeAnythingIsSentOrLogged) {
  try {
    test::runTask(client.logout(QString()));
    ADD_FAILURE() << "logout went through";
  } catch (const ApiException& e) {
    // The client makes this failure itself: it uses the HTTP status for a missing sign-in and
    // leaves `grpc` unset, because no gRPC call took place.
    EXPECT_EQ(e.http, 401);
    EXPECT_EQ(e.message, QStringLiteral("Необходима авторизация"));
    EXPECT_EQ(e.clientKey, QStringLiteral("auth.unauthorized"));
    EXPECT_FALSE(e.grpc);
  }
  // Log entries are written a turn of the event loop after they are logged, so looking at once
  // would find nothing even if something had been logged.
  test::processEventsFor(50ms);
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_FALSE(QDir(logDir.path() + QStringLiteral("/logs/support")).exists());
}

// Qt's message handler is a plain function pointer, so the lambda installed as one can't capture
// anything; it reaches the lines through this function. The list lives as long as the process, so
// a test that uses it clears it first.
QStringList& developerLog() {
  static QStringList lines;
  return lines;
}

TEST_F(GrpcApiClientTest, LogsEachCallAsRequestAndResponse) {
  developerLog().clear();
  // The earlier handler is kept and put back before the developer log is compared. Until then the
  // checks must not be fatal ones, since leaving early would keep this handler installed for the
  // tests that follow.
  const QtMessageHandler previous =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext& context, const QString& message) {
        developerLog() << QString::fromUtf8(context.category) + u' ' + message;
      });
  const QString token = QString::fromStdString(backend.state().signIn(userId).accessToken);
  test::runTask(client.getCurrentUser(token));
  backend.queueReply(rpc::kUserGetCurrentUser,
                     FakeReply::serviceError({.code = 20003,
                                              .http = 401,
                                              .grpc = grpc::StatusCode::UNAUTHENTICATED,
                                              .messageEn = "Invalid token"}));
  EXPECT_THROW(test::runTask(client.getCurrentUser(token)), ApiException);

  // Waits for the last entry expected, so the earlier ones are in the text as well. An error sent
  // by the service is logged as a RES entry with its status added, not as ERR.
  const QString log = supportLog(QStringLiteral("[16 UNAUTHENTICATED]"));
  EXPECT_EQ(entryHeads(log),
            (QStringList{
                "REQ gRPC UserService.GetCurrentUser UserService.GetCurrentUser",
                "RES gRPC UserService.GetCurrentUser UserService.GetCurrentUser",
                "REQ gRPC UserService.GetCurrentUser UserService.GetCurrentUser",
                "RES gRPC UserService.GetCurrentUser UserService.GetCurrentUser [16 UNAUTHENTICATED]",
            }));
  EXPECT_TRUE(log.contains(QStringLiteral("\"anna@example.com\"")));
  EXPECT_TRUE(log.contains(QStringLiteral("\"reason\": \"20003\"")));
  // The bearer token never reaches the log.
  EXPECT_FALSE(log.contains(token));

  qInstallMessageHandler(previous);
  // `clientKey` is null because the service supplied its own code, 20003. The reply has no Russian
  // text, so the message is the English one.
  EXPECT_TRUE(developerLog().contains(
      QStringLiteral("AppError gRPC UserService.GetCurrentUser code=20003 http=401 grpc=16 clientKey=null "
                     "message=Invalid token")))
      << developerLog().join(u'\n').toStdString();
}

TEST_F(GrpcApiClientTest, PasswordChangeLogShowsMasksOnly) {
  const QString token = QString::fromStdString(backend.state().signIn(userId).accessToken);
  // The repeated password differs from the new one by a final "x", so that each of the three
  // fields holds a text of its own to search for. The fake takes the mismatch without an error.
  test::runTask(client.changePassword(token, QStringLiteral("New-Secret-2x"), QStringLiteral("New-Secret-2"),
                                      QStringLiteral("Old-Secret-1")));
  const QString log = supportLog(QStringLiteral("RES "));
  EXPECT_TRUE(log.contains(QStringLiteral("\"oldPassword\": \"********\"")));
  EXPECT_TRUE(log.contains(QStringLiteral("\"newPassword\": \"********\"")));
  EXPECT_TRUE(log.contains(QStringLiteral("\"confirmPassword\": \"********\"")));
  for (const char* password : {"Old-Secret-1", "New-Secret-2", "New-Secret-2x"}) {
    EXPECT_FALSE(log.contains(QString::fromUtf8(password))) << password;
  }
}

TEST_F(GrpcApiClientTest, AvatarUploadLogsItsSizeOnly) {
  const QString token = QString::fromStdString(backend.state().signIn(userId).accessToken);
  const QByteArray image(1024 * 1024, 'A');
  test::runTask(client.uploadAvatar(token, image, QStringLiteral("portrait.png")));
  // The upload itself carries the full 1024 * 1024 bytes; the shortening applies to the log alone.
  EXPECT_EQ(backend.lastCall("/zenmor.UserService/UploadAvatar")
                ->requestAs<zenmor::UploadAvatarRequest>()
                .data()
                .size(),
            1024u * 1024u);
  const QString log = supportLog(QStringLiteral("RES "));
  EXPECT_TRUE(log.contains(QStringLiteral("\"data\": \"<bytes: 1048576>\"")));
  EXPECT_TRUE(log.contains(QStringLiteral("\"filename\": \"portrait.png\"")));
  EXPECT_FALSE(log.contains(QStringLiteral("AAAAAAAA")));
  // A run of A's would show up only if the bytes were logged as plain text; in Base64 they would
  // read "QUFB" over and over. The limit on the length catches the image in any encoding, as a
  // megabyte can't fit in 4096 characters.
  EXPECT_LT(log.size(), 4096);
}

TEST(GrpcApiClientFrameTest, LogsSecretRequestsInTheirOwnForm) {
  zenmor::LoginRequest login;
  login.set_email("anna@example.com");
  login.set_password("p");
  zenmor::RegisterRequest registration;
  registration.set_email("anna@example.com");
  registration.set_name("Анна");
  registration.set_password("p");
  registration.set_language("ru");
  registration.mutable_legal()->set_bundle_id("b");
  // The workspace id and description are left unset and appear in the expected text as empty
  // strings, so the log form names them even when they hold nothing. Binary data is replaced by
  // its length: 2048 for the archive and 3 for "png".
  zenmor::CreateIssueRequest issue;
  issue.set_summary("Crash");
  issue.set_filename("logs.zip");
  issue.set_data(std::string(2048, 'z'));
  zenmor::IssueFileUpload* screenshot = issue.add_files();
  screenshot->set_filename("screen.png");
  screenshot->set_data("png");
  // A message with no log form of its own: `requestLogPayload` returns nothing for it.
  zenmor::UserIdResponse unrelated;
  unrelated.set_id("u1");

  const struct {
    const char* name;
    const google::protobuf::Message& request;
    const char* expected;
  } cases[] = {
      {"sign-in", login, R"({"email":"anna@example.com","password":"********"})"},
      {"registration leaves the legal acceptance out", registration,
       R"({"email":"anna@example.com","name":"Анна","password":"********","language":"ru"})"},
      {"issue with the log archive and a file", issue,
       R"({"workspaceId":"","summary":"Crash","description":"","filename":"logs.zip","data":"<bytes: 2048>",)"
       R"("files":[{"filename":"screen.png","data":"<bytes: 3>"}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto payload = Frame::requestLogPayload(c.request);
    ASSERT_TRUE(payload);
    // The comparison of the dumped text also fixes the order of the keys. "password" comes before
    // "language", so the payload must be a JSON type that keeps insertion order and not one that
    // sorts its keys.
    EXPECT_EQ(payload->dump(), c.expected);
  }
  EXPECT_FALSE(Frame::requestLogPayload(unrelated));
}

TEST(GrpcApiClientFrameTest, BatchWithNothingDoneAndAnExpiredTokenFailsAsUnauthenticated) {
  try {
    // The first argument is the number of rows done and the second the error of each row. With no
    // row done and a "token expired" among the errors, whatever its position, the batch fails with
    // gRPC 16, UNAUTHENTICATED, as a single call with such a token would. One finished row is
    // enough to keep the result, and so is an error of another kind.
    Frame::throwIfBatchAuthFailure(0, {QString(), QStringLiteral("token expired")});
    ADD_FAILURE() << "no failure";
  } catch (const GrpcError& e) {
    EXPECT_EQ(e.code(), 16);
    EXPECT_EQ(e.message(), "token expired");
    EXPECT_TRUE(e.trailers().empty());
  }
  EXPECT_NO_THROW(Frame::throwIfBatchAuthFailure(1, {QString(), QStringLiteral("token expired")}));
  EXPECT_NO_THROW(Frame::throwIfBatchAuthFailure(0, {QStringLiteral("row 2: unknown unit")}));

  // A stock batch result goes through the same check and comes back unchanged.
  EXPECT_THROW(Frame::checkBatchAuthErrors(MoveProductResult{0, {QStringLiteral("20002: token expired")}}),
               GrpcError);
  // The same error text as above, this time with two products moved. Throwing here would hide from
  // the caller that part of the work was done, so count and errors come back as they are.
  const MoveProductResult partial =
      Frame::checkBatchAuthErrors(MoveProductResult{2, {QStringLiteral("20002: token expired")}});
  EXPECT_EQ(partial.count, 2);
  EXPECT_EQ(partial.errors, QStringList{QStringLiteral("20002: token expired")});
}

TEST(GrpcApiClientFrameTest, DatesBecomeTimestampsWithNonNegativeNanos) {
  // Seconds are rounded down, not towards zero, so that the nanoseconds never turn negative, as a
  // protobuf timestamp requires. One microsecond before the epoch becomes second -1 plus
  // 999,999,000 ns, which adds up to -0.000001 s; plain division would give 0 and -1000 ns. An
  // exact -1,000,000 has no remainder and stays -1 and 0.
  const struct {
    qint64 micros;
    qint64 seconds;
    int nanos;
  } cases[] = {{1'500'000, 1, 500'000'000}, {-1, -1, 999'999'000}, {0, 0, 0}, {-1'000'000, -1, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.micros);
    const auto timestamp =
        Frame::dateToTimestamp(MicroDateTime::fromMicrosecondsSinceEpoch(c.micros, MicroDateTime::Zone::Utc));
    ASSERT_TRUE(timestamp);
    EXPECT_EQ(timestamp->seconds(), c.seconds);
    EXPECT_EQ(timestamp->nanos(), c.nanos);
  }
  // No date gives no timestamp, not one at the epoch, which is a valid date of its own in the
  // table above.
  EXPECT_FALSE(Frame::dateToTimestamp(std::nullopt));
}

TEST(GrpcApiClientFrameTest, AttachmentsGoOutWithTheirNameAndBytes) {
  // The length is given because the data contains a zero byte: without it the array would end
  // after the first 4 bytes. The 9 are 0x89, three letters, the zero and four more letters. The
  // first byte is also not valid UTF-8, so a detour through text would change it.
  const QByteArray bytes("\x89PNG\0rest", 9);
  const zenmor::IssueFileUpload file = Frame::toIssueFileUpload({QStringLiteral("скрин.png"), bytes});
  EXPECT_EQ(file.filename(), "скрин.png");
  EXPECT_EQ(file.data(), bytes.toStdString());
}

}  // namespace
