// RefreshingApiClient against the fake service over TLS, wired as the application wires its authorised
// client: which token goes out, when it is renewed, how renewals are shared, and how a session ends.
#include "data/refreshing_api_client.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <stdexcept>

#include "api/pb/auth.pb.h"
#include "api/pb/grpc_error.h"
#include "api/pb/user.pb.h"
#include "api/pb/workspaces.pb.h"
#include "api/pb/ws_products.pb.h"
#include "core/app_paths.h"
#include "data/api_exception.h"
#include "data/auth_token_manager.h"
#include "data/grpc_api_client.h"
#include "data/jwt_access.h"
#include "data/models/auth_models.h"
#include "data/models/stock_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/user_models.h"
#include "data/models/workspace_models.h"
#include "data/ws_token_manager.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_session_test.h"
#include "support/heap_text.h"
#include "support/jwt.h"
#include "support/memory_token_storage.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/task_failure.h"
#include "support/thread_cpu.h"

namespace {

using namespace std::chrono_literals;
using test::FakeReply;

// The service refusing a token (401, unauthenticated) with its code and text.
FakeReply refusedToken(int code, const char* text) {
  // The business code and the HTTP status 401 travel with the gRPC status. Both matter to the
  // client: further down, a bare UNAUTHENTICATED without such details leads to no refresh.
  return FakeReply::serviceError(
      {.code = code, .http = 401, .grpc = grpc::StatusCode::UNAUTHENTICATED, .messageEn = text});
}

std::string bearerOf(const test::FakeCall& call) {
  return call.bearerToken().value_or("<none>");
}

// The base class supplies the backend, the session and the support directory. GoogleTest builds a
// new fixture for each test, so counters and tokens carry over only between the cases of a loop
// inside one test.
class RefreshingApiClientTest : public test::FakeSessionTest {
 protected:
  // The argument is the entry to wait for in the support log. One test below throws the returned
  // text away and uses the call only to wait until that entry is there.
  QString supportLog(const QString& awaited) { return test::supportLogText(supportDir.path(), awaited); }
  // Reads the cached user pair at the moment of the call and gives an empty string when nobody is
  // signed in. Call it after a renewal to get the new token; an earlier result does not follow the
  // change.
  std::string userAccess() const {
    return session.tokens->cached().value_or(TokenPair{}).accessToken.toStdString();
  }
  // The workspace pair lives in a manager of its own, so renewing one kind of token can be told
  // apart from renewing the other.
  std::string wsAccess() const {
    return session.wsTokens->cached().value_or(TokenPair{}).accessToken.toStdString();
  }
  std::string addWorkspace() {
    return backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  }

  // Refers to the client owned by the session, which the base class has already built when this
  // member is initialised.
  RefreshingApiClient& client = *session.authorizedClient;
  // Registers the account while the fixture is built, so the test bodies can sign in by id without
  // a login call.
  std::string userId = backend.state().addAccount(
      {.email = "anna@example.com", .password = "Secret-1", .name = "Анна Иванова", .acl = 8});
};

// Two calls started together must lead to a single refresh, whether the old token is refused by
// the service or seen as expiring beforehand. The refresh is held at a gate, so the overlap does
// not depend on timing.
TEST_F(RefreshingApiClientTest, ConcurrentCallsMeetingAnExpiredTokenShareOneRefresh) {
  struct Case {
    const char* name;
    bool serviceRefuses;  // else the token's own "exp" says it is about to expire
  } cases[] = {{"refused by the service", true}, {"expiring by its exp claim", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Both cases share one backend, so the recorded calls of the first are dropped before the
    // second is counted.
    backend.clearCalls();
    // A token living 3 s is already inside the five-second window before expiry, so the client
    // renews it without sending it. With 15 minutes the client sees nothing wrong and has to learn
    // of the refusal from the service.
    backend.state().setAccessTokenLifetime(c.serviceRefuses ? 15min : 3s);
    const test::FakeTokenPair old = session.signIn(userId);
    // Set back before the refresh happens. Otherwise the renewed token would live 3 s as well and
    // be due for renewal at once.
    backend.state().setAccessTokenLifetime(15min);
    if (c.serviceRefuses) backend.state().expireToken(old.accessToken);

    // The refresh is held until the second caller has come to it.
    auto refreshGate = backend.gate(rpc::kAuthRefreshToken);
    // The empty token argument is a placeholder: the client puts in the token itself. QCoro tasks
    // start running when called, so both requests are under way before either is awaited.
    auto first = client.getCurrentUser(QString());
    auto second = client.getCurrentUser(QString());
    ASSERT_TRUE(refreshGate.waitForHeld(1));
    // The second caller joins the refresh under way.
    EXPECT_TRUE(
        supportLog(QStringLiteral("REFRESH_TOKEN_WAIT")).contains(QStringLiteral("REFRESH_TOKEN_WAIT")));
    // Only now may the refresh be answered. Releasing it before the wait entry was seen could let
    // the second caller arrive too late to share it.
    refreshGate.release();

    EXPECT_EQ(test::runTask(std::move(first)).email, QStringLiteral("anna@example.com"));
    EXPECT_EQ(test::runTask(std::move(second)).email, QStringLiteral("anna@example.com"));
    EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 1);
    // The refresh must use the refresh token from before the renewal, because the stored pair
    // changes only once the answer is in.
    EXPECT_EQ(
        backend.lastCall(rpc::kAuthRefreshToken)->requestAs<zenmor::RefreshTokenRequest>().refresh_token(),
        old.refreshToken);

    const std::string fresh = userAccess();
    EXPECT_NE(fresh, old.accessToken);
    // The new pair must be written to storage as well as to the cache, or a restart would bring
    // back the old one.
    EXPECT_EQ(session.storage->pair->accessToken.toStdString(), fresh);
    const auto calls = backend.calls(rpc::kUserGetCurrentUser);
    // When the service refuses, each caller sends once with the old token and once more after the
    // refresh: 2 + 2 = 4. When the expiry is seen beforehand, each sends only once, which makes 2.
    ASSERT_EQ(calls.size(), c.serviceRefuses ? 4u : 2u);
    // Counting from the end works for both cases, since the last two calls are the ones made after
    // the refresh.
    EXPECT_EQ(bearerOf(calls[calls.size() - 2]), fresh);
    EXPECT_EQ(bearerOf(calls[calls.size() - 1]), fresh);
    if (c.serviceRefuses) {
      EXPECT_EQ(bearerOf(calls[0]), old.accessToken);
    }

    // Start, wait and success, in this order.
    const QString log = supportLog(QStringLiteral("REFRESH_TOKEN_SUCCESS"));
    // Both cases log into the same directory. Searching from the end finds the entries of the
    // current case instead of those of the first one.
    const qsizetype start = log.lastIndexOf(QStringLiteral("AUTH REFRESH_TOKEN_START /auth/refresh"));
    const qsizetype wait = log.lastIndexOf(QStringLiteral("AUTH REFRESH_TOKEN_WAIT /auth/refresh"));
    const qsizetype success = log.lastIndexOf(QStringLiteral("AUTH REFRESH_TOKEN_SUCCESS /auth/refresh"));
    EXPECT_TRUE(start >= 0 && start < wait && wait < success) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("\"reason\": \"refresh_already_in_flight\"")));
    EXPECT_TRUE(log.contains(QStringLiteral("\"has_access_token\": true,\n  \"has_refresh_token\": true")));
    EXPECT_TRUE(
        log.contains(QStringLiteral("\"access_token_updated\": true,\n  \"refresh_token_updated\": true")));
  }
}

