// The sign-in, current-user, role-list and health repositories against the fake service over TLS, with
// the clients wired as the application wires them.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "api/pb/user.pb.h"
#include "core/app_paths.h"
#include "data/api_exception.h"
#include "data/auth_token_manager.h"
#include "data/avatar_cache.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/check_repository_impl.h"
#include "data/repositories/info_repository_impl.h"
#include "data/repositories/user_repository_impl.h"
#include "data/ws_token_manager.h"
#include "domain/usecases/auth_use_cases.h"
#include "domain/usecases/check_use_cases.h"
#include "domain/usecases/info_use_cases.h"
#include "domain/usecases/user_use_cases.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_session_test.h"
#include "support/memory_token_storage.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/task_failure.h"

namespace {

using namespace std::chrono_literals;
using test::FakeReply;

// Each test gets a fresh fixture, and so its own fake service, session and account. The base class
// is built first, so `backend` and `session` exist when the members below use them. No one is
// signed in at the start: a test does that through `auth` or with session.signIn.
class AccountRepositoriesTest : public test::FakeSessionTest {
 protected:
  // Writes straight to the storage and leaves the token manager's cache alone, the state a
  // previous run of the application would leave behind.
  void storePair(const test::FakeTokenPair& pair) {
    session.storage->pair =
        TokenPair{QString::fromStdString(pair.accessToken), QString::fromStdString(pair.refreshToken)};
  }

  // The sign-in repository as the application wires it: the base client and the session's one
  // authorised client.
  static std::shared_ptr<AuthRepositoryImpl> authRepositoryOf(test::AuthorizedClientHarness& client) {
    return std::make_shared<AuthRepositoryImpl>(client.baseClient, client.authorizedClient,
                                                client.authorizedClient, client.tokens);
  }

