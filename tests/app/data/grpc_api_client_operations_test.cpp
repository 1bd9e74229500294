// GrpcApiClient's account, role-list, health and workspace operations against the fake service: the
// path, token and deadline of each call, the request it builds, and the result it makes of the answer.
#include <QTemporaryDir>

#include <google/protobuf/timestamp.pb.h>
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

#include "api/pb/auth.pb.h"
#include "api/pb/check.pb.h"
#include "api/pb/info.pb.h"
#include "api/pb/user.pb.h"
#include "api/pb/workspaces.pb.h"
#include "core/app_paths.h"
#include "core/config.h"
#include "data/api_exception.h"
#include "data/grpc_api_client.h"
#include "data/models/auth_models.h"
#include "data/models/stock_models.h"
#include "data/models/token_pair_model.h"
#include "data/models/user_models.h"
#include "data/models/workspace_models.h"
#include "domain/entities/legal.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_client.h"
#include "support/heap_text.h"
#include "support/run_task.h"

namespace {

using test::FakeReply;

// Each test gets its own fixture, so recorded calls and queued replies start empty every time. The
// members are built in the order they are declared and destroyed in reverse: `clientPtr` is made
// from `backend`, so it must stay below it, and the client is gone before the service it talks to.
// `client` is a reference into `clientPtr`, which must therefore not be reset or replaced during a
// test.
class GrpcApiClientOperationsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A fatal failure here makes gtest skip the test body, so no test runs with an unusable log
    // directory.
    ASSERT_TRUE(logDir.isValid());
    AppPaths::setSupportDirectoryForTesting(logDir.path());
    // `token-1` was never issued by the fake, so with the check on, the calls that carry it would
    // be refused before their request or answer could be looked at.
    backend.setTokenCheck(false);
  }
  // TearDown runs before the members are destroyed, so the directory override is gone by the time
  // `logDir` removes the directory it points to.
  void TearDown() override { AppPaths::resetForTesting(); }

  // Parses the bytes the fake recorded for the latest call of `path` into the message type the
  // caller names. gtest's ASSERT macros need a function returning void, so a missing call is
  // reported by throwing; gtest turns the exception into a failure of the running test.
  template <typename Request>
  Request lastRequest(const std::string& path) {
    const auto call = backend.lastCall(path);
    if (!call) throw std::logic_error("no call of " + path);
    return call->requestAs<Request>();
  }

  QTemporaryDir logDir;
  test::FakeBackend backend;
  std::unique_ptr<GrpcApiClient> clientPtr = test::grpcClientFor(backend);
  GrpcApiClient& client = *clientPtr;
  const QString token = test::heapText(u"token-1");
  const QString ws = test::heapText(u"7f1c2d9e-0000-4000-8000-000000000001");
};

