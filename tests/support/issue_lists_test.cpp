/*
 * Brings the process-wide services to a known state before each test, on top of the base fixture.
 * Signing in goes through AuthService, while issues are put straight into the fake's state.
 */
#include "support/issue_lists_test.h"

#include "controller/apps/support/issue_dialog_services_setup.h"
#include "controller/apps/support/issue_list_controller.h"
#include "fake_backend/fake_issues.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "support/run_task.h"

namespace test {

void IssueListsTest::SetUp() {
  SignInPagesTest::SetUp();
  // These singletons outlive a test, so one test's issues and notifications would otherwise reach
  // the next.
  IssuesListSync::instance().resetForTesting();
  NotificationsInboxService::instance().resetForTesting();
  IssueListController::installSessionHook();
  installIssueDialogServices();
}

void IssueListsTest::signInAs(const char* email) {
  // The accounts share one password, so the email alone chooses the user.
  runTask(AuthService::instance().loginUser({{QStringLiteral("email"), QString::fromLatin1(email)},
                                             {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
  // Lets work queued by the sign-in run before the test goes on.
  processEventsFor(std::chrono::milliseconds(50));
}

std::string IssueListsTest::addIssue(const std::string& reporter, const std::string& summary,
                                     const std::string& status) {
  return backend.state().area<FakeIssues>().addIssue(
      {.reporterId = reporter, .summary = summary, .status = status});
}

}  // namespace test
