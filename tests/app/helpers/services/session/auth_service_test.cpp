// The signed-in session against the fake back end: sign-in and its refusals, the session state and
// permission checks, logout, the single-flight end of an expired session, and restoring a saved session
// at a restart.

#include <QSettings>

#include <functional>

#include <gtest/gtest.h>

#include "api/pb/auth.pb.h"
#include "data/api_exception.h"
#include "data/auth_token_manager.h"
#include "data/ws_token_manager.h"
#include "di/locator.h"
#include "di/service_locator.h"
#include "domain/usecases/user_use_cases.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/session_check_service.h"
#include "helpers/services/session/session_services.h"
#include "helpers/services/session/system_info_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/services/session/ws_acl_info_service.h"
#include "helpers/services/storage/local_storage.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/task_gate.h"

namespace {

// Records what the session asks of the services that later parts of the application install.
struct ServiceLog {
  // All recorders of a test append here, so the list also holds the order between services. Tests
  // compare it whole: an extra, missing or swapped call fails.
  QStringList entries;
};

class RecordingService : public SessionBoundService {
 public:
  // The name tells two instances of this class apart in the shared log, as in "inbox start" and
  // "badge start".
  RecordingService(ServiceLog& log, QString name) : _log(log), _name(std::move(name)) {}
  void start() override { _log.entries.append(_name + QStringLiteral(" start")); }
  void stop() override { _log.entries.append(_name + QStringLiteral(" stop")); }

 private:
  ServiceLog& _log;
  QString _name;
};

// Writes down how many logout calls the back end had seen when the registration was cleared. That
// turns the order of the two steps into text a test can compare: 0 means the clearing came before
// the logout request.
class RecordingPush : public PushRegistrationSession {
 public:
  RecordingPush(ServiceLog& log, test::FakeBackend& backend) : _log(log), _backend(backend) {}
  QCoro::Task<> clearSession() override {
    _log.entries.append(
        QStringLiteral("push clear, sign-outs so far: %1").arg(_backend.callCount(rpc::kAuthLogout)));
    // Nothing is awaited here; this statement is what makes the body a coroutine.
    co_return;
  }

 private:
  ServiceLog& _log;
  test::FakeBackend& _backend;
};

class RecordingIssueLists : public CachedIssueLists {
 public:
  explicit RecordingIssueLists(ServiceLog& log) : _log(log) {}
  void disposeCachedInstances() override { _log.entries.append(QStringLiteral("issue lists disposed")); }

 private:
  ServiceLog& _log;
};

class AuthServiceTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The spaces around the name are deliberate: the sign-in test expects "Anna Petrova" from
    // them. The value 1 << 3 is 8, which sets bit 3 alone, the one that test asks for.
    anna = backend.state().addAccount(
        {.email = "anna@example.ru", .password = "secret-pass", .name = "  Anna Petrova ", .acl = 1 << 3});
    installRecorders();
  }

  // Kept apart from SetUp because the restart test has to install the recorders again after each
  // session.restart().
  void installRecorders() {
    SessionServices& services = SessionServices::instance();
    services.setInboxPoller(std::make_shared<RecordingService>(log, QStringLiteral("inbox")));
    services.setAdminIssuesBadge(std::make_shared<RecordingService>(log, QStringLiteral("badge")));
    services.setPushRegistration(std::make_shared<RecordingPush>(log, backend));
    services.setIssueLists(std::make_shared<RecordingIssueLists>(log));
  }

  static AuthService& auth() { return AuthService::instance(); }
  static Navigator& navigator() { return NavigationService::navigatorKey(); }

  // Runs the password sign-in to its end. The result is nullopt on success and a map of messages
  // by field on refusal. The defaults are the account made in SetUp, so a bare signIn() is the
  // case that succeeds.
  std::optional<AuthService::FieldErrors> signIn(const QString& email = QStringLiteral("anna@example.ru"),
                                                 const QString& password = QStringLiteral("secret-pass")) {
    return test::runTask(
        auth().loginUser({{QStringLiteral("email"), email}, {QStringLiteral("password"), password}}));
  }

  // The log outlives the session, whose end stops the recording services.
  ServiceLog log;
  test::FakeBackend backend;
  // Takes the back end, so it must be declared after it. Members are destroyed in reverse order:
  // the harness goes first, then the back end, and the log last.
  test::SessionHarness session{backend};
  // The account id given out by the fake, which the session must report as its user id.
  std::string anna;
};