// When the refresh itself is refused, all waiting callers get the same expiry failure, but the
// session is ended and reported only once. The third caller uses another operation, so sharing
// does not depend on the kind of call.
TEST_F(RefreshingApiClientTest, ARefusedRefreshEndsTheSessionOnceForEveryCaller) {
  const std::string workspaceId = addWorkspace();
  const test::FakeTokenPair old = session.signIn(userId);
  // A workspace is connected so that the test can show its pair being dropped along with the
  // user's.
  session.connectWorkspace(userId, workspaceId);
  backend.state().expireToken(old.accessToken);
  // With the access token expired and the refresh token revoked, neither the calls nor the renewal
  // can succeed.
  backend.state().revokeToken(old.refreshToken);

  auto refreshGate = backend.gate(rpc::kAuthRefreshToken);
  auto first = client.getCurrentUser(QString());
  auto second = client.getCurrentUser(QString());
  auto third = client.listAllWorkspaceIDs(QString());
  ASSERT_TRUE(refreshGate.waitForHeld(1));
  // The text is not needed here. The call holds the test back until a caller is logged as waiting,
  // so that the refusal meets a shared refresh.
  supportLog(QStringLiteral("REFRESH_TOKEN_WAIT"));
  refreshGate.release();

  const std::string expired = "SessionExpired: Сессия истекла, выполните вход заново";
  EXPECT_EQ(test::failureOf(std::move(first)), expired);
  EXPECT_EQ(test::failureOf(std::move(second)), expired);
  EXPECT_EQ(test::failureOf(std::move(third)), expired);
  EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 1);
  EXPECT_EQ(session.sessionExpiredRuns, 1);
  // The expiry has to clear the user pair, the workspace pair and the stored copy. Whatever stayed
  // behind could be picked up by a later call.
  EXPECT_EQ(session.tokens->cached(), std::nullopt);
  EXPECT_EQ(session.wsTokens->cached(), std::nullopt);
  EXPECT_EQ(session.storage->pair, std::nullopt);

  const QString log = supportLog(QStringLiteral("SESSION_EXPIRED"));
  EXPECT_TRUE(log.contains(QStringLiteral("AUTH REFRESH_TOKEN_FAIL /auth/refresh [401]")));
  EXPECT_TRUE(log.contains(QStringLiteral("AUTH SESSION_EXPIRED /auth/session")));

  // Signed out now: nothing is sent.
  backend.clearCalls();
  // Once the pair is gone the failure is the plain "authorisation needed" text and no longer the
  // expiry. Disconnect behaves the same way, as it has neither a workspace token nor a user token
  // to fall back on.
  EXPECT_EQ(test::failureOf(client.getCurrentUser(QString())), "Необходима авторизация");
  EXPECT_EQ(test::failureOf(client.disconnect(QString())), "Необходима авторизация");
  EXPECT_EQ(backend.callCount(), 0);
}

// With an access token about to expire and no refresh token, there is nothing to ask the service
// for. The session must end without a single request.
TEST_F(RefreshingApiClientTest, AMissingRefreshTokenEndsTheSessionWithoutACall) {
  backend.state().setAccessTokenLifetime(2s);
  const test::FakeTokenPair pair = session.signIn(userId);
  // Replaces the pair with the same access token and an empty refresh token. Its 2 s lifetime is
  // inside the renewal window, so the next call tries to renew first.
  test::runTask(session.tokens->save({QString::fromStdString(pair.accessToken), QString()}));

  EXPECT_EQ(test::failureOf(client.getCurrentUser(QString())),
            "SessionExpired: Сессия истекла, выполните вход заново");
  EXPECT_EQ(backend.callCount(), 0);
  EXPECT_EQ(session.sessionExpiredRuns, 1);
  EXPECT_EQ(session.tokens->cached(), std::nullopt);
  EXPECT_TRUE(
      supportLog(QStringLiteral("Refresh token is missing")).contains(QStringLiteral("SESSION_EXPIRED")));
}

