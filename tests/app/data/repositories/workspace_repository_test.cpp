// The workspace repository against the fake service over TLS: entering and leaving a workspace, with
// the previous workspace session revoked by its own token, and the page sizes the use cases fill in.
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <stdexcept>

#include "api/pb/auth.pb.h"
#include "api/pb/workspaces.pb.h"
#include "core/app_paths.h"
#include "data/api_exception.h"
#include "data/auth_token_manager.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/workspace_repository_impl.h"
#include "data/ws_token_manager.h"
#include "domain/usecases/workspace_use_cases.h"
#include "fake_backend/authorized_client.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_session_test.h"
#include "support/memory_token_storage.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/task_failure.h"

namespace {

using test::FakeReply;

// Two token pairs are in play: the user's in session.tokens and the workspace's in
// session.wsTokens. Entering a workspace is sent with the user's token, the new pair then replaces
// the held one, and after that the replaced session is revoked. The tests read the held pair, the
// recorded calls and the fake's view of which tokens are valid, since a mistake may show in just
// one of these.
class WorkspaceRepositoryTest : public test::FakeSessionTest {
 protected:
  // Gives an empty string when no workspace pair is held, so a comparison with an expected token
  // fails plainly instead of reading an empty optional.
  std::string heldWsAccess() const {
    return session.wsTokens->cached().value_or(TokenPair{}).accessToken.toStdString();
  }

