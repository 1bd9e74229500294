// The workspace session against the fake back end: entering, the member's rights found page by page,
// leaving, and what the end of a session leaves behind.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <limits>

#include "api/pb/workspaces.pb.h"
#include "core/paging_progress.h"
#include "data/ws_token_manager.h"
#include "di/service_locator.h"
#include "fake_backend/fake_backend.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/services/session/ws_acl_info_service.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "utils/ws_acl_role_bits.h"

namespace {

class WorkspaceSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    anna = backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1 << 3});
    store = backend.state().addWorkspace({.name = "Store", .memberIds = {anna}});
    depot = backend.state().addWorkspace({.name = "Depot", .memberIds = {anna}});
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
  }

  // Members of three pages; the signed-in user is on `page` with the given rights (nowhere for 0).
  void serveMembers(int page, qint64 acl) {
    backend.on<zenmor::ListMembersRequest>(rpc::kWorkspaceListMembers,
                                           [this, page, acl](const zenmor::ListMembersRequest& r) {
                                             zenmor::ListMembersResponse response;
                                             response.set_page(r.page());
                                             response.set_limit(r.limit());
                                             response.set_total_pages(3);
                                             zenmor::WorkspaceMember* other = response.add_members();
                                             other->set_user_id("someone-else");
                                             other->set_acl(1);
                                             if (r.page() == page) {
                                               zenmor::WorkspaceMember* me = response.add_members();
                                               me->set_user_id(anna);
                                               me->set_acl(acl);
                                             }
                                             return test::FakeReply::message(response);
                                           });
  }

  static WorkspaceSessionService& workspace() { return WorkspaceSessionService::instance(); }

  test::FakeBackend backend;
  test::SessionHarness session{backend};
  std::string anna;
  std::string store;
  std::string depot;
};

TEST_F(WorkspaceSessionTest, EnteringFindsTheMembersRightsPageByPage) {
  serveMembers(3, (1 << 2) | (1 << 5));
  test::runTask(workspace().connect(QString::fromStdString(store), QStringLiteral("Store")));

  EXPECT_TRUE(workspace().isConnected());
  EXPECT_EQ(workspace().workspaceName(), QStringLiteral("Store"));
  EXPECT_EQ(workspace().workspaceId(), QString::fromStdString(store));
  EXPECT_EQ(workspace().wsAcl(), (1 << 2) | (1 << 5));
  EXPECT_EQ(NavigationService::navigatorKey().currentRoute(), QStringLiteral("/app/ws/warehouses"));
  EXPECT_TRUE(getIt().get<WsTokenManager>()->cached().has_value());
  // Three pages of 100 of this workspace, and the workspace roles with them.
  const auto calls = backend.calls(rpc::kWorkspaceListMembers);
  ASSERT_EQ(calls.size(), 3u);
  for (size_t i = 0; i < calls.size(); ++i) {
    const auto request = calls[i].requestAs<zenmor::ListMembersRequest>();
    EXPECT_EQ(request.page(), int(i) + 1);
    EXPECT_EQ(request.limit(), 100);
    EXPECT_EQ(request.workspace_id(), store);
  }
  EXPECT_EQ(WsAclInfoService::instance().aclWsList().size(), 2);
  EXPECT_TRUE(workspace().hasWsPermissionsAnySync(WsAclRoleBits::managerOrAbove()));
  EXPECT_FALSE(workspace().hasWsPermissionsAnySync({1, 3}));
}

// A service that answers every page of members with the same one, another user, and claims 2^31-1
// pages: the search for the user's rights asked for page after page, and the workspace never opened.
TEST_F(WorkspaceSessionTest, PagesOfMembersMetAlreadyEndTheSearchAndTheWorkspaceOpens) {
  backend.on<zenmor::ListMembersRequest>(rpc::kWorkspaceListMembers, [](const zenmor::ListMembersRequest& r) {
    zenmor::ListMembersResponse response;
    response.set_page(r.page());
    response.set_limit(r.limit());
    response.set_total_pages(std::numeric_limits<int32_t>::max());
    zenmor::WorkspaceMember* other = response.add_members();
    other->set_user_id("someone-else");
    other->set_acl(1);
    return test::FakeReply::message(response);
  });
  test::runTask(workspace().connect(QString::fromStdString(store), QStringLiteral("Store")),
                std::chrono::seconds(10));

  EXPECT_EQ(backend.callCount(rpc::kWorkspaceListMembers), 1 + PagingProgress::kMaxPagesWithoutNewRows);
  EXPECT_TRUE(workspace().isConnected());
  EXPECT_EQ(workspace().wsAcl(), std::nullopt);
  EXPECT_EQ(NavigationService::navigatorKey().currentRoute(), QStringLiteral("/app/ws/warehouses"));
}

TEST_F(WorkspaceSessionTest, RightsOfTheWorkspaceEnteredBeforeDoNotCarryOver) {
  serveMembers(1, 1 << 3);
  test::runTask(workspace().connect(QString::fromStdString(store), QStringLiteral("Store")));
  ASSERT_EQ(workspace().wsAcl(), 1 << 3);

  // Entered from the list without leaving: the member is not found in the other workspace.
  serveMembers(0, 0);
  test::runTask(workspace().connect(QString::fromStdString(depot), QStringLiteral("Depot")));
  EXPECT_EQ(workspace().workspaceName(), QStringLiteral("Depot"));
  EXPECT_EQ(workspace().wsAcl(), std::nullopt);
  EXPECT_FALSE(workspace().hasWsPermissionsAnySync({3}));
  // With no rights known, only an empty question is granted; the connected flag plays no part.
  workspace().setDisconnected();
  EXPECT_TRUE(workspace().hasWsPermissionsAnySync({}));
}

TEST_F(WorkspaceSessionTest, LeavingDisconnectsLocallyEvenWhenTheServiceFails) {
  for (const bool serviceFails : {false, true}) {
    SCOPED_TRACE(serviceFails);
    serveMembers(1, 1 << 1);
    test::runTask(workspace().connect(QString::fromStdString(store), QStringLiteral("Store")));
    if (serviceFails)
      backend.queueReply(rpc::kWorkspaceDisconnect, test::FakeReply::serviceError({.code = 50000}));

    test::runTask(workspace().disconnect());

    EXPECT_FALSE(workspace().isConnected());
    EXPECT_TRUE(workspace().workspaceId().isEmpty());
    EXPECT_EQ(workspace().wsAcl(), std::nullopt);
    EXPECT_TRUE(WsAclInfoService::instance().aclWsList().isEmpty());
    EXPECT_EQ(NavigationService::navigatorKey().stack(), QStringList({"/app/workspace/list"}));
    // The workspace pair goes only when the service confirmed.
    EXPECT_EQ(getIt().get<WsTokenManager>()->cached().has_value(), serviceFails);
  }
}

}  // namespace