// A refresh that fails for lack of a connection says nothing about the tokens, so the pair must
// stay in the cache and in storage. The second half shows the same session recovering.
TEST_F(RefreshingApiClientTest, ARefreshLostOnTheNetworkKeepsTheSession) {
  backend.state().setAccessTokenLifetime(3s);
  const test::FakeTokenPair pair = session.signIn(userId);
  backend.state().setAccessTokenLifetime(15min);
  // Stopped after signing in, so that the renewal triggered by the short lifetime is the request
  // that fails.
  backend.stop();

  try {
    test::runTask(client.getCurrentUser(QString()));
    // Reached only if the call succeeds with the service stopped. Without this line the test would
    // then pass this block without checking anything.
    ADD_FAILURE() << "no failure";
  } catch (const ApiException& e) {
    EXPECT_EQ(e.clientKey, QStringLiteral("common.network_error"));
    // 14 is the gRPC status UNAVAILABLE, which the support log entry shows as 503.
    EXPECT_EQ(e.grpc, 14);
  }
  EXPECT_EQ(session.sessionExpiredRuns, 0);
  EXPECT_EQ(session.tokens->cached()->refreshToken.toStdString(), pair.refreshToken);
  EXPECT_EQ(session.storage->pair->refreshToken.toStdString(), pair.refreshToken);
  EXPECT_TRUE(supportLog(QStringLiteral("REFRESH_TOKEN_FAIL"))
                  .contains(QStringLiteral("REFRESH_TOKEN_FAIL /auth/refresh [503]")));

  // Back on the network (once the channel's own back-off has passed), the same session goes on.
  backend.start();
  std::optional<UserModel> user;
  // The channel waits before it reconnects, so early attempts may still fail. Up to 50 attempts
  // with pauses of 200 ms allow about ten seconds, besides the time of the calls themselves.
  for (int attempt = 0; attempt < 50 && !user; ++attempt) {
    try {
      user = test::runTask(client.getCurrentUser(QString()));
    } catch (const ApiException&) {
      // Keeps the event loop running during the pause; a plain sleep would hold up any work queued
      // on this thread.
      test::processEventsFor(200ms);
    }
  }
  ASSERT_TRUE(user);
  EXPECT_EQ(user->name, QStringLiteral("Анна Иванова"));
  // The refresh attempts made while the service was down never arrived there, so only the
  // successful one is counted.
  EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 1);
  EXPECT_EQ(session.sessionExpiredRuns, 0);
}