TEST_F(AuthServiceTest, SignInTakesTheSessionOverAndStartsItsServices) {
  EXPECT_EQ(signIn(QStringLiteral("  Anna@Example.RU "), QStringLiteral("secret-pass")), std::nullopt);

  EXPECT_TRUE(auth().isSignedIn());
  EXPECT_EQ(auth().userId(), QString::fromStdString(anna));
  EXPECT_EQ(auth().displayName(), QStringLiteral("Anna Petrova"));
  EXPECT_TRUE(auth().hasPermissionSync(3));
  // The address went out trimmed and lower-cased, the password as typed.
  const auto request = backend.lastCall(rpc::kAuthLogin)->requestAs<zenmor::LoginRequest>();
  EXPECT_EQ(request.email(), "anna@example.ru");
  EXPECT_EQ(request.password(), "secret-pass");
  // The role list with its texts, the pair in the secure store, the flag for the next start.
  EXPECT_EQ(SystemInfoService::instance().aclList().size(), 3);
  EXPECT_TRUE(session.storedTokens().has_value());
  EXPECT_EQ(LocalStorage::handle()->value(QStringLiteral("user")).toString(), QStringLiteral("true"));
  EXPECT_NE(SessionCheckService::current(), nullptr);
  // No stop entries: a first sign-in starts the two services without stopping anything before.
  EXPECT_EQ(log.entries, QStringList({"inbox start", "badge start"}));
}

