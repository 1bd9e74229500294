// The periodic session check against the fake back end: when it asks the service, and which answers
// end the session silently.

#include <QGuiApplication>

#include <gtest/gtest.h>

#include "api/pb/auth.pb.h"
#include "data/auth_token_manager.h"
#include "di/service_locator.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/session_check_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"

namespace {

// Each test starts after a real login against the fake back end, so a stored token pair and a
// running SessionCheckService exist, as the tests require.
class SessionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string anna =
        backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1 << 3});
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    // The starting page is set to something other than the login page, so that finding /auth/login
    // later shows that ending the session moved the user there.
    NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/workspace/list"));
    // The dialog is replaced by a counter. A session that ends silently must leave it at zero.
    AuthService::instance().setSessionExpiredDialogForTesting([this]() -> QCoro::Task<> {
      ++dialogs;
      co_return;
    });
    // Forgets the calls made by the login, so that the counts in the tests cover only what the
    // check sends.
    backend.clearCalls();
  }

  // Valid only while a session runs: current() is null once the check has ended the session, so
  // the reference must not be used after that.
  static SessionCheckService& check() { return *SessionCheckService::current(); }
  static bool endedSilently(int dialogs) {
    return !AuthService::instance().isSignedIn() && dialogs == 0 &&
           NavigationService::navigatorKey().currentRoute() == u"/auth/login";
  }

  test::FakeBackend backend;
  // Declared after backend because it is built from it; members are destroyed in reverse order, so
  // the harness goes first.
  test::SessionHarness session{backend};
  int dialogs = 0;
};

TEST_F(SessionCheckTest, AValidTokenKeepsTheSessionAndAFailureToAskDoesToo) {
  ASSERT_NE(SessionCheckService::current(), nullptr);
  // 600'000 milliseconds are ten minutes.
  EXPECT_EQ(check().timer().interval(), 600'000);
  EXPECT_TRUE(check().timer().isActive());
  test::runTask(check().check());
  ASSERT_EQ(backend.callCount(rpc::kAuthValidAccessToken), 1);
  EXPECT_EQ(QString::fromStdString(*backend.lastCall(rpc::kAuthValidAccessToken)->bearerToken()),
            session.storedTokens()->first);

  // With the back end stopped the check gets no answer at all. That is not a refusal, so the
  // session stays, and the busy flag must still be released or later checks would be skipped.
  backend.stop();
  test::runTask(check().check());
  backend.start();
  EXPECT_TRUE(AuthService::instance().isSignedIn());
  EXPECT_FALSE(check().isBusy());
}

TEST_F(SessionCheckTest, ARefusedOrMissingTokenEndsTheSessionSilently) {
  struct Case {
    const char* name;
    std::function<void(test::FakeBackend&)> prepare;
  } cases[] = {
      {"the service says no",
       [](test::FakeBackend& fake) {
         zenmor::ValidTokenResponse no;
         no.set_ok(false);
         fake.queueReply(rpc::kAuthValidAccessToken, no);
       }},
      {"an expired-credentials code",
       [](test::FakeBackend& fake) {
         // Refused once and then again after the renewal that the refreshing client tries.
         for (int i = 0; i < 2; ++i) {
           fake.queueReply(rpc::kAuthValidAccessToken,
                           test::FakeReply::serviceError(
                               {.code = 20002, .http = 401, .grpc = grpc::StatusCode::UNAUTHENTICATED}));
         }
       }},
      {"no user pair held",
       [](test::FakeBackend&) { test::runTask(getIt().get<AuthTokenManager>()->clear()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case ends the session, so the second and third sign in again and return to the
    // workspace list before their own conditions are prepared.
    if (!AuthService::instance().isSignedIn()) {
      ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                    {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                     {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
                std::nullopt);
      NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/workspace/list"));
    }
    // Runs after the login, since the last case clears the token pair that the login has just
    // stored.
    c.prepare(backend);
    test::runTask(check().check());
    EXPECT_TRUE(endedSilently(dialogs));
    EXPECT_EQ(SessionCheckService::current(), nullptr);
  }
}

TEST_F(SessionCheckTest, NothingIsAskedInsideAWorkspaceOrWhileACheckRuns) {
  WorkspaceSessionService::instance().startSession(QStringLiteral("w1"), QStringLiteral("Store"));
  test::runTask(check().check());
  EXPECT_EQ(backend.callCount(rpc::kAuthValidAccessToken), 0);
  // Leaving the workspace makes the check ask again; without this the gate below would hold
  // nothing.
  WorkspaceSessionService::instance().setDisconnected();

  test::FakeGate gate = backend.gate(rpc::kAuthValidAccessToken);
  // Started but not awaited. The gate keeps its reply back, and waitForHeld makes sure the request
  // is on its way before the second check is tried.
  auto first = check().check();
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_TRUE(check().isBusy());
  test::runTask(check().check());
  // The gate must open before the first check is awaited, as that check cannot finish without its
  // reply. One call in total then means that the second check returned without asking.
  gate.release();
  test::runTask(std::move(first));
  EXPECT_EQ(backend.callCount(rpc::kAuthValidAccessToken), 1);
}

TEST_F(SessionCheckTest, ComingBackToTheForegroundChecksAtOnceOnlyWhileSignedIn) {
  // Raises the application's own signal by hand, so the test does not depend on a window really
  // gaining focus.
  const auto resume = [] {
    QMetaObject::invokeMethod(qApp, "applicationStateChanged", Qt::DirectConnection,
                              Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
  };
  resume();
  ASSERT_TRUE(backend.waitForCalls(rpc::kAuthValidAccessToken, 1));
  EXPECT_TRUE(check().timer().isActive());

  // Signed out behind the check's back (the flag only): a resume neither asks nor restarts the period.
  SessionCheckService& running = check();
  // Stopped by hand so that a restart by the resume would show up as an active timer.
  running.timer().stop();
  AuthService::instance().seedSignedIn(false);
  resume();
  // Absence cannot be waited for, so events run for 200 ms to give an unwanted request time to
  // arrive.
  test::processEventsFor(std::chrono::milliseconds(200));
  EXPECT_EQ(backend.callCount(rpc::kAuthValidAccessToken), 1);
  EXPECT_FALSE(running.timer().isActive());
}

}  // namespace