// Checks the renewal window from both sides: 3 s of remaining life leads to a refresh first, 60 s
// does not. The order of the recorded paths tells a renewal beforehand from one after a refusal.
TEST_F(RefreshingApiClientTest, OnlyATokenWithinFiveSecondsOfItsExpiryIsRefreshedFirst) {
  struct Case {
    const char* name;
    std::chrono::seconds lifetime;
    bool malformed;
    std::vector<std::string> paths;  // what reaches the service, in order
  } cases[] = {
      {"expires in 3 s", 3s, false, {rpc::kAuthRefreshToken, rpc::kUserGetCurrentUser}},
      {"expires in 60 s", 60s, false, {rpc::kUserGetCurrentUser}},
      // Not readable, so not expired: sent as it is, refused, then refreshed.
      {"malformed",
       15min,
       true,
       {rpc::kUserGetCurrentUser, rpc::kAuthRefreshToken, rpc::kUserGetCurrentUser}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.state().setAccessTokenLifetime(c.lifetime);
    const test::FakeTokenPair pair = session.signIn(userId);
    // The pair just issued keeps its short life, while whatever a refresh gives now lasts 15
    // minutes.
    backend.state().setAccessTokenLifetime(15min);
    if (c.malformed)
      test::runTask(
          session.tokens->save({QStringLiteral("not-a-jwt"), QString::fromStdString(pair.refreshToken)}));
    // Cleared after the setup and right before the call, so that the recorded paths belong to this
    // call alone.
    backend.clearCalls();

    EXPECT_EQ(test::runTask(client.getCurrentUser(QString())).email, QStringLiteral("anna@example.com"));
    std::vector<std::string> paths;
    for (const auto& call : backend.calls()) paths.push_back(call.path);
    EXPECT_EQ(paths, c.paths);
    if (c.malformed) {
      EXPECT_EQ(bearerOf(backend.calls()[0]), "not-a-jwt");
    }
    // Holds in all three cases: whether or not a refresh took place, the last call carries the
    // token that is cached afterwards.
    EXPECT_EQ(bearerOf(*backend.lastCall(rpc::kUserGetCurrentUser)), userAccess());
  }
}

// A stored access token far longer than any the service gives (a broken or hostile answer of a sign-in
// or a refresh) costs the next call nothing to look at: it is renewed before it is sent, and the call
// goes through with the new one.
TEST_F(RefreshingApiClientTest, AnAccessTokenOfMegabytesIsRenewedBeforeTheCallWithoutBeingRead) {
  struct Case {
    const char* name;
    QString token;
  } cases[] = {
      {"13 MB of nested arrays", test::jwtOfNesting(13'000'000, "[", "]")},
      {"8 MB of nested objects", test::jwtOfNesting(8'000'000, R"({"exp":1,"a":)", "}", "1")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::FakeTokenPair pair = session.signIn(userId);
    // The refresh token saved with the oversized access token is the valid one from signing in, so
    // the renewal can succeed.
    test::runTask(session.tokens->save({c.token, QString::fromStdString(pair.refreshToken)}));
    backend.clearCalls();

    // Measures processor time of this thread and not elapsed time, so waiting for the service does
    // not count, but parsing the token here would.
    const qint64 start = test::threadCpuMs();
    EXPECT_EQ(test::runTask(client.getCurrentUser(QString())).email, QStringLiteral("anna@example.com"));
    const qint64 ms = test::threadCpuMs() - start;
    std::cout << "  " << c.name << ": " << ms << " ms" << std::endl;
    // A fifth of the general bound, as the client is expected to judge the token by its length and
    // not to parse it.
    EXPECT_LT(ms, test::kHostileBoundMs / 5);
    std::vector<std::string> paths;
    for (const auto& call : backend.calls()) paths.push_back(call.path);
    EXPECT_EQ(paths, (std::vector<std::string>{rpc::kAuthRefreshToken, rpc::kUserGetCurrentUser}));
    // The token past its bound went nowhere: the refresh token alone renewed the pair.
    const auto refresh = backend.lastCall(rpc::kAuthRefreshToken)->requestAs<zenmor::RefreshTokenRequest>();
    // The size is printed instead of the token, which would otherwise put megabytes into the test
    // output.
    EXPECT_TRUE(refresh.access_token().empty()) << refresh.access_token().size() << " characters sent";
    EXPECT_EQ(refresh.refresh_token(), pair.refreshToken);
    EXPECT_EQ(bearerOf(*backend.lastCall(rpc::kUserGetCurrentUser)), userAccess());
    EXPECT_LT(userAccess().size(), 2000u);
    EXPECT_EQ(session.sessionExpiredRuns, 0);
  }
}

// A token past its bound is never sent, in a refresh nor with a call. A service whose renewal answers
// such tokens would otherwise be asked for a refresh before every call and be sent what it answered; a
// refresh token past the bound cannot renew anything. Either way the session ends once (the user is
// asked to sign in again) and later calls send nothing.
TEST_F(RefreshingApiClientTest, TokensPastTheirBoundAreNeverSentAndEndTheSessionOnce) {
  // One character more than the limit, the smallest length that must be rejected.
  const std::string past(std::size_t(JwtAccess::maxTokenChars) + 1, 'x');
  struct Case {
    const char* name;
    bool refreshTokenPastTheBound;  // else the renewal answers an access token past it
    // The first case needs one refresh to learn that the answer is too long. In the second the
    // refresh token cannot be sent at all, so there are none.
    int refreshes;
  } cases[] = {{"the renewal answers an access token past the bound", false, 1},
               {"the stored refresh token is past the bound", true, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const test::FakeTokenPair pair = session.signIn(userId);
    const QString refreshToken =
        c.refreshTokenPastTheBound ? QString::fromStdString(past) : QString::fromStdString(pair.refreshToken);
    // The stored access token is too long in both cases, which forces a renewal before the first
    // call.
    test::runTask(session.tokens->save({QString::fromStdString(past), refreshToken}));
    if (!c.refreshTokenPastTheBound) {
      // Rewrites the successful answer on its way out. The cast holds because this path answers
      // with a TokenPairResponse, and the long token is captured by copy, so the mutator does not
      // depend on the local variable.
      backend.setResponseMutator(rpc::kAuthRefreshToken,
                                 [past](google::protobuf::Message& response, const test::FakeCall&) {
                                   static_cast<zenmor::TokenPairResponse&>(response).set_access_token(past);
                                 });
    }
    // The counter belongs to the session shared by both cases and would otherwise still include
    // the expiry of the first.
    session.sessionExpiredRuns = 0;
    backend.clearCalls();

    // The first call ends the session; the two after it find no pair and must fail without sending
    // anything. Three rounds would reveal a client that refreshes again before each call.
    for (int call = 0; call < 3; ++call) {
      EXPECT_NE(test::failureOf(client.getCurrentUser(QString())), "no failure") << "call " << call;
    }
    // The mutator would stay in force for the next case, so it is removed once the calls are done.
    backend.clearResponseMutator(rpc::kAuthRefreshToken);
    EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), c.refreshes);
    for (const test::FakeCall& call : backend.calls()) {
      SCOPED_TRACE(call.path);
      EXPECT_LE(bearerOf(call).size(), std::size_t(JwtAccess::maxTokenChars));
      if (call.path == rpc::kAuthRefreshToken) {
        EXPECT_TRUE(call.requestAs<zenmor::RefreshTokenRequest>().access_token().empty());
      }
    }
    EXPECT_EQ(backend.callCount(rpc::kUserGetCurrentUser), 0);
    EXPECT_EQ(session.sessionExpiredRuns, 1);
    EXPECT_FALSE(session.tokens->cached().has_value());
  }
}

// If the pair has changed since a refused call was sent, the call must be repeated with the newer
// pair instead of spending another refresh.
TEST_F(RefreshingApiClientTest, ACallerWithAnOlderPairUsesTheNewerOneWithoutRefreshing) {
  session.signIn(userId);
  // Queued before the call, so the held request gets the refusal and the repeat gets the service's
  // normal answer.
  backend.queueReply(rpc::kUserGetCurrentUser, refusedToken(20002, "Token expired"));
  auto gate = backend.gate(rpc::kUserGetCurrentUser);
  auto call = client.getCurrentUser(QString());
  ASSERT_TRUE(gate.waitForHeld(1));
  // Meanwhile another client of the same session refreshed the pair.
  const test::FakeTokenPair newer = session.signIn(userId);
  // Released only after the newer pair is in place. The client then compares the token it sent
  // with the cached one and finds that they differ.
  gate.release();

  EXPECT_EQ(test::runTask(std::move(call)).email, QStringLiteral("anna@example.com"));
  EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 0);
  EXPECT_EQ(bearerOf(*backend.lastCall(rpc::kUserGetCurrentUser)), newer.accessToken);
  EXPECT_TRUE(
      supportLog(QStringLiteral("REFRESH_TOKEN_SKIP")).contains(QStringLiteral("tokens_already_refreshed")));
}

