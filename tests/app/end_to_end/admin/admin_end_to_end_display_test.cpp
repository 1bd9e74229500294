// The demo's administrator in the program on a real (virtual) display, in Russian and in English: every
// place the left bar and the account menu lead to, and a user created on the users' screen, with the
// request the fake service received and the list that shows the new user. A text shown without a
// translation of the run's language fails the run.

#include <gtest/gtest.h>

#include "api/pb/root.pb.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/end_to_end_support.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

const QString kAccount = QStringLiteral("admin");

class AdminEndToEnd : public test::EndToEndTest {};

TEST_P(AdminEndToEnd, EveryPlaceOfTheAdministratorsMenusAndAUserCreated) {
  signInAs(seed.admin, QStringLiteral("/app/contact/member_list"));
  shot(kAccount, QStringLiteral("contact_member_list"));

  // 1. A user created from the users' screen.
  const QString email = QStringLiteral("new.clerk.%1@example.ru").arg(language());
  const QString name =
      language() == QStringLiteral("ru") ? QStringLiteral("Новый кладовщик") : QStringLiteral("New clerk");
  clickNamed(window, QStringLiteral("admin_create_user_fab"));
  AppModalDialog* create = waitForDialog(QStringLiteral("createUserDialog"));
  ASSERT_NE(create, nullptr);
  type(create, QStringLiteral("createUserName"), name);
  type(create, QStringLiteral("createUserEmail"), email);
  shot(kAccount, QStringLiteral("create_user_dialog"));
  const size_t mark = callMark();
  clickNamed(create, QStringLiteral("saveButton"));
  ASSERT_TRUE(backend.waitForCalls(rpc::kRootCreateUser, 1));
  {
    const auto created = callsSince(mark, rpc::kRootCreateUser);
    ASSERT_EQ(created.size(), 1u);
    const auto& request = created[0].requestAs<zenmor::CreateUserRequest>();
    EXPECT_EQ(QString::fromStdString(request.email()), email);
    EXPECT_EQ(QString::fromStdString(request.name()), name);
  }
  settle();
  EXPECT_TRUE(test::waitUntil(
      [&] { return test::listed(NavigationService::navigatorKey().currentPage(), u"email", email); }));
  shot(kAccount, QStringLiteral("contact_member_list_created"));

  // 2. Every place of the left bar.
  const QStringList routes = navRoutes();
  EXPECT_EQ(routes, test::administratorRoutes());
  ASSERT_NO_FATAL_FAILURE(visitEach(routes, kAccount));

  // 3. The account menu's own place: the administrator's own issues.
  clickAccountMenu(QStringLiteral("issue_my_list"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/app/issues/mine"); }));
  settle();
  shot(kAccount, QStringLiteral("issues_mine"));
  checkLanguageSwitch(kAccount, QStringLiteral("issues_mine"));

  // 4. Signing out from the account menu ends the session on the service.
  const size_t beforeLogout = callMark();
  clickAccountMenu(QStringLiteral("log_out"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/auth/login"); }));
  EXPECT_EQ(callsSince(beforeLogout, rpc::kAuthLogout).size(), 1u);

  expectNoFallenBackKeys();
}

INSTANTIATE_TEST_SUITE_P(Languages, AdminEndToEnd, test::endToEndLanguages(), test::languageName);

}  // namespace
