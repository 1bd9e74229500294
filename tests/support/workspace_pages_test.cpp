/*
 * Builds the signed-in state that workspace page tests start from, by filling the fake back end
 * and then going through the real session services. The order matters: the account gives the id
 * the workspace lists as its member, the login needs the account, and connecting needs the login,
 * the workspace id and the served rights.
 */
#include "support/workspace_pages_test.h"

#include "api/pb/workspaces.pb.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "support/run_task.h"
#include "support/session_harness.h"

namespace test {

void WorkspacePagesTest::SetUp() {
  SignInPagesTest::SetUp();
  userId = backend.state().addAccount(
      {.email = "anna@example.ru", .password = "secret-pass", .name = "Анна Петрова", .acl = 1});
  workspaceId = backend.state().addWorkspace({.name = "Склад", .memberIds = {userId}});
  // No value means the login reported no error. On failure the assertion leaves SetUp at once, so
  // nothing is connected without a session.
  ASSERT_EQ(runTask(AuthService::instance().loginUser(
                {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                 {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
            std::nullopt);
  serveMemberAcl(1 << 3);
  reconnect();
}

void WorkspacePagesTest::serveMemberAcl(qint64 acl) {
  // The handler captures a copy of the id, so `userId` must be set before this is called.
  const std::string me = userId;
  backend.on<zenmor::ListMembersRequest>("/zenmor.WorkspaceService/ListMembers",
                                         [me, acl](const zenmor::ListMembersRequest& request) {
                                           zenmor::ListMembersResponse response;
                                           response.set_page(request.page());
                                           response.set_limit(request.limit());
                                           response.set_total_pages(1);
                                           zenmor::WorkspaceMember* member = response.add_members();
                                           member->set_user_id(me);
                                           member->set_acl(acl);
                                           return FakeReply::message(response);
                                         });
}

void WorkspacePagesTest::reconnect() {
  runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(workspaceId),
                                                      QStringLiteral("Склад")));
  // The calls are cleared only after the landing load has finished; otherwise its requests would
  // mix with those a test goes on to check.
  waitForLandingTreeLoad(backend);
  backend.clearCalls();
}

}  // namespace test