// A late refusal of a call from a closed session must not trigger the expiry handling, which would
// report an end the user has already chosen. The caller gets the ordinary signed-out failure.
TEST_F(RefreshingApiClientTest, ARefusalComingBackAfterSignOutEndsNoSession) {
  session.signIn(userId);
  backend.queueReply(rpc::kUserGetCurrentUser, refusedToken(20003, "Invalid token"));
  auto gate = backend.gate(rpc::kUserGetCurrentUser);
  auto call = client.getCurrentUser(QString());
  ASSERT_TRUE(gate.waitForHeld(1));
  // The user signs out while the call is out; its refusal belongs to a session that is over.
  test::runTask(session.tokens->clear());
  // The pair is already cleared here, so there is nothing to refresh with, and the refresh count
  // below must stay at 0.
  gate.release();

  EXPECT_EQ(test::failureOf(std::move(call)), "Необходима авторизация");
  EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 0);
  EXPECT_EQ(session.sessionExpiredRuns, 0);
}

// Differs from the sign-out test in how the session ended: here by a refused refresh. The later
// refusal must then report the expiry too, but must not run the expiry handling again.
TEST_F(RefreshingApiClientTest, ARefusalComingBackAfterItsSessionExpiredIsThatExpiry) {
  const test::FakeTokenPair pair = session.signIn(userId);
  backend.state().revokeToken(pair.refreshToken);
  // One refusal for each of the two calls held at the gate.
  for (int i = 0; i < 2; ++i) {
    backend.queueReply(rpc::kUserGetCurrentUser, refusedToken(20003, "Invalid token"));
  }
  auto gate = backend.gate(rpc::kUserGetCurrentUser);
  auto first = client.getCurrentUser(QString());
  auto second = client.getCurrentUser(QString());
  // Both requests must have been sent with the old token before either is answered, or the second
  // could find itself signed out and never go out.
  ASSERT_TRUE(gate.waitForHeld(2));

  // The refusal answered first gets its refresh refused: the session ends.
  gate.releaseOne();
  // Either call may be the one released first, so the test waits for whichever finishes and sorts
  // them out afterwards.
  ASSERT_TRUE(test::waitUntil([&] { return first.isReady() || second.isReady(); }));
  auto& earlier = first.isReady() ? first : second;
  auto& later = first.isReady() ? second : first;
  const std::string expired = "SessionExpired: Сессия истекла, выполните вход заново";
  EXPECT_EQ(test::failureOf(std::move(earlier)), expired);
  // The other call's refusal comes back afterwards: its session ended by expiry, not by a sign-out,
  // and it ends no second session.
  gate.release();
  EXPECT_EQ(test::failureOf(std::move(later)), expired);
  // The second refusal starts no refresh of its own, because the session it belongs to has already
  // expired.
  EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 1);
  EXPECT_EQ(session.sessionExpiredRuns, 1);
}

// Fixes which failures count as refused credentials. Codes 20000, 20002, 20003 and 20004, and HTTP
// 401 without a code, lead to one refresh and one repeat. Code 20001 with 403, a lost workspace
// context on a user-token call, a bare status and a time-out go straight to the caller.
TEST_F(RefreshingApiClientTest, OnlyRefusedCredentialsLeadToARefreshAndOneRetry) {
  const auto serviceError = [](int code, int http = 401) {
    return FakeReply::serviceError(
        {.code = code, .http = http, .grpc = grpc::StatusCode::UNAUTHENTICATED, .messageEn = "Refused"});
  };
  struct Case {
    const char* name;
    // With two replies the repeat is refused as well, and the caller must see that second refusal
    // instead of another refresh.
    std::vector<FakeReply> replies;  // the first answers of GetCurrentUser
    int refreshes;
    std::string failure;  // empty: the call succeeds
  } cases[] = {
      {"code 20000", {serviceError(20000)}, 1, ""},
      {"code 20002", {serviceError(20002)}, 1, ""},
      {"code 20003", {serviceError(20003)}, 1, ""},
      {"code 20004", {serviceError(20004)}, 1, ""},
      {"http 401 without a code",
       {FakeReply::status(grpc::StatusCode::UNAUTHENTICATED)
            .withErrorInfo(
                {.reason = "expired", .metadata = {{"http", "401"}, {"message_en", "Session over"}}})},
       1,
       ""},
      {"refused again after the refresh", {serviceError(20002), serviceError(20002)}, 1, "code: 20002"},
      {"another code", {serviceError(20001, 403)}, 0, "code: 20001"},
      {"workspace context lost, user token", {serviceError(21024, 409)}, 0, "code: 21024"},
      {"bare status 16",
       {FakeReply::status(grpc::StatusCode::UNAUTHENTICATED, "token expired")},
       0,
       "clientKey: common.unknown_error"},
      {"time-out", {FakeReply::deadlineExceeded()}, 0, "clientKey: common.timeout"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with a new pair, whatever the case before it did to the session.
    session.signIn(userId);
    backend.clearCalls();
    for (const FakeReply& reply : c.replies) backend.queueReply(rpc::kUserGetCurrentUser, reply);

    const std::string failure = test::failureOf(client.getCurrentUser(QString()));
    if (c.failure.empty()) {
      EXPECT_EQ(failure, "no failure");
    } else {
      // Only part of the failure text is compared, so the expected value names the code or key and
      // leaves out the rest.
      EXPECT_NE(failure.find(c.failure), std::string::npos) << failure;
    }
    EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), c.refreshes);
    // The operation is repeated only after a refresh, so it runs once without one and twice with
    // one. Refused twice, for instance, it gives 1 refresh, 2 calls and the failure with code
    // 20002.
    EXPECT_EQ(backend.callCount(rpc::kUserGetCurrentUser), 1 + c.refreshes);
  }
}

// A delegate whose current-user call first fails as a batch answer does: a raw gRPC error, unconverted.
struct RawFailureClient : GrpcApiClient {
  using GrpcApiClient::GrpcApiClient;
  // Number of calls still to fail before the real request is made. It counts down, so with 1 the
  // first attempt throws and the repeat goes to the service.
  int rawFailures = 0;
  int status = 16;
  QCoro::Task<UserModel> getCurrentUser(QString token) override {
    if (rawFailures > 0) {
      --rawFailures;
      // Thrown before anything is sent, so the fake service does not record the failed attempt.
      throw GrpcError(status, "token expired");
    }
    return GrpcApiClient::getCurrentUser(token);
  }
};