  AuthUseCases auth{authRepositoryOf(session)};
  // Declared before `users`, whose initialiser copies this pointer; in the other order it would be
  // read before it is set. The tests keep it to look into the cache that the repository fills.
  std::shared_ptr<AvatarCache> avatars = std::make_shared<AvatarCache>();
  UserUseCases users{std::make_shared<UserRepositoryImpl>(session.authorizedClient, avatars)};
  std::string userId = backend.state().addAccount(
      {.email = "anna@example.com", .password = "Secret-1", .name = "Анна Иванова", .acl = 8});
};

TEST_F(AccountRepositoriesTest, SignInStoresThePairAndReadsTheUser) {
  const AuthSession signedIn =
      test::runTask(auth.login(QStringLiteral("anna@example.com"), QStringLiteral("Secret-1")));
  // The user comes from a second request that sign-in makes after it has the tokens.
  EXPECT_EQ(signedIn.user.id, QString::fromStdString(userId));
  EXPECT_EQ(signedIn.user.name, QStringLiteral("Анна Иванова"));
  ASSERT_TRUE(session.storage->pair);
  EXPECT_EQ(session.tokens->cached()->accessToken, session.storage->pair->accessToken);
  // The read of the user carried the access token just received, so the new pair was already in
  // use when that request went out.
  EXPECT_EQ(backend.lastCall(rpc::kUserGetCurrentUser)->bearerToken(),
            session.storage->pair->accessToken.toStdString());

  // Wrong credentials fail at once with the service's code; nothing is stored.
  test::runTask(session.tokens->clear());
  const std::string failure =
      test::failureOf(auth.login(QStringLiteral("anna@example.com"), QStringLiteral("wrong")));
  // The pair of the first sign-in was cleared above. Without that step the storage would still
  // hold it, and the check below could not tell an old pair from one written by the failed
  // attempt.
  EXPECT_NE(failure.find("code: 20001"), std::string::npos) << failure;
  EXPECT_EQ(session.storage->pair, std::nullopt);
}

TEST_F(AccountRepositoriesTest, ASignInWhoseUserCannotBeReadKeepsThePair) {
  // Only the read of the user is made to fail. The sign-in before it is answered normally, so the
  // tokens have arrived by the time the error comes.
  backend.queueReply(rpc::kUserGetCurrentUser, FakeReply::status(grpc::StatusCode::UNAVAILABLE));
  EXPECT_NE(test::failureOf(auth.login(QStringLiteral("anna@example.com"), QStringLiteral("Secret-1")))
                .find("common.network_error"),
            std::string::npos);
  EXPECT_TRUE(session.storage->pair);
  EXPECT_TRUE(session.tokens->cached());

  // This pair is issued inside the fake, so the client has not seen it yet. The queued failure was
  // used up by the sign-in above, and this read of the user gets a normal answer.
  const test::FakeTokenPair pair = backend.state().signIn(userId);
  const AuthSession viaTokens = test::runTask(auth.loginWithTokens(
      QString::fromStdString(pair.accessToken), QString::fromStdString(pair.refreshToken)));
  EXPECT_EQ(viaTokens.user.email, QStringLiteral("anna@example.com"));
  // The refresh token in the storage is the one just handed in, so it replaced the pair kept from
  // the sign-in above.
  EXPECT_EQ(session.storage->pair->refreshToken, QString::fromStdString(pair.refreshToken));
}

TEST_F(AccountRepositoriesTest, SignOutClearsBothPairsEvenWhenTheServiceFails) {
  struct Case {
    const char* name;
    std::optional<FakeReply> reply;
    // Whether the caller sees an error. The three checks that the tokens are gone do not depend on
    // it.
    bool fails;
  } cases[] = {
      {"signed out", std::nullopt, false},
      {"the service fails", FakeReply::status(grpc::StatusCode::INTERNAL, "boom"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Signed in anew for each row, because the sign-out of the row before has emptied the tokens.
    session.signIn(userId);
    // A made-up pair is enough: no workspace call is sent with it, and the test only looks at
    // whether it is cleared.
    session.wsTokens->save({QStringLiteral("ws-a"), QStringLiteral("ws-r")});
    if (c.reply) backend.queueReply(rpc::kAuthLogout, *c.reply);
    // failureOf gives the text "no failure" for a task that completes, so the comparison turns its
    // result into a yes or no.
    EXPECT_EQ(test::failureOf(auth.logout()) != "no failure", c.fails);
    EXPECT_EQ(session.tokens->cached(), std::nullopt);
    EXPECT_EQ(session.wsTokens->cached(), std::nullopt);
    EXPECT_EQ(session.storage->pair, std::nullopt);
  }
  // Without a user token nothing is sent.
  backend.clearCalls();
  // The last row left no tokens. Signing out then succeeds quietly, unlike the user operations,
  // which fail when no one is signed in.
  EXPECT_EQ(test::failureOf(auth.logout()), "no failure");
  EXPECT_EQ(backend.callCount(), 0);
}

// Each row prepares the storage, starts a new client over it and runs bootstrap. It then compares
// the outcome with the requests that reached the service, the stored pair, the cached pair and the
// number of session-expired notices.
TEST_F(AccountRepositoriesTest, RestoringTheSavedSession) {
  // The token is expired in the service's records only. The client cannot tell, so it sends the
  // read of the user first and learns of it from the refusal, which is why GetCurrentUser precedes
  // RefreshToken in "a refused refresh".
  const auto expiredAtService = [this] {
    const test::FakeTokenPair pair = backend.state().signIn(userId);
    backend.state().expireToken(pair.accessToken);
    return pair;
  };
  struct Case {
    const char* name;
    std::function<void()> arrange;
    bool restored;
    std::vector<std::string> paths;  // what reaches the service, in order
    bool storageKept;
    int sessionExpiredRuns;
    // A row that leaves this out gets the value of `restored`, which is declared earlier and so
    // already set. Only "no network" gives its own: nothing is restored, yet the pair is cached.
    bool cached = restored;  // a pair the service did not answer for stays ready for the next try
  } cases[] = {
      {"a valid pair",
       [&] { storePair(backend.state().signIn(userId)); },
       true,
       {rpc::kUserGetCurrentUser},
       true,
       0},
      {"no pair", [] {}, false, {}, false, 0},
      {"a pair without a refresh token",
       [&] {
         // The access token itself is good, but without a refresh token the pair is not tried at
         // all: no request goes out, and the storage stays as it was.
         session.storage->pair =
             TokenPair{QString::fromStdString(backend.state().signIn(userId).accessToken), QString()};
       },
       false,
       {},
       true,
       0},
      {"an access token expiring within 5 s",
       [&] {
         // The short lifetime applies to this one pair. With 2 s left it is under the 5 s margin,
         // so the client refreshes before it reads the user. The lifetime goes back to 15 min so
         // that the refreshed token and the later rows are not caught by the same margin.
         backend.state().setAccessTokenLifetime(2s);
         storePair(backend.state().signIn(userId));
         backend.state().setAccessTokenLifetime(15min);
       },
       true,
       {rpc::kAuthRefreshToken, rpc::kUserGetCurrentUser},
       true,
       0},
      {"a refused refresh",
       [&] {
         const test::FakeTokenPair pair = expiredAtService();
         // With the refresh token revoked as well there is no way back: the stored pair is dropped
         // and the session-expired notice runs once.
         backend.state().revokeToken(pair.refreshToken);
         storePair(pair);
       },
       false,
       {rpc::kUserGetCurrentUser, rpc::kAuthRefreshToken},
       false,
       1},
      {"no network",
       [&] {
         storePair(backend.state().signIn(userId));
         // A network failure says nothing about the tokens, so no refresh is tried and the pair is
         // kept.
         backend.queueReply(rpc::kUserGetCurrentUser, FakeReply::status(grpc::StatusCode::UNAVAILABLE));
       },
       false,
       {rpc::kUserGetCurrentUser},
       true,
       0,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new start: nothing cached, only what the storage holds.
    session.storage->pair.reset();
    // Shares the service, the base client and the storage with the session, but has its own token
    // manager and its own count of expired sessions, so nothing carries over from the row before.
    test::AuthorizedClientHarness restarted(backend, session.baseClient, session.storage);
    const std::shared_ptr<AuthTokenManager> tokens = restarted.tokens;
    AuthUseCases restart{authRepositoryOf(restarted)};
    // Runs after the client is built and bypasses its token manager, so the pair is found only if
    // bootstrap itself reads the storage.
    c.arrange();
    const std::optional<TokenPair> before = session.storage->pair;
    // Drops the calls of earlier rows, which would otherwise show up in the path comparison.
    backend.clearCalls();

    const std::optional<AuthSession> restored = test::runTask(restart.bootstrap());
    EXPECT_EQ(restored.has_value(), c.restored);
    if (restored) {
      EXPECT_EQ(restored->user.id, QString::fromStdString(userId));
    }
    std::vector<std::string> paths;
    for (const auto& call : backend.calls()) paths.push_back(call.path);
    EXPECT_EQ(paths, c.paths);
    EXPECT_EQ(session.storage->pair.has_value(), c.storageKept);
    // A restored row is left out because its pair may rightly differ: after a refresh the storage
    // holds the new tokens, not those in `before`.
    if (c.storageKept && !c.restored) {
      EXPECT_EQ(session.storage->pair, before);
    }
    EXPECT_EQ(tokens->cached().has_value(), c.cached);
    EXPECT_EQ(restarted.sessionExpiredRuns, c.sessionExpiredRuns);
  }
}

TEST_F(AccountRepositoriesTest, AnyOperationWithoutASignedInUserFailsBeforeSending) {
  const struct Case {
    const char* name;
    // One type for operations with different results. Those that yield a value are wrapped in a
    // coroutine that drops it. Such a coroutine reaches its captures through the lambda, so the
    // lambda must outlive it; here `cases` holds it until the loop ends.
    std::function<QCoro::Task<>()> call;
  } cases[] = {
      {"current user", [&]() -> QCoro::Task<> { co_await users.getCurrentUser(); }},
      {"name", [&]() -> QCoro::Task<> { co_await users.updateName(QStringLiteral("A")); }},
      {"password",
       [&] { return users.changePassword(QStringLiteral("n"), QStringLiteral("n"), QStringLiteral("o")); }},
      {"self-block", [&] { return users.blockSelf(); }},
      {"avatar upload",
       [&]() -> QCoro::Task<> { co_await users.uploadAvatar("png", QStringLiteral("a.png")); }},
      {"avatar removal", [&] { return users.deleteAvatar(); }},
      {"avatar download",
       [&]() -> QCoro::Task<> { co_await users.downloadAvatar(QStringLiteral("no-such-id")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::failureOf(c.call()), "Необходима авторизация");
  }
  // Checked once after the loop, so a request from any one of the rows would show.
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(AccountRepositoriesTest, TheNameChangeYieldsTheUserAsTheServiceHasIt) {
  session.signIn(userId);
  zenmor::UserResponse renamed;
  renamed.mutable_user()->set_id(userId);
  renamed.mutable_user()->set_name("Анна Петрова");
  backend.queueReply(rpc::kUserGetCurrentUser, renamed);
  const User user = test::runTask(users.updateName(QStringLiteral("Анна Петрова")));
  EXPECT_EQ(user.name, QStringLiteral("Анна Петрова"));
  EXPECT_EQ(backend.lastCall("/zenmor.UserService/UpdateName")->requestAs<zenmor::UpdateNameRequest>().name(),
            "Анна Петрова");
  std::vector<std::string> paths;
  for (const auto& call : backend.calls()) paths.push_back(call.path);
  // The update is followed by a read of the user, in this order; the reverse would return the old
  // name.
  EXPECT_EQ(paths, (std::vector<std::string>{"/zenmor.UserService/UpdateName", rpc::kUserGetCurrentUser}));
}

TEST_F(AccountRepositoriesTest, AvatarsAreCachedAfterUploadAndDownloadedOnce) {
  session.signIn(userId);
  const QByteArray image("\x89PNG avatar of Anna");
  // The identifier is computed from the image bytes, so the test can work out the cache key
  // without asking the service.
  const QString id = AvatarCache::contentId(image);

  // A failed upload caches nothing.
  backend.queueReply("/zenmor.UserService/UploadAvatar", FakeReply::status(grpc::StatusCode::INTERNAL));
  EXPECT_NE(test::failureOf(users.uploadAvatar(image, QStringLiteral("anna.png"))), "no failure");
  EXPECT_EQ(avatars->peek(id), std::nullopt);

  zenmor::AvatarResponse stored;
  // The service answers with the same identifier that the client computes, and the image is then
  // found in the cache under it.
  stored.set_id(id.toStdString());
  backend.queueReply("/zenmor.UserService/UploadAvatar", stored);
  EXPECT_EQ(test::runTask(users.uploadAvatar(image, QStringLiteral("anna.png"))).id, id);
  EXPECT_EQ(avatars->peek(id), image);

  // Another user's avatar: downloaded once, then from the cache.
  const QByteArray other("\x89PNG avatar of Boris");
  const QString otherId = AvatarCache::contentId(other);
  zenmor::AvatarContentResponse content;
  content.set_data(other.toStdString());
  backend.queueReply("/zenmor.UserService/DownloadAvatar", content);
  // Both downloads are started before either is waited for, so the second has to join the first:
  // there is no finished entry to find yet. The upper-case identifier must lead to the same entry
  // as the lower-case one.
  auto first = users.downloadAvatar(otherId.toUpper(), QStringLiteral("boris"));
  auto second = users.downloadAvatar(otherId, QStringLiteral("boris"));
  EXPECT_EQ(test::runTask(std::move(first)), other);
  EXPECT_EQ(test::runTask(std::move(second)), other);
  EXPECT_EQ(test::runTask(users.downloadAvatar(otherId)), other);
  // Three requests for the avatar cost one call: the two started together and the later one,
  // answered from the cache.
  EXPECT_EQ(backend.callCount("/zenmor.UserService/DownloadAvatar"), 1);
  EXPECT_EQ(backend.lastCall("/zenmor.UserService/DownloadAvatar")
                ->requestAs<zenmor::DownloadAvatarRequest>()
                .user_id(),
            "boris");
}

TEST_F(AccountRepositoriesTest, RoleListsAndHealthArePublic) {
  InfoUseCases info{std::make_shared<InfoRepositoryImpl>(session.baseClient)};
  CheckUseCases check{std::make_shared<CheckRepositoryImpl>(session.baseClient)};
  const QList<AclRole> system = test::runTask(info.getAclInfo());
  ASSERT_EQ(system.size(), 3);
  EXPECT_EQ(system[0].name, QStringLiteral("root"));
  EXPECT_EQ(system[2].bit, 3);
  const QList<AclRole> workspace = test::runTask(info.getAclWsInfo());
  ASSERT_EQ(workspace.size(), 2);
  EXPECT_EQ(workspace[1].name, QStringLiteral("assistant"));
  EXPECT_EQ(test::runTask(check.health()).version, QStringLiteral("fake"));
  // The repositories are given the base client, not the authorised one, and no call may carry an
  // authorisation header.
  for (const auto& call : backend.calls()) EXPECT_FALSE(call.authorization()) << call.path;
}

}  // namespace