TEST_F(AuthServiceTest, RefusedSignInsAnswerMessagesByFieldAndLeaveTheStateAlone) {
  const QString required = QStringLiteral("Enter your e-mail address");
  struct Case {
    const char* name;
    QString email;
    QString password;
    // Answer queued for the login call; with nullopt the fake judges the credentials itself.
    std::optional<test::FakeReply> reply;
    // Takes the back end down for the length of the sign-in.
    bool stopped;
    // Left empty for the stopped case, whose message is only checked for being there.
    AuthService::FieldErrors expected;
  } cases[] = {
      {"empty password",
       QStringLiteral("anna@example.ru"),
       QString(),
       std::nullopt,
       false,
       {{"email", required}, {"password", QStringLiteral("Enter your password")}}},
      {"empty address",
       QString(),
       QStringLiteral("secret-pass"),
       std::nullopt,
       false,
       {{"email", required}, {"password", QStringLiteral("Enter your password")}}},
      {"bad credentials",
       QStringLiteral("anna@example.ru"),
       QStringLiteral("wrong-pass"),
       std::nullopt,
       false,
       {{"email", QStringLiteral("Invalid e-mail or password")},
        {"password", QStringLiteral("Invalid e-mail or password")}}},
      {"unverified address",
       QStringLiteral(" Anna@Example.ru "),
       QStringLiteral("secret-pass"),
       test::FakeReply::serviceError({.code = 21005, .http = 403, .messageEn = "E-mail not verified"}),
       false,
       {{"__verification_required__", "1"}, {"__verification_email__", "anna@example.ru"}}},
      {"another refusal",
       QStringLiteral("anna@example.ru"),
       QStringLiteral("secret-pass"),
       test::FakeReply::serviceError({.code = 20010, .http = 403, .messageEn = "Account blocked"}),
       false,
       {{"email", QStringLiteral("Account blocked")}}},
      {"no answer", QStringLiteral("anna@example.ru"), QStringLiteral("secret-pass"), std::nullopt, true, {}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one back end, so the calls of the previous case must go before callCount is
    // read for this one.
    backend.clearCalls();
    if (c.reply) backend.queueReply(rpc::kAuthLogin, *c.reply);
    if (c.stopped) backend.stop();
    const std::optional<AuthService::FieldErrors> answer = signIn(c.email, c.password);
    // Comes before the assertion below, which may leave the test, so the back end is running again
    // in either case.
    if (c.stopped) backend.start();
    ASSERT_TRUE(answer.has_value());
    if (c.stopped) {
      // Without an answer the message is the client's own; only the address field carries it.
      EXPECT_EQ(answer->keys(), QStringList({"email"}));
      EXPECT_FALSE(answer->value("email").isEmpty());
    } else {
      EXPECT_EQ(*answer, c.expected);
    }
    // A missing field is refused on the client and no request goes out. Either one missing marks
    // both fields.
    if (c.password.isEmpty() || c.email.isEmpty()) {
      EXPECT_EQ(backend.callCount(rpc::kAuthLogin), 0);
    }
    // These three checks also guard the next case, which starts from the state this one leaves.
    EXPECT_FALSE(auth().isSignedIn());
    EXPECT_EQ(SessionCheckService::current(), nullptr);
    EXPECT_FALSE(session.storedTokens().has_value());
  }
}

// The pair is stored before the user is read with it; when that read is refused the sign-in is shown as
// failed and must not leave the pair behind, whichever way the user signed in.
TEST_F(AuthServiceTest, ASignInWhoseUserReadIsRefusedLeavesNoPairStored) {
  struct Case {
    const char* name;
    // Held as a function so that the sign-in runs inside the loop, after the refusal has been
    // queued, and not while the table is built.
    std::function<std::optional<AuthService::FieldErrors>()> signIn;
  } cases[] = {
      {"password", [&] { return signIn(); }},
      {"OAuth tokens",
       [&] {
         // Takes a pair straight from the fake, with no login request, as tokens obtained
         // elsewhere would arrive.
         const test::FakeTokenPair pair = backend.state().signIn(anna);
         return test::runTask(auth().loginWithTokens(QString::fromStdString(pair.accessToken),
                                                     QString::fromStdString(pair.refreshToken)));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.clearCalls();
    // Only the user read is refused; the step that yields the tokens succeeds. Each case queues
    // its own refusal.
    backend.queueReply(rpc::kUserGetCurrentUser,
                       test::FakeReply::serviceError({.code = 20404, .messageEn = "No such user"}));
    const std::optional<AuthService::FieldErrors> answer = c.signIn();
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->value(QStringLiteral("email")), QStringLiteral("No such user"));
    // The user was read with the stored pair, and the refusal took the pair away again.
    EXPECT_EQ(backend.callCount(rpc::kUserGetCurrentUser), 1);
    EXPECT_FALSE(auth().isSignedIn());
    EXPECT_FALSE(session.storedTokens().has_value());
    // The manager's cached pair must go together with the stored one, or later calls could still
    // use it.
    EXPECT_FALSE(getIt().get<AuthTokenManager>()->cached().has_value());
  }
}

TEST_F(AuthServiceTest, PermissionChecksFollowTheSessionAndTheBitRange) {
  // The blank name must read as no name, and the avatar id is trimmed and lower-cased: "  AbC "
  // becomes "abc". The value -1 has all 64 bits set in two's complement, so bits 0 and 63 are both
  // held.
  auth().setSession(
      {QStringLiteral("u1"), QStringLiteral("   "), QStringLiteral("  AbC "), Acl::fromInt64(-1)});
  EXPECT_EQ(auth().displayName(), std::nullopt);
  EXPECT_EQ(auth().avatarId(), QStringLiteral("abc"));
  struct Case {
    const char* name;
    // Computed while the table is built, under the session set above. Rows about a refusal are
    // negated, so true is the expected value in every row.
    bool value;
  } signedIn[] = {
      {"bit 63 of a negative value", auth().hasPermissionSync(63)},
      {"bit 0", auth().hasPermissionSync(0)},
      {"bit 64 is never held", !auth().hasPermissionSync(64)},
      {"a negative bit is never held", !auth().hasPermissionSync(-1)},
      {"any of nothing", auth().hasPermissionsAnySync({})},
      {"all of nothing", auth().hasPermissionsAllSync({})},
      {"all with one outside the range", !auth().hasPermissionsAllSync({1, 64})},
      {"any with one inside the range", auth().hasPermissionsAnySync({64, 5})},
  };
  for (const Case& c : signedIn) {
    SCOPED_TRACE(c.name);
    EXPECT_TRUE(c.value);
  }
  // A session without permission data: single bits are refused, yet an empty list still passes
  // because nothing is asked for.
  auth().setSession({QStringLiteral("u1"), {}, {}, std::nullopt});
  EXPECT_FALSE(auth().hasPermissionSync(1));
  EXPECT_TRUE(auth().hasPermissionsAnySync({}));
  EXPECT_FALSE(auth().hasPermissionsAnySync({1}));
  // With no session at all, even the empty lists are refused. That is the difference from the
  // session without permissions just above.
  auth().clearSession();
  EXPECT_FALSE(auth().hasPermissionsAnySync({}));
  EXPECT_FALSE(auth().hasPermissionsAllSync({}));
}

TEST_F(AuthServiceTest, LogoutEndsEverythingEvenWithoutTheService) {
  // The second round signs in again on the same fixture, so it also shows that the first logout
  // left a state from which a new session can start.
  for (const bool reachable : {true, false}) {
    SCOPED_TRACE(reachable);
    ASSERT_EQ(signIn(), std::nullopt);
    // Read now because logout empties the store; it is compared below with the token the logout
    // call carried.
    const QString access = session.storedTokens()->first;
    WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QStringLiteral("Store"));
    // Drops the start entries of the sign-in, so that the log holds only what logout causes.
    log.entries.clear();
    backend.clearCalls();
    // Stopped only after the sign-in, so that logout is the step that meets the missing service.
    if (!reachable) backend.stop();

    test::runTask(auth().logout());
    if (!reachable) backend.start();

    if (reachable) {
      ASSERT_EQ(backend.callCount(rpc::kAuthLogout), 1);
      EXPECT_EQ(QString::fromStdString(*backend.lastCall(rpc::kAuthLogout)->bearerToken()), access);
    }
    // The push endpoint went first, while the token was still held; then the services, in order.
    EXPECT_EQ(log.entries, QStringList({"push clear, sign-outs so far: 0", "inbox stop", "badge stop",
                                        "issue lists disposed"}));
    EXPECT_FALSE(auth().isSignedIn());
    EXPECT_TRUE(auth().userId().isEmpty());
    EXPECT_EQ(SessionCheckService::current(), nullptr);
    EXPECT_FALSE(session.storedTokens().has_value());
    EXPECT_FALSE(getIt().get<AuthTokenManager>()->cached().has_value());
    EXPECT_FALSE(WorkspaceSessionService::instance().isConnected());
    EXPECT_FALSE(SystemInfoService::instance().hasAclInfo());
    // The flag is removed altogether, unlike a bootstrap without an answer, which leaves it as
    // "false".
    EXPECT_FALSE(LocalStorage::handle()->contains(QStringLiteral("user")));
  }
}

TEST_F(AuthServiceTest, ExpiryReportedTwiceAtOnceRunsOneFlowAndEndsOnSignIn) {
  ASSERT_EQ(signIn(), std::nullopt);
  // Gives the workspace side something to lose: a connection, a token pair and a role list. Each
  // is checked to be gone at the end.
  WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QStringLiteral("Store"));
  getIt().get<WsTokenManager>()->save({QStringLiteral("ws-access"), QStringLiteral("ws-refresh")});
  WsAclInfoService::instance().setAclWsList({{QStringLiteral("manager"), 1}});
  // Two pages on the stack, so the final check shows that the sign-in page replaces all of it and
  // is not just put on top.
  navigator().offAllNamed(QStringLiteral("/app/workspace/list"));
  navigator().toNamed(QStringLiteral("/app/issues/mine"));
  log.entries.clear();

  int dialogs = 0;
  // Holds the dialog open until the test says so, which keeps the first flow unfinished while the
  // second call comes in.
  test::TaskGate dialogClosed;
  auth().setSessionExpiredDialogForTesting([&]() -> QCoro::Task<> {
    ++dialogs;
    co_await dialogClosed.wait();
  });
  // The first caller is not silent; the second arrives while the dialog is up.
  auto first = auth().handleSessionExpired(false);
  auto second = auth().handleSessionExpired(true);
  EXPECT_TRUE(auth().isSessionExpiryRunning());
  // Must come before the waits below: the first flow cannot end while its dialog is waiting on the
  // gate.
  dialogClosed.open();
  test::runTask(std::move(first));
  test::runTask(std::move(second));

  EXPECT_EQ(dialogs, 1);
  // Each entry appears once although expiry was reported twice. There is no "push clear" entry, as
  // there is at logout.
  EXPECT_EQ(log.entries, QStringList({"inbox stop", "badge stop", "issue lists disposed"}));
  EXPECT_EQ(navigator().stack(), QStringList({"/auth/login"}));
  EXPECT_FALSE(auth().isSignedIn());
  EXPECT_FALSE(auth().isSessionExpiryRunning());
  // Nothing of the workspace stays for the next user.
  EXPECT_FALSE(WorkspaceSessionService::instance().isConnected());
  EXPECT_TRUE(WsAclInfoService::instance().aclWsList().isEmpty());
  EXPECT_FALSE(getIt().get<WsTokenManager>()->cached().has_value());
  // The user pair is not the flow's to clear.
  EXPECT_TRUE(session.storedTokens().has_value());

  // A later expiry is a new flow; on the sign-in page it neither asks nor navigates.
  test::runTask(auth().handleSessionExpired(false));
  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(navigator().stack(), QStringList({"/auth/login"}));
}