// An error that arrives as a bare gRPC status must be judged by that status: 16, UNAUTHENTICATED,
// leads to a refresh and a repeat, while 13, INTERNAL, reaches the caller unchanged.
TEST_F(RefreshingApiClientTest, RawGrpcErrorsOfBatchAnswersAreRenewedLikeTheirStatus) {
  // The test keeps its own shared pointer so that it can set the failures after handing the client
  // to the session.
  auto raw = std::make_shared<RawFailureClient>(QString::fromStdString(backend.target()),
                                                QByteArray::fromStdString(backend.caCertificatePem()));
  // A second session on the same backend, wired around the failing client. The fixture's own
  // session takes no part in this test.
  test::AuthorizedClientHarness rawSession(backend, raw);
  struct Case {
    const char* name;
    int status;
    int refreshes;
  } cases[] = {{"unauthenticated", 16, 1}, {"internal", 13, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    rawSession.signIn(userId);
    backend.clearCalls();
    raw->rawFailures = 1;
    raw->status = c.status;
    const std::string failure = test::failureOf(rawSession.authorizedClient->getCurrentUser(QString()));
    EXPECT_EQ(failure, c.refreshes ? "no failure" : "gRPC status 13: token expired");
    EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), c.refreshes);
  }
}

// After a refused token the operation runs again with the arguments the client kept for the repeat.
// Texts made at run time (heap data, which a release too early frees under the address sanitizer) reach
// the service intact in the first run and in the repeat, in each token mode that renews.
TEST_F(RefreshingApiClientTest, TheRepeatAfterARenewalCarriesTheCallersTextsIntact) {
  const std::string workspaceId = addWorkspace();
  const QString ws = QString::fromStdString(workspaceId);
  const auto refused = FakeReply::serviceError(
      {.code = 20002, .http = 401, .grpc = grpc::StatusCode::UNAUTHENTICATED, .messageEn = "Refused"});
  using Texts = std::vector<std::string>;
  const struct Case {
    const char* name;
    std::string path;
    // The call that must happen exactly once between the refused run and the repeat: a refresh for
    // the user token, a workspace connect for workspace tokens.
    std::string renewal;
    std::function<QCoro::Task<>(RefreshingApiClient&)> call;
    // Reads the texts back from a recorded request in the same order as the expected list, so one
    // comparison covers all arguments.
    std::function<Texts(const test::FakeCall&)> sent;
    Texts expected;
  } cases[] = {
      {"user token, renewed by a refresh",
       "/zenmor.UserService/ChangePassword",
       rpc::kAuthRefreshToken,
       [](RefreshingApiClient& c) -> QCoro::Task<> {
         // The temporary texts live until the awaited call has finished. Three different roles
         // with two equal values are listed in the order in which the request is read back below.
         co_await c.changePassword(QString(), test::heapText(u"Новый-пароль-1"),
                                   test::heapText(u"Новый-пароль-1"), test::heapText(u"Secret-1"));
       },
       [](const test::FakeCall& call) {
         const auto r = call.requestAs<zenmor::ChangePasswordRequest>();
         return Texts{r.confirm_password(), r.new_password(), r.old_password()};
       },
       {"Новый-пароль-1", "Новый-пароль-1", "Secret-1"}},
      {"workspace token, renewed by a reconnect",
       rpc::kWorkspaceAddMemberByEmail,
       rpc::kWorkspaceConnect,
       [ws](RefreshingApiClient& c) -> QCoro::Task<> {
         // A coroutine lambda reaches its captures through the closure object, not through its own
         // frame. The closure is kept in the cases table, which outlives the task, so ws stays
         // valid across the renewal.
         co_await c.addMemberByEmail(QString(), 4, test::heapText(u"boris@example.com"), test::heapText(ws));
       },
       [](const test::FakeCall& call) {
         const auto r = call.requestAs<zenmor::AddMemberByEmailRequest>();
         return Texts{r.email(), r.workspace_id()};
       },
       {"boris@example.com", workspaceId}},
      {"workspace pair, renewed by a reconnect",
       "/zenmor.WsProductsService/Update",
       rpc::kWorkspaceConnect,
       [](RefreshingApiClient& c) -> QCoro::Task<> {
         // Six texts of different content, so two arguments swapped in either run would show up in
         // the comparison.
         co_await c.updateProduct(QString(), test::heapText(u"B-6"), test::heapText(u"Оцинкованный, 200 шт."),
                                  test::heapText(u"Болт М6×40"), test::heapText(u"product-1"),
                                  test::heapText(u"DIN 933"), test::heapText(u"Болт М6"));
       },
       [](const test::FakeCall& call) {
         const auto r = call.requestAs<zenmor::UpdateProductRequest>();
         return Texts{r.article(), r.description(), r.full_name(), r.id(), r.model(), r.name()};
       },
       {"B-6", "Оцинкованный, 200 шт.", "Болт М6×40", "product-1", "DIN 933", "Болт М6"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    session.signIn(userId);
    // The workspace is connected in every case, including the user-token one, so a call that took
    // the wrong pair would be renewed by the wrong operation.
    session.connectWorkspace(userId, workspaceId);
    backend.clearCalls();
    backend.queueReply(c.path, refused);
    // The queued refusal answers the first run and this handler answers the repeat. It returns OK
    // without touching the service's data, so the ids used need not exist there.
    backend.setHandler(c.path, [](const test::FakeCall&) { return FakeReply::status(grpc::StatusCode::OK); });

    EXPECT_EQ(test::failureOf(c.call(client)), "no failure");
    EXPECT_EQ(backend.callCount(c.renewal), 1);
    const auto runs = backend.calls(c.path);
    // ASSERT, because both runs are read by index right below.
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(c.sent(runs[0]), c.expected);
    EXPECT_EQ(c.sent(runs[1]), c.expected);
  }
  EXPECT_EQ(session.sessionExpiredRuns, 0);
}

// Goes through one or more operations of each mode: public ones send no token, others the user
// token, and member changes the workspace token. Disconnect takes whichever is active, so it is
// tried with and without a workspace.
TEST_F(RefreshingApiClientTest, EachOperationGoesOutWithTheTokenOfItsMode) {
  const std::string workspaceId = addWorkspace();
  session.signIn(userId);
  session.connectWorkspace(userId, workspaceId);
  const QString ws = QString::fromStdString(workspaceId);
  enum Token { none, user, workspace };
  const struct Case {
    const char* name;
    std::string path;
    Token token;
    std::function<QCoro::Task<>(RefreshingApiClient&)> call;
  } cases[] = {
      {"health, public", "/zenmor.CheckService/Health", none,
       [](RefreshingApiClient& c) -> QCoro::Task<> { co_await c.health(); }},
      {"role list, public", "/zenmor.InfoService/GetAclWsInfo", none,
       [](RefreshingApiClient& c) -> QCoro::Task<> { co_await c.getAclWsInfo(); }},
      {"token check", "/zenmor.AuthService/ValidAccessToken", user,
       [](RefreshingApiClient& c) -> QCoro::Task<> {
         // The argument is a recognisable text, yet the user token is expected on the wire, so the
         // client must replace what the caller passes.
         co_await c.validAccessToken(QStringLiteral("ignored"));
       }},
      {"current user", rpc::kUserGetCurrentUser, user,
       [](RefreshingApiClient& c) -> QCoro::Task<> { co_await c.getCurrentUser(QString()); }},
      {"members", "/zenmor.WorkspaceService/ListMembers", user,
       [ws](RefreshingApiClient& c) -> QCoro::Task<> {
         co_await c.listMembers(QString(), 100, std::nullopt, std::nullopt, ws);
       }},
      {"adding a member", rpc::kWorkspaceAddMemberByEmail, workspace,
       [ws](RefreshingApiClient& c) -> QCoro::Task<> {
         co_await c.addMemberByEmail(QString(), 4, QStringLiteral("boris@example.com"), ws);
       }},
      {"connect", rpc::kWorkspaceConnect, user,
       [ws](RefreshingApiClient& c) -> QCoro::Task<> { co_await c.connect(QString(), ws); }},
      {"disconnect, while a workspace is held", rpc::kWorkspaceDisconnect, workspace,
       [](RefreshingApiClient& c) -> QCoro::Task<> { co_await c.disconnect(QString()); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Looked up for each case just before the call, so it is the token cached when that call goes
    // out.
    const std::string expected = c.token == user        ? userAccess()
                                 : c.token == workspace ? wsAccess()
                                                        : "<none>";
    ASSERT_NO_THROW(test::runTask(c.call(client)));
    const auto call = backend.lastCall(c.path);
    ASSERT_TRUE(call);
    EXPECT_EQ(bearerOf(*call), expected);
  }
  // Without a workspace, disconnecting sends the user token.
  session.wsTokens->clear();
  // With the workspace pair cleared the same operation falls back to the user token, where the
  // last case above sent the workspace token.
  test::runTask(client.disconnect(QString()));
  EXPECT_EQ(bearerOf(*backend.lastCall(rpc::kWorkspaceDisconnect)), userAccess());
}

// When the service has lost a workspace context, the client connects the workspace again with the
// user token and repeats the operation once with the new workspace token. The user pair is not
// refreshed.
TEST_F(RefreshingApiClientTest, ALostWorkspaceContextReconnectsTheWorkspaceAndRetriesOnce) {
  const std::string workspaceId = addWorkspace();
  const test::FakeTokenPair user = session.signIn(userId);
  const QString ws = QString::fromStdString(workspaceId);
  const QString email = QStringLiteral("boris@example.com");

  // Active-token mode and workspace-token mode alike.
  const struct Case {
    const char* name;
    std::string path;
    std::function<QCoro::Task<>(RefreshingApiClient&)> call;
  } cases[] = {
      {"disconnect", rpc::kWorkspaceDisconnect,
       [](RefreshingApiClient& c) -> QCoro::Task<> { co_await c.disconnect(QString()); }},
      {"adding a member", rpc::kWorkspaceAddMemberByEmail,
       [&](RefreshingApiClient& c) -> QCoro::Task<> {
         // Captures by reference, which holds because the email and workspace id are declared
         // before the table and outlive each task.
         co_await c.addMemberByEmail(QString(), 4, email, ws);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case connects anew, so the token it then loses is one that no earlier case has
    // replaced.
    const test::FakeTokenPair lost = session.connectWorkspace(userId, workspaceId);
    backend.state().loseWorkspaceContext(lost.accessToken);
    backend.clearCalls();

    ASSERT_NO_THROW(test::runTask(c.call(client)));
    const auto reconnects = backend.calls(rpc::kWorkspaceConnect);
    ASSERT_EQ(reconnects.size(), 1u);
    // The connect must carry the user token, since the workspace token is the very one whose
    // context is gone.
    EXPECT_EQ(bearerOf(reconnects[0]), user.accessToken);
    EXPECT_EQ(reconnects[0].requestAs<zenmor::ConnectWorkspaceRequest>().workspace_id(), workspaceId);
    const auto attempts = backend.calls(c.path);
    ASSERT_EQ(attempts.size(), 2u);
    // The first attempt shows that the lost token was really sent, and the second that the repeat
    // took the token from the reconnect.
    EXPECT_EQ(bearerOf(attempts[0]), lost.accessToken);
    EXPECT_EQ(bearerOf(attempts[1]), wsAccess());
    EXPECT_NE(wsAccess(), lost.accessToken);
    EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 0);
  }

  // A second refusal after the reconnect reaches the caller.
  session.connectWorkspace(userId, workspaceId);
  backend.clearCalls();
  const auto lostContext = FakeReply::serviceError({.code = 21028, .http = 409, .messageEn = "Context lost"});
  // One reply for the first attempt and one for the repeat. After the second, the client must pass
  // the failure on: 1 connect and 2 attempts in total.
  backend.queueReply(rpc::kWorkspaceAddMemberByEmail, lostContext);
  backend.queueReply(rpc::kWorkspaceAddMemberByEmail, lostContext);
  EXPECT_NE(test::failureOf(client.addMemberByEmail(QString(), 4, email, ws)).find("code: 21028"),
            std::string::npos);
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceConnect), 1);
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceAddMemberByEmail), 2);
}

// The workspace counterpart of the shared refresh: two calls with the same lost token must lead to
// one connect, and both are repeated with its result.
TEST_F(RefreshingApiClientTest, ConcurrentCallsShareOneWorkspaceReconnect) {
  const std::string workspaceId = addWorkspace();
  session.signIn(userId);
  const test::FakeTokenPair lost = session.connectWorkspace(userId, workspaceId);
  backend.state().loseWorkspaceContext(lost.accessToken);
  backend.clearCalls();

  auto connectGate = backend.gate(rpc::kWorkspaceConnect);
  auto first = client.addMemberByEmail(QString(), 4, QStringLiteral("a@example.com"),
                                       QString::fromStdString(workspaceId));
  auto second = client.addMemberByEmail(QString(), 4, QStringLiteral("b@example.com"),
                                        QString::fromStdString(workspaceId));
  ASSERT_TRUE(connectGate.waitForHeld(1));
  // Makes sure both calls have reached the service with the old token before the connect is let
  // through; a later one would simply use the new token and prove nothing.
  ASSERT_TRUE(backend.waitForCalls(rpc::kWorkspaceAddMemberByEmail, 2));
  test::processEventsFor(300ms);  // the second refusal arrives and joins the reconnect
  connectGate.release();
  EXPECT_NO_THROW(test::runTask(std::move(first)));
  EXPECT_NO_THROW(test::runTask(std::move(second)));
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceConnect), 1);
  const auto calls = backend.calls(rpc::kWorkspaceAddMemberByEmail);
  // Two refused attempts followed by two repeats. The gate keeps the repeats behind both first
  // attempts, so indexes 2 and 3 are the ones with the new token.
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(bearerOf(calls[2]), wsAccess());
  EXPECT_EQ(bearerOf(calls[3]), wsAccess());
}