TEST_F(GrpcApiClientOperationsTest, SendsEachCallWithItsPathTokenAndDeadline) {
  const QString email = test::heapText(u"anna@example.com");
  // One row per method. A method that yields a value is wrapped in a small coroutine that awaits
  // and drops it, so that every row has the same `Task<>` type; methods without a result return
  // their task directly. Some lambdas capture by reference and are coroutines themselves, so they
  // read their captures through the closure object: `cases` has to outlive each run, which it does
  // because `runTask` finishes inside the loop.
  const struct Case {
    std::string path;
    bool withToken;
    // In seconds. The rows expect 20 for ordinary calls, 45 for the verification mail and 180 for
    // the avatar download.
    int deadline;
    std::function<QCoro::Task<>(GrpcApiClient&, QString)> call;
  } cases[] = {
      {"/zenmor.AuthService/Register", false, 20,
       [&](GrpcApiClient& c, QString) -> QCoro::Task<> {
         const LegalAcceptance none;
         co_await c.registerUser(email, test::heapText(u"ru"), none, test::heapText(u"Анна"),
                                 test::heapText(u"Secret-1"));
       }},
      {"/zenmor.AuthService/RefreshToken", false, 20,
       [](GrpcApiClient& c, QString) -> QCoro::Task<> {
         co_await c.refreshToken(test::heapText(u"a"), test::heapText(u"r"));
       }},
      {"/zenmor.AuthService/OAuthStart", false, 20,
       [](GrpcApiClient& c, QString) -> QCoro::Task<> {
         co_await c.oauthStart(test::heapText(u"yandex"), test::heapText(u"zenmor://oauth"));
       }},
      {"/zenmor.AuthService/OAuthComplete", false, 20,
       [](GrpcApiClient& c, QString) -> QCoro::Task<> {
         co_await c.oauthComplete(test::heapText(u"code"), std::nullopt, std::nullopt, std::nullopt,
                                  test::heapText(u"yandex"), std::nullopt, std::nullopt);
       }},
      {"/zenmor.AuthService/ResendVerificationEmail", false, 45,
       [&](GrpcApiClient& c, QString) { return c.resendVerificationEmail(email, test::heapText(u"ru")); }},
      {"/zenmor.AuthService/VerifyEmail", false, 20,
       [&](GrpcApiClient& c, QString) { return c.verifyEmail(test::heapText(u"123456"), email); }},
      {"/zenmor.InfoService/GetAclInfo", false, 20,
       [](GrpcApiClient& c, QString) -> QCoro::Task<> { co_await c.getAclInfo(); }},
      {"/zenmor.InfoService/GetAclWsInfo", false, 20,
       [](GrpcApiClient& c, QString) -> QCoro::Task<> { co_await c.getAclWsInfo(); }},
      {"/zenmor.CheckService/Health", false, 20,
       [](GrpcApiClient& c, QString) -> QCoro::Task<> { co_await c.health(); }},
      {"/zenmor.AuthService/ValidAccessToken", true, 20,
       [](GrpcApiClient& c, QString t) -> QCoro::Task<> { co_await c.validAccessToken(t); }},
      {"/zenmor.AuthService/LogoutWs", true, 20, [](GrpcApiClient& c, QString t) { return c.logoutWs(t); }},
      {"/zenmor.UserService/UpdateName", true, 20,
       [](GrpcApiClient& c, QString t) { return c.updateName(t, test::heapText(u"Анна")); }},
      {"/zenmor.UserService/BlockSelf", true, 20, [](GrpcApiClient& c, QString t) { return c.blockSelf(t); }},
      {"/zenmor.UserService/DeleteAvatar", true, 20,
       [](GrpcApiClient& c, QString t) { return c.deleteAvatar(t); }},
      {"/zenmor.UserService/DownloadAvatar", true, 180,
       [](GrpcApiClient& c, QString t) -> QCoro::Task<> { co_await c.downloadAvatar(t, std::nullopt); }},
      {"/zenmor.WorkspaceService/Connect", true, 20,
       [&](GrpcApiClient& c, QString t) -> QCoro::Task<> { co_await c.connect(t, ws); }},
      {"/zenmor.WorkspaceService/Disconnect", true, 20,
       [](GrpcApiClient& c, QString t) -> QCoro::Task<> { co_await c.disconnect(t); }},
      {"/zenmor.WorkspaceService/ListActivityJournal", true, 20,
       [&](GrpcApiClient& c, QString t) -> QCoro::Task<> {
         co_await c.listActivityJournal(t, 100, std::nullopt, ws);
       }},
  };
  // The fake's own token authority would refuse the made-up refresh token.
  backend.queueReply("/zenmor.AuthService/RefreshToken", zenmor::TokenPairResponse());
  // Each row has a path of its own, so `lastCall(c.path)` can't return the call of another row
  // even though the recorded calls are not cleared in between.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    ASSERT_NO_THROW(test::runTask(c.call(client, token)));
    const auto call = backend.lastCall(c.path);
    // Fatal, since the checks below dereference `call`.
    ASSERT_TRUE(call);
    if (c.withToken) {
      EXPECT_EQ(call->authorization(), "Bearer " + token.toStdString());
    } else {
      // A public call must carry no authorization entry at all, even though a token was at hand
      // when the row ran.
      EXPECT_FALSE(call->authorization());
    }
    // A failure prints the deadline that was really sent, or -1 when the call had none.
    EXPECT_TRUE(call->hasDeadlineOf(c.deadline)) << call->deadlineSeconds().value_or(-1);
  }
}

