// Every repository renews tokens through the one authorised client: the sign-in repository and the
// workspace repository meeting one expired token share one refresh. With rotating refresh tokens a
// second refresh of the spent token would be refused and end a valid session.
#include <gtest/gtest.h>

#include "data/auth_token_manager.h"
#include "data/refreshing_api_client.h"
#include "data/repositories/auth_repository_impl.h"
#include "data/repositories/workspace_repository_impl.h"
#include "data/ws_token_manager.h"
#include "domain/usecases/auth_use_cases.h"
#include "domain/usecases/workspace_use_cases.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_session_test.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"

namespace {

using namespace std::chrono_literals;

class OneAuthorisedClientTest : public test::FakeSessionTest {
 protected:
  // Wired as the locator wires them.
  AuthUseCases auth{std::make_shared<AuthRepositoryImpl>(session.baseClient, session.authorizedClient,
                                                         session.authorizedClient, session.tokens)};
  WorkspaceUseCases workspaces{std::make_shared<WorkspaceRepositoryImpl>(
      session.authorizedClient, session.baseClient, session.wsTokens)};
  std::string userId = backend.state().addAccount({.email = "anna@example.com", .password = "Secret-1"});
  std::string workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
};

TEST_F(OneAuthorisedClientTest, AnAccountCallAndAWorkspaceCallMeetingOneExpiredTokenShareOneRefresh) {
  struct Case {
    const char* name;
    bool serviceRefuses;  // else the token's own "exp" says it is about to expire
  } cases[] = {{"refused by the service", true}, {"expiring by its exp claim", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    backend.state().setAccessTokenLifetime(c.serviceRefuses ? 15min : 3s);
    const test::FakeTokenPair old = session.signIn(userId);
    backend.state().setAccessTokenLifetime(15min);
    if (c.serviceRefuses) backend.state().expireToken(old.accessToken);
    backend.clearCalls();
    const int rotationsBefore = backend.state().rotationCount();

    auto refreshGate = backend.gate(rpc::kAuthRefreshToken);
    auto restored = auth.bootstrap();
    auto ids = workspaces.listAllWorkspaceIDs();
    ASSERT_TRUE(refreshGate.waitForHeld(1));
    if (c.serviceRefuses) {
      ASSERT_TRUE(backend.waitForCalls(rpc::kUserGetCurrentUser, 1));
      ASSERT_TRUE(backend.waitForCalls(rpc::kWorkspaceListAllIDs, 1));
    }
    test::processEventsFor(300ms);  // the second caller meets the running refresh and joins it
    refreshGate.release();

    const std::optional<AuthSession> session_ = test::runTask(std::move(restored));
    ASSERT_TRUE(session_);
    EXPECT_EQ(session_->user.id, QString::fromStdString(userId));
    EXPECT_EQ(test::runTask(std::move(ids)), QStringList{QString::fromStdString(workspaceId)});
    EXPECT_EQ(backend.callCount(rpc::kAuthRefreshToken), 1);
    EXPECT_EQ(backend.state().rotationCount(), rotationsBefore + 1);
    EXPECT_EQ(session.sessionExpiredRuns, 0);
    const std::string fresh = session.tokens->cached()->accessToken.toStdString();
    EXPECT_NE(fresh, old.accessToken);
    EXPECT_EQ(backend.lastCall(rpc::kUserGetCurrentUser)->bearerToken(), fresh);
    EXPECT_EQ(backend.lastCall(rpc::kWorkspaceListAllIDs)->bearerToken(), fresh);
  }
}

}  // namespace