TEST_F(AuthServiceTest, ARefusedRefreshSeenByTwoCallsEndsTheSessionOnce) {
  ASSERT_EQ(signIn(), std::nullopt);
  navigator().offAllNamed(QStringLiteral("/app/workspace/list"));
  // Both tokens are revoked. With only the access token refused, the refresh token could still
  // bring a new pair and the session would go on.
  const auto [access, refresh] = *session.storedTokens();
  backend.state().revokeToken(access.toStdString());
  backend.state().revokeToken(refresh.toStdString());
  int dialogs = 0;
  auth().setSessionExpiredDialogForTesting([&]() -> QCoro::Task<> {
    ++dialogs;
    co_return;
  });

  // Two screens ask for the user at once, and the session check runs beside them.
  auto users = getIt().get<UserUseCases>();
  // All three are started before any of them is awaited, so they overlap instead of meeting the
  // refused pair one after another.
  auto one = users->getCurrentUser();
  auto two = users->getCurrentUser();
  auto check = SessionCheckService::current()->check();
  // Each caller learns of the expiry through its own exception, even though the session is ended
  // once.
  EXPECT_THROW(test::runTask(std::move(one)), SessionExpiredException);
  EXPECT_THROW(test::runTask(std::move(two)), SessionExpiredException);
  // The check ends without an exception; an escaping one would fail the test.
  test::runTask(std::move(check));

  EXPECT_EQ(dialogs, 1);
  EXPECT_EQ(navigator().stack(), QStringList({"/auth/login"}));
  EXPECT_FALSE(auth().isSignedIn());
  // The pair is gone here, whereas in the previous test, with no refused refresh, the expiry flow
  // left it stored.
  EXPECT_FALSE(session.storedTokens().has_value());
}