// Both methods have to choose the same language. English is recognised whatever its case or
// region, so "EN-GB" is sent as "en"; everything else in the table, "de" and the empty string
// included, is sent as "ru".
TEST_F(GrpcApiClientOperationsTest, SignUpAndAccountMailsSendEnglishOrRussian) {
  struct Case {
    QString language;
    std::string sent;
  } cases[] = {{"EN-GB", "en"}, {"en", "en"}, {"ru", "ru"}, {"de", "ru"}, {"", "ru"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language.toStdString());
    test::runTask(client.registerUser(test::heapText(u"a@example.com"), c.language, LegalAcceptance{},
                                      test::heapText(u"A"), test::heapText(u"p")));
    test::runTask(client.resendVerificationEmail(test::heapText(u"a@example.com"), c.language));
    EXPECT_EQ(lastRequest<zenmor::RegisterRequest>("/zenmor.AuthService/Register").language(), c.sent);
    EXPECT_EQ(
        lastRequest<zenmor::ResendVerificationEmailRequest>("/zenmor.AuthService/ResendVerificationEmail")
            .language(),
        c.sent);
  }
}

TEST_F(GrpcApiClientOperationsTest, LegalAcceptanceCarriesTheClientIdentifier) {
  // The fifth field is filled with "ignored" on purpose: the request must carry the client's own
  // identifier in its place, which the `user_agent` check below confirms. The two documents differ
  // in both kind and version, so a mixed-up pair or a changed order would show.
  const LegalAcceptance acceptance{
      test::heapText(u"bundle-1"),
      test::heapText(u"2024-01"),
      {{test::heapText(u"offer"), test::heapText(u"1")}, {test::heapText(u"privacy"), test::heapText(u"2")}},
      test::heapText(u"https://zenmor.test/signup"),
      test::heapText(u"ignored")};
  test::runTask(client.registerUser(test::heapText(u"a@example.com"), test::heapText(u"ru"), acceptance,
                                    test::heapText(u"Анна"), test::heapText(u"Secret-1")));
  const auto reg = lastRequest<zenmor::RegisterRequest>("/zenmor.AuthService/Register");
  EXPECT_EQ(reg.email(), "a@example.com");
  EXPECT_EQ(reg.name(), "Анна");
  EXPECT_EQ(reg.password(), "Secret-1");
  // Presence is checked first, because reading `legal()` on an unset field gives an empty default
  // message and not an error.
  ASSERT_TRUE(reg.has_legal());
  EXPECT_EQ(reg.legal().bundle_id(), "bundle-1");
  EXPECT_EQ(reg.legal().bundle_version(), "2024-01");
  ASSERT_EQ(reg.legal().items_size(), 2);
  EXPECT_EQ(reg.legal().items(1).kind(), "privacy");
  EXPECT_EQ(reg.legal().items(1).version(), "2");
  EXPECT_EQ(reg.legal().page_url(), "https://zenmor.test/signup");
  EXPECT_EQ(QString::fromStdString(reg.legal().user_agent()), config::clientId());

  // Absent and empty are different answers here. `nullopt` must leave the `legal` field unset,
  // while an acceptance with zero documents must still be sent as a present message, with no items
  // but with the client identifier filled in.
  struct Case {
    const char* name;
    std::optional<LegalAcceptance> legal;
    bool hasLegal;
  } cases[] = {
      {"no acceptance", std::nullopt, false},
      {"an acceptance of no documents",
       LegalAcceptance{test::heapText(u"b"), test::heapText(u"v"), {}, {}, {}}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The arguments are, in order, code, device id, legal acceptance, pending id, provider,
    // redirect URI and state. Several share one type, so the compiler won't notice two that are
    // swapped.
    test::runTask(client.oauthComplete(test::heapText(u"code-1"), std::nullopt, c.legal, std::nullopt,
                                       test::heapText(u"vk"), std::nullopt, std::nullopt));
    const auto request = lastRequest<zenmor::OAuthCompleteRequest>("/zenmor.AuthService/OAuthComplete");
    EXPECT_EQ(request.has_legal(), c.hasLegal);
    if (c.hasLegal) {
      EXPECT_EQ(request.legal().items_size(), 0);
      EXPECT_EQ(QString::fromStdString(request.legal().user_agent()), config::clientId());
    }
  }
}

TEST_F(GrpcApiClientOperationsTest, OAuthCompletionSendsOnlyWhatIsGiven) {
  test::runTask(client.oauthComplete(test::heapText(u"code-1"), std::nullopt, std::nullopt, std::nullopt,
                                     test::heapText(u"yandex"), std::nullopt, std::nullopt));
  // The raw bytes are compared because a getter returns "" for a string that was never set, so
  // getters can't show that a field was left out. Equal bytes mean that nothing beyond provider
  // and code was sent, with no legal message and no state.
  zenmor::OAuthCompleteRequest expected;
  expected.set_provider("yandex");
  expected.set_code("code-1");
  EXPECT_EQ(backend.lastCall("/zenmor.AuthService/OAuthComplete")->rawRequest, expected.SerializeAsString());

  test::runTask(client.oauthComplete(std::nullopt, test::heapText(u"dev-1"), std::nullopt,
                                     test::heapText(u"pend-1"), test::heapText(u"vk"),
                                     test::heapText(u"zenmor://cb"), test::heapText(u"st")));
  const auto request = lastRequest<zenmor::OAuthCompleteRequest>("/zenmor.AuthService/OAuthComplete");
  // The missing code reads as the empty string, while each value that was given arrives in its own
  // field; all of them differ, so a swap would be seen.
  EXPECT_EQ(request.code(), "");
  EXPECT_EQ(request.device_id(), "dev-1");
  EXPECT_EQ(request.pending_id(), "pend-1");
  EXPECT_EQ(request.redirect_uri(), "zenmor://cb");
  EXPECT_EQ(request.state(), "st");
}

// The old and the new pair use four different texts, so the test notices swapped tokens in either
// direction, and also an old token handed back in place of a new one.
TEST_F(GrpcApiClientOperationsTest, RefreshSendsBothTokensAndYieldsTheNewPair) {
  zenmor::TokenPairResponse answer;
  answer.set_access_token("a2");
  answer.set_refresh_token("r2");
  backend.queueReply("/zenmor.AuthService/RefreshToken", answer);
  const TokenPairModel pair =
      test::runTask(client.refreshToken(test::heapText(u"a1"), test::heapText(u"r1")));
  EXPECT_EQ(pair, (TokenPairModel{QStringLiteral("a2"), QStringLiteral("r2")}));
  const auto request = lastRequest<zenmor::RefreshTokenRequest>("/zenmor.AuthService/RefreshToken");
  EXPECT_EQ(request.access_token(), "a1");
  EXPECT_EQ(request.refresh_token(), "r1");
}

TEST_F(GrpcApiClientOperationsTest, TurnsAnswersIntoResults) {
  // A refused token is an ordinary answer with `ok` false: the method returns false and doesn't
  // throw.
  zenmor::ValidTokenResponse invalid;
  invalid.set_ok(false);
  backend.queueReply("/zenmor.AuthService/ValidAccessToken", invalid);
  EXPECT_FALSE(test::runTask(client.validAccessToken(token)));

  zenmor::AclInfoResponse roles;
  // The roles are sent in an order that is sorted neither by name nor by bit, so the checks below
  // prove that the answer's order is kept. Sorted by bit, "root" would come first and the last bit
  // would be 3; as sent, "user" is first and the last bit is 2.
  for (const auto& [name, bit] : {std::pair{"user", 3}, std::pair{"root", 1}, std::pair{"admin", 2}}) {
    auto* role = roles.add_roles();
    role->set_name(name);
    role->set_bit(bit);
  }
  backend.queueReply("/zenmor.InfoService/GetAclInfo", roles);
  const QList<AclRole> list = test::runTask(client.getAclInfo());
  ASSERT_EQ(list.size(), 3);
  EXPECT_EQ(list[0].name, QStringLiteral("user"));
  EXPECT_EQ(list[2].bit, 2);

  // Nothing is queued for this path, so "fake" is the version the fake service reports by itself.
  EXPECT_EQ(test::runTask(client.health()).version, QStringLiteral("fake"));

  zenmor::UUIDArrayResponse ids;
  ids.add_ids("w-2");
  ids.add_ids("w-1");
  backend.queueReply("/zenmor.WorkspaceService/ListAllIDs", ids);
  // Again the order of the answer is kept: "w-2" stays ahead of "w-1".
  EXPECT_EQ(test::runTask(client.listAllWorkspaceIDs(token)), (QStringList{"w-2", "w-1"}));

  zenmor::MessageResponse message;
  message.set_message("Workspace updated");
  backend.queueReply("/zenmor.WorkspaceService/Update", message);
  // `updateWorkspace` takes the description before the name, the reverse of what a reader may
  // expect. The request checks below would catch the two being exchanged.
  EXPECT_EQ(test::runTask(client.updateWorkspace(token, test::heapText(u"d"), test::heapText(u"n"), ws)),
            QStringLiteral("Workspace updated"));
  const auto update = lastRequest<zenmor::UpdateWorkspaceRequest>("/zenmor.WorkspaceService/Update");
  EXPECT_EQ(QString::fromStdString(update.workspace_id()), ws);
  EXPECT_EQ(update.name(), "n");
  EXPECT_EQ(update.description(), "d");

  zenmor::AvatarContentResponse avatar;
  avatar.set_data("png-bytes");
  backend.queueReply("/zenmor.UserService/DownloadAvatar", avatar);
  EXPECT_EQ(test::runTask(client.downloadAvatar(token, std::nullopt)).data, QByteArray("png-bytes"));
  // No user id was given, and the request then holds an empty one.
  EXPECT_EQ(lastRequest<zenmor::DownloadAvatarRequest>("/zenmor.UserService/DownloadAvatar").user_id(), "");
}

TEST_F(GrpcApiClientOperationsTest, ListingsSendTheirFixedPagesAndSorts) {
  // A limit of 50 is asked for, yet 20 is expected on the wire: this listing sends a fixed page
  // size, while the page number 3 goes through as given. Without a search text the search and both
  // sort fields stay empty.
  test::runTask(client.listWorkspacesPaginated(token, 50, 3, std::nullopt));
  auto workspaces = lastRequest<zenmor::ListWorkspacesRequest>("/zenmor.WorkspaceService/ListPaginated");
  EXPECT_EQ(workspaces.page(), 3);
  EXPECT_EQ(workspaces.limit(), 20);
  EXPECT_EQ(workspaces.search(), "");
  EXPECT_EQ(workspaces.sort_by(), "");
  EXPECT_EQ(workspaces.sort_order(), "");
  test::runTask(client.listWorkspacesPaginatedRoot(token, 20, 1, test::heapText(u"склад")));
  EXPECT_EQ(lastRequest<zenmor::ListWorkspacesRequest>("/zenmor.WorkspaceService/ListPaginatedRoot").search(),
            "склад");

  // Here the limit is the caller's, 25 and later 100, and a missing page number becomes page 1.
  test::runTask(client.listMembers(token, 25, std::nullopt, std::nullopt, ws));
  auto members = lastRequest<zenmor::ListMembersRequest>("/zenmor.WorkspaceService/ListMembers");
  EXPECT_EQ(members.page(), 1);
  EXPECT_EQ(members.limit(), 25);
  EXPECT_EQ(QString::fromStdString(members.workspace_id()), ws);
  test::runTask(client.listMembers(token, 100, 3, test::heapText(u"ann"), ws));
  members = lastRequest<zenmor::ListMembersRequest>("/zenmor.WorkspaceService/ListMembers");
  EXPECT_EQ(members.page(), 3);
  EXPECT_EQ(members.limit(), 100);
  EXPECT_EQ(members.search(), "ann");

  // Page 4 is asked for but page 1 is sent; the journal call below does the same with page 2. A
  // caller can't page through either list with these methods.
  test::runTask(client.listInvites(token, 100, 4, std::nullopt, ws));
  const auto invites = lastRequest<zenmor::ListInvitesRequest>("/zenmor.WorkspaceService/ListInvites");
  EXPECT_EQ(invites.page(), 1);
  EXPECT_EQ(invites.limit(), 100);
  test::runTask(client.listActivityJournal(token, 100, 2, ws));
  const auto journal =
      lastRequest<zenmor::ListActivityJournalRequest>("/zenmor.WorkspaceService/ListActivityJournal");
  EXPECT_EQ(journal.page(), 1);
  EXPECT_EQ(journal.limit(), 100);
}

// The masks are signed 64-bit values whose top bit may be set, which makes them negative. `highBit
// | 4` sets bits 63 and 2; on the way through a double the 4 would be rounded away, and a 32-bit
// integer would lose the top bit. -1 is the mask with all 64 bits set.
TEST_F(GrpcApiClientOperationsTest, AclMasksTravelBitForBit) {
  const qint64 highBit = std::numeric_limits<qint64>::min();  // bit 63 only
  test::runTask(client.addMemberByEmail(token, highBit | 4, test::heapText(u"b@example.com"), ws));
  EXPECT_EQ(lastRequest<zenmor::AddMemberByEmailRequest>("/zenmor.WorkspaceService/AddMemberByEmail").acl(),
            highBit | 4);
  test::runTask(client.updateMemberACL(token, test::heapText(u"m-1"), -1, ws));
  const auto update = lastRequest<zenmor::UpdateMemberACLRequest>("/zenmor.WorkspaceService/UpdateMemberACL");
  EXPECT_EQ(update.new_acl(), -1);
  EXPECT_EQ(update.member_id(), "m-1");
}

TEST_F(GrpcApiClientOperationsTest, InvitationsSendTheirLimitsOnlyWhenGiven) {
  const std::string path = "/zenmor.WorkspaceService/CreateInvite";
  test::runTask(client.createInvite(token, 6, std::nullopt, std::nullopt, ws));
  // Workspace and mask are the whole request when no limits are given. Comparing bytes shows that
  // `max_uses` and `expires_at` are left out, where a getter would just read zero.
  zenmor::CreateInviteRequest bare;
  bare.set_workspace_id(ws.toStdString());
  bare.set_acl(6);
  EXPECT_EQ(backend.lastCall(path)->rawRequest, bare.SerializeAsString());

  test::runTask(client.createInvite(token, 6, test::heapText(u"2026-12-13T10:00:00Z"), 5, ws));
  const auto limited = lastRequest<zenmor::CreateInviteRequest>(path);
  EXPECT_EQ(limited.max_uses(), 5);
  ASSERT_TRUE(limited.has_expires_at());
  // Worked out by hand: 1 January 2026 00:00 UTC is 1767225600, 13 December lies 346 days later
  // (29894400 seconds), and 10 hours add 36000, which makes 1797156000.
  EXPECT_EQ(limited.expires_at().seconds(), 1797156000);
  EXPECT_EQ(limited.expires_at().nanos(), 0);

  // A text that is no date fails before anything is sent.
  backend.clearCalls();
  // The calls were cleared just before because the two successful invitations above would
  // otherwise be counted. The zero below then shows that the date is read before the call starts.
  EXPECT_THROW(
      test::runTask(client.createInvite(token, 6, test::heapText(u"next Tuesday"), std::nullopt, ws)),
      std::invalid_argument);
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(GrpcApiClientOperationsTest, ConnectingYieldsTheWorkspacePair) {
  zenmor::TokenPairResponse pair;
  pair.set_access_token("ws-a");
  pair.set_refresh_token("ws-r");
  // Each of the three methods calls a path of its own, so the same answer is queued once per path
  // and each call uses up its own copy.
  for (const std::string path :
       {"/zenmor.WorkspaceService/Connect", "/zenmor.WorkspaceService/ConnectByInvite",
        "/zenmor.WorkspaceService/CreateAndConnect"}) {
    backend.queueReply(path, pair);
  }
  const TokenPairModel expected{QStringLiteral("ws-a"), QStringLiteral("ws-r")};
  EXPECT_EQ(test::runTask(client.connect(token, ws)), expected);
  EXPECT_EQ(
      QString::fromStdString(
          lastRequest<zenmor::ConnectWorkspaceRequest>("/zenmor.WorkspaceService/Connect").workspace_id()),
      ws);
  EXPECT_EQ(test::runTask(client.connectByInvite(token, test::heapText(u"inv-1"))), expected);
  EXPECT_EQ(
      lastRequest<zenmor::ConnectByInviteRequest>("/zenmor.WorkspaceService/ConnectByInvite").invite_token(),
      "inv-1");
  // The description comes first and the name second, as in `updateWorkspace`; the checks of
  // `created` pin this order.
  EXPECT_EQ(
      test::runTask(client.createAndConnect(token, test::heapText(u"Главный"), test::heapText(u"Склад"))),
      expected);
  const auto created =
      lastRequest<zenmor::CreateWorkspaceRequest>("/zenmor.WorkspaceService/CreateAndConnect");
  EXPECT_EQ(created.name(), "Склад");
  EXPECT_EQ(created.description(), "Главный");
}

}  // namespace