  // As the application wires it: ordinary calls through the authorised client, the revocation of the
  // previous workspace session through the base client, which sends that session's own token.
  WorkspaceUseCases workspaces{std::make_shared<WorkspaceRepositoryImpl>(
      session.authorizedClient, session.baseClient, session.wsTokens)};
  // The two workspaces below list this id as their member, so it has to be initialised before
  // them.
  std::string userId = backend.state().addAccount({.email = "anna@example.com", .password = "Secret-1"});
  std::string first = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  std::string second = backend.state().addWorkspace({.name = "Магазин", .memberIds = {userId}});
};

TEST_F(WorkspaceRepositoryTest, EnteringTheFirstWorkspaceStoresItsPairAndRevokesNothing) {
  const test::FakeTokenPair user = session.signIn(userId);
  // Leaves out the traffic of signing in, so that the count of one below covers the entry alone.
  backend.clearCalls();
  const TokenPair pair = test::runTask(workspaces.connect(QString::fromStdString(first)));
  EXPECT_EQ(session.wsTokens->cached()->accessToken, pair.accessToken);
  // One call means that no revocation was sent: no workspace pair was held before, so there was
  // nothing to revoke.
  EXPECT_EQ(backend.callCount(), 1);
  EXPECT_EQ(backend.lastCall(rpc::kWorkspaceConnect)->bearerToken(), user.accessToken);
  EXPECT_TRUE(backend.state().isTokenValid(pair.accessToken.toStdString()));
  // The storage still holds the user's pair. If the workspace pair were written there, it would
  // take the place of the user's session.
  EXPECT_EQ(session.storage->pair->accessToken.toStdString(),
            user.accessToken);  // the workspace pair is not stored
}

TEST_F(WorkspaceRepositoryTest, EnteringAnotherWorkspaceRevokesThePreviousSessionWithItsOwnToken) {
  const test::FakeTokenPair user = session.signIn(userId);
  const std::string inviteToken = backend.state().addInvite(second);
  // The three ways into a workspace must treat the previous session alike, so they share one set
  // of checks. The path tells which method each has to call first.
  const struct Case {
    const char* name;
    std::string path;
    std::function<QCoro::Task<TokenPair>()> enter;
  } cases[] = {
      {"connect", rpc::kWorkspaceConnect, [&] { return workspaces.connect(QString::fromStdString(second)); }},
      {"by invitation", "/zenmor.WorkspaceService/ConnectByInvite",
       [&] { return workspaces.connectByInvite(QString::fromStdString(inviteToken)); }},
      {"create and connect", "/zenmor.WorkspaceService/CreateAndConnect",
       [&] { return workspaces.createAndConnect(QStringLiteral("Новый"), QStringLiteral("Цех")); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Goes back into the first workspace at the start of each case, so that there is a fresh
    // session to replace. Its calls are cleared next and do not show in the list of paths.
    const test::FakeTokenPair previous = session.connectWorkspace(userId, first);
    backend.clearCalls();

    const TokenPair entered = test::runTask(c.enter());
    std::vector<std::string> paths;
    for (const auto& call : backend.calls()) paths.push_back(call.path);
    // The order matters as much as the set: the entry comes first and the revocation second, so an
    // entry that fails cannot cost the user the old session.
    EXPECT_EQ(paths, (std::vector<std::string>{c.path, rpc::kAuthLogoutWs}));
    EXPECT_EQ(backend.lastCall(c.path)->bearerToken(), user.accessToken);
    // The previous session ends with its own token, never with the user's.
    EXPECT_EQ(backend.lastCall(rpc::kAuthLogoutWs)->bearerToken(), previous.accessToken);
    EXPECT_FALSE(backend.state().isTokenValid(previous.accessToken));
    EXPECT_TRUE(backend.state().isTokenValid(entered.accessToken.toStdString()));
    // The user's own session must outlive the change of workspace; revoking with the wrong token
    // would end it here.
    EXPECT_TRUE(backend.state().isTokenValid(user.accessToken));
    EXPECT_EQ(heldWsAccess(), entered.accessToken.toStdString());
  }
}

TEST_F(WorkspaceRepositoryTest, AFailedRevocationDoesNotUndoTheEntry) {
  session.signIn(userId);
  session.connectWorkspace(userId, first);
  // The gate holds the revocation at the service, which lets the test look at the state between
  // the entry and the end of the revocation.
  auto revocation = backend.gate(rpc::kAuthLogoutWs);
  backend.queueReply(rpc::kAuthLogoutWs, FakeReply::status(grpc::StatusCode::INTERNAL, "revocation failed"));
  auto entering = workspaces.connect(QString::fromStdString(second));
  // Once the revocation is held, the entry has already been answered, so reading the held pair
  // below does not race with it.
  ASSERT_TRUE(revocation.waitForHeld(1));
  // The new pair is kept before the revocation is sent.
  const std::string fresh = heldWsAccess();
  // Tells the new pair from no pair: heldWsAccess would give an empty string if nothing were held.
  EXPECT_TRUE(backend.state().isTokenValid(fresh));
  revocation.release();
  // runTask returns the pair although the revocation was answered with INTERNAL, so that failure
  // is not passed on to the caller.
  const TokenPair entered = test::runTask(std::move(entering));
  EXPECT_EQ(entered.accessToken.toStdString(), fresh);
  EXPECT_EQ(heldWsAccess(), fresh);
}

TEST_F(WorkspaceRepositoryTest, AFailedEntryKeepsThePreviousWorkspace) {
  session.signIn(userId);
  const test::FakeTokenPair previous = session.connectWorkspace(userId, first);
  // The workspace has no members, so the fake refuses the signed-in user with code 21001.
  const std::string stranger = backend.state().addWorkspace({.name = "Чужой"});
  backend.clearCalls();
  EXPECT_NE(test::failureOf(workspaces.connect(QString::fromStdString(stranger))).find("code: 21001"),
            std::string::npos);
  EXPECT_EQ(heldWsAccess(), previous.accessToken);
  // No revocation may be sent after a refused entry, as the pair still held belongs to the session
  // that would be ended.
  EXPECT_EQ(backend.callCount(rpc::kAuthLogoutWs), 0);
}

TEST_F(WorkspaceRepositoryTest, LeavingDropsThePairOnlyWhenTheServiceLetsGo) {
  session.signIn(userId);
  const test::FakeTokenPair held = session.connectWorkspace(userId, first);
  // One failure is queued, so it meets the first disconnect only. The second is answered by the
  // fake itself and succeeds.
  backend.queueReply(rpc::kWorkspaceDisconnect, FakeReply::status(grpc::StatusCode::INTERNAL, "not now"));
  EXPECT_NE(test::failureOf(workspaces.disconnect()).find("common.unknown_error"), std::string::npos);
  // After the failure the pair is kept. Dropping it would leave a session open at the service with
  // no token here to end it.
  EXPECT_EQ(heldWsAccess(), held.accessToken);

  EXPECT_EQ(test::runTask(workspaces.disconnect()), QStringLiteral("Disconnected"));
  // Leaving is sent with the workspace's token, whereas entering uses the user's.
  EXPECT_EQ(backend.lastCall(rpc::kWorkspaceDisconnect)->bearerToken(), held.accessToken);
  EXPECT_EQ(session.wsTokens->cached(), std::nullopt);
  // Leaving a workspace does not sign the user out: the user's pair is still cached.
  EXPECT_TRUE(session.tokens->cached());
}

TEST_F(WorkspaceRepositoryTest, NothingIsSentWithoutASignedInUser) {
  // The calls cover lists, entering and leaving. Leaving is the telling one, since it is sent with
  // the workspace token and could go out on the strength of that pair alone.
  const struct Case {
    const char* name;
    std::function<QCoro::Task<>()> call;
  } cases[] = {
      {"list", [&]() -> QCoro::Task<> { co_await workspaces.listWorkspacesPaginated(1, std::nullopt); }},
      {"connect", [&]() -> QCoro::Task<> { co_await workspaces.connect(QString::fromStdString(first)); }},
      {"disconnect", [&]() -> QCoro::Task<> { co_await workspaces.disconnect(); }},
      {"members",
       [&]() -> QCoro::Task<> { co_await workspaces.listMembers(100, QString::fromStdString(first)); }},
      {"journal",
       [&]() -> QCoro::Task<> { co_await workspaces.listActivityJournal(QString::fromStdString(first)); }},
  };
  session.wsTokens->save({QStringLiteral("ws-a"), QStringLiteral("ws-r")});  // even with a workspace pair
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(test::failureOf(c.call()), "Необходима авторизация");
  }
  EXPECT_EQ(backend.callCount(), 0);
}

TEST_F(WorkspaceRepositoryTest, UseCasesFillThePageSizes) {
  session.signIn(userId);
  // The arguments are the page and an optional search. The missing search is sent as an empty
  // text, and the limit of 20 comes from the use case.
  test::runTask(workspaces.listWorkspacesPaginated(4, std::nullopt));
  const auto list =
      backend.lastCall("/zenmor.WorkspaceService/ListPaginated")->requestAs<zenmor::ListWorkspacesRequest>();
  EXPECT_EQ(list.page(), 4);
  EXPECT_EQ(list.limit(), 20);
  EXPECT_EQ(list.search(), "");

  test::runTask(workspaces.listInvites(QStringLiteral("x"), QString::fromStdString(first)));
  const auto invites =
      backend.lastCall("/zenmor.WorkspaceService/ListInvites")->requestAs<zenmor::ListInvitesRequest>();
  EXPECT_EQ(invites.page(), 1);
  // Invitations and the journal are asked for a hundred at a time from page 1, unlike the
  // workspace list with its pages of 20.
  EXPECT_EQ(invites.limit(), 100);
  EXPECT_EQ(invites.search(), "x");

  test::runTask(workspaces.listActivityJournal(QString::fromStdString(first)));
  const auto journal = backend.lastCall("/zenmor.WorkspaceService/ListActivityJournal")
                           ->requestAs<zenmor::ListActivityJournalRequest>();
  EXPECT_EQ(journal.page(), 1);
  EXPECT_EQ(journal.limit(), 100);

  // Here the limit is the caller's, 100, and the page is what gets filled in.
  test::runTask(workspaces.listMembers(100, QString::fromStdString(first)));
  EXPECT_EQ(backend.lastCall("/zenmor.WorkspaceService/ListMembers")
                ->requestAs<zenmor::ListMembersRequest>()
                .page(),
            1);
}

TEST_F(WorkspaceRepositoryTest, PagesBecomeDomainResults) {
  session.signIn(userId);
  zenmor::ListMembersResponse members;
  for (const char* id : {"u-1", "u-2"}) {
    auto* member = members.add_members();
    member->set_user_id(id);
    // The lowest qint64 has only bit 63 set, so the check below fails if the mask is narrowed or
    // loses its sign bit on the way to the domain type.
    member->set_acl(std::numeric_limits<qint64>::min());
  }
  members.set_total(42);
  members.set_page(2);
  members.set_limit(2);
  // The figures agree with each other, 42 members at 2 to a page being 21 pages, but they are all
  // different enough to show if total and totalPages were swapped.
  members.set_total_pages(21);
  backend.queueReply("/zenmor.WorkspaceService/ListMembers", members);
  // The first 2 is the limit and the last one the page, and both match the queued reply.
  const PaginatedMembers page = test::runTask(workspaces.listMembers(2, QString::fromStdString(first), 2));
  ASSERT_EQ(page.items.size(), 2);
  EXPECT_EQ(page.items[1].userId, QStringLiteral("u-2"));
  EXPECT_EQ(page.items[0].acl, std::numeric_limits<qint64>::min());
  EXPECT_EQ(page.total, 42);
  EXPECT_EQ(page.page, 2);
  EXPECT_EQ(page.totalPages, 21);

  // The journal comes back as a plain list of events without page figures, in the order of the
  // reply.
  zenmor::ListActivityJournalResponse journal;
  journal.add_events()->set_action("member_added");
  journal.add_events()->set_action("workspace_renamed");
  backend.queueReply("/zenmor.WorkspaceService/ListActivityJournal", journal);
  const QList<WorkspaceAuditEvent> events =
      test::runTask(workspaces.listActivityJournal(QString::fromStdString(first)));
  ASSERT_EQ(events.size(), 2);
  EXPECT_EQ(events[1].action, QStringLiteral("workspace_renamed"));
}

}  // namespace