// The three steps use the same pair, and their order matters: the second must leave it stored for
// the third, which revokes it and so has to come last.
TEST_F(AuthServiceTest, ARestartRestoresTheSessionKeepsItWithoutAnAnswerAndDropsItWhenRefused) {
  ASSERT_EQ(signIn(), std::nullopt);
  // A copy taken before the first restart. It is the expected bearer token in step 1, the expected
  // store content in step 2 and the pair to revoke in step 3.
  const auto stored = *session.storedTokens();

  // 1. The service answers: the session is back, with its roles and services.
  session.restart();
  installRecorders();
  EXPECT_TRUE(auth().isSignedIn());  // the flag of the previous run, until bootstrap decides
  test::runTask(auth().bootstrap());
  EXPECT_TRUE(auth().isSignedIn());
  EXPECT_EQ(auth().userId(), QString::fromStdString(anna));
  EXPECT_TRUE(SystemInfoService::instance().hasAclInfo());
  EXPECT_NE(SessionCheckService::current(), nullptr);
  EXPECT_EQ(QString::fromStdString(*backend.lastCall(rpc::kUserGetCurrentUser)->bearerToken()), stored.first);

  // 2. The service does not answer: signed out for now, the pair kept for the next start.
  session.restart();
  installRecorders();
  // Down only while bootstrap runs, so that the missing answer is what decides the outcome.
  backend.stop();
  test::runTask(auth().bootstrap());
  backend.start();
  EXPECT_FALSE(auth().isSignedIn());
  // No answer is not a refusal: the pair must be unchanged, or a short outage at start would cost
  // the user the session.
  EXPECT_EQ(session.storedTokens(), stored);
  EXPECT_EQ(LocalStorage::handle()->value(QStringLiteral("user")).toString(), QStringLiteral("false"));

  // 3. The service refuses the pair: it is cleared.
  session.restart();
  installRecorders();
  // Returns at once, so that an expiry dialog brought up by the refusal cannot hold bootstrap
  // back.
  auth().setSessionExpiredDialogForTesting([]() -> QCoro::Task<> { co_return; });
  backend.state().revokeToken(stored.first.toStdString());
  backend.state().revokeToken(stored.second.toStdString());
  test::runTask(auth().bootstrap());
  EXPECT_FALSE(auth().isSignedIn());
  EXPECT_FALSE(session.storedTokens().has_value());
  EXPECT_EQ(SessionCheckService::current(), nullptr);
  EXPECT_FALSE(SystemInfoService::instance().hasAclInfo());
}

}  // namespace