// Takes three situations in turn: no workspace pair, a lost context reported while only the user
// pair exists, and a workspace pair whose workspace id is unknown.
TEST_F(RefreshingApiClientTest, WorkspaceRenewalWithoutAWorkspace) {
  const std::string workspaceId = addWorkspace();
  session.signIn(userId);
  const QString ws = QString::fromStdString(workspaceId);

  // Workspace-token mode needs a workspace before anything is sent.
  backend.clearCalls();
  // Fails on the client's side, before a request is made. The user token is available but must not
  // be used in its place.
  EXPECT_EQ(test::failureOf(client.addMemberByEmail(QString(), 4, QStringLiteral("b@example.com"), ws)),
            "Требуется подключение к рабочему пространству");
  EXPECT_EQ(backend.callCount(), 0);

  // Active-token mode on the user token: a lost context refreshes the user token instead.
  backend.queueReply(rpc::kWorkspaceDisconnect,
                     FakeReply::serviceError({.code = 21024, .http = 409, .messageEn = "Context lost"}));
  // Code 21024 leads to a refresh here, although the same code on a current-user call does not.
  // The difference is the mode: disconnect uses the active token, and without a workspace that is
  // the user's.
  EXPECT_NO_THROW(test::runTask(client.disconnect(QString())));
  EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 1);
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceConnect), 0);

  // A workspace pair without a connected workspace cannot be reconnected.
  session.connectWorkspace(userId, workspaceId);
  // Only the id is cleared and the workspace pair stays. The call can therefore still go out, but
  // after the refusal there is no id to reconnect with.
  session.connectedWorkspaceId.clear();
  backend.queueReply(rpc::kWorkspaceAddMemberByEmail,
                     FakeReply::serviceError({.code = 21024, .http = 409, .messageEn = "Context lost"}));
  EXPECT_EQ(test::failureOf(client.addMemberByEmail(QString(), 4, QStringLiteral("b@example.com"), ws)),
            "Нет активного подключения к рабочему пространству");
}

// The window before expiry applies to workspace tokens too, but the renewal is a connect and not a
// refresh.
TEST_F(RefreshingApiClientTest, AnExpiringWorkspaceTokenIsReconnectedBeforeTheCall) {
  const std::string workspaceId = addWorkspace();
  session.signIn(userId);
  // Shortened only after signing in, so the user token keeps its normal life and the workspace
  // token alone is about to expire.
  backend.state().setAccessTokenLifetime(3s);
  const test::FakeTokenPair expiring = session.connectWorkspace(userId, workspaceId);
  backend.state().setAccessTokenLifetime(15min);
  backend.clearCalls();

  test::runTask(client.addMemberByEmail(QString(), 4, QStringLiteral("b@example.com"),
                                        QString::fromStdString(workspaceId)));
  std::vector<std::string> paths;
  for (const auto& call : backend.calls()) paths.push_back(call.path);
  // The connect comes first and the operation appears once, so the expiring token was never tried
  // with the service.
  EXPECT_EQ(paths, (std::vector<std::string>{rpc::kWorkspaceConnect, rpc::kWorkspaceAddMemberByEmail}));
  EXPECT_NE(wsAccess(), expiring.accessToken);
  EXPECT_EQ(bearerOf(*backend.lastCall(rpc::kWorkspaceAddMemberByEmail)), wsAccess());
}

}  // namespace
