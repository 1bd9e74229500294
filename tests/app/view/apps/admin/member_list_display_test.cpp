// The user accounts screen of the program on a real (virtual) display: the program started in this
// process against the fake service with the demo data; the demo administrator signs in, lands on
// "/app/contact/member_list", opens an account from its row, and opens "/app/ws/admin/users" once
// connected to a workspace. Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QGuiApplication>
#include <QScreen>
#include <QTableView>
#include <QTest>

#include <gtest/gtest.h>

#include "fake_backend/fake_service_state.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/services/session/workspace_session_service.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/user_avatar.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_users_table_box.h"
#include "view/apps/admin/member_list_screen.h"

namespace {

// Rows with a picture in their name cell once the table downloaded it.
int rowsWithPictures(AdminUsersTableBox* box, MemberListController* controller) {
  int count = 0;
  for (const User& user : controller->users())
    if (user.hasAvatar() && box->avatarBytes(*user.avatarId)) ++count;
  return count;
}

class MemberListDisplayTest : public test::ProgramOnFakeTest {
 protected:
  MemberListDisplayTest() : ProgramOnFakeTest({.demo = true}) {}
};

TEST_F(MemberListDisplayTest, TheAdministratorSeesTheDemoAccountsOnBothRoutesAndOpensOne) {
  startProgram();

  ASSERT_TRUE(
      test::waitUntil([] { return NavigationService::navigatorKey().currentRoute() == u"/auth/login"; }));
  test::runTask(AuthService::instance().loginUser(
      {{QStringLiteral("email"), QString::fromStdString(seed.admin.email)},
       {QStringLiteral("password"), QString::fromStdString(seed.admin.password)}}));
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == u"/app/contact/member_list"; },
      std::chrono::seconds(15)));
  auto* screen = qobject_cast<MemberListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(screen, nullptr);
  AdminUsersTableBox* box = screen->table();
  ASSERT_TRUE(
      test::waitUntil([box] { return box->table()->loadedRowCount() >= 20; }, std::chrono::seconds(15)));
  // The pictures come after the rows.
  ASSERT_TRUE(test::waitUntil([&] { return rowsWithPictures(box, screen->controller()) >= 5; },
                              std::chrono::seconds(15)));
  test::processEventsFor(std::chrono::milliseconds(600));
  // The demo's accounts: its own three, the 21 of the accounts screen and those of the other areas.
  EXPECT_GE(screen->controller()->total, 24);
  EXPECT_TRUE(box->counterText().endsWith(QStringLiteral(" / %1").arg(screen->controller()->total)))
      << box->counterText().toStdString();
  test::saveWindowShot(window, QStringLiteral("member_list.png"));

  // A click on a row's e-mail opens its edit dialog with the account's picture.
  QTableView* grid = box->table()->gridView();
  int column = 0;
  for (size_t i = 0; i < box->table()->props().columns.size(); ++i)
    if (box->table()->props().columns[i].field == u"email") column = int(i);
  int row = 0;
  for (const auto& r : box->table()->gridRows()) {
    const QString id = genericTableValueText(r.value(u"action"));
    const auto user = screen->controller()->findItem(id);
    if (user && user->hasAvatar() && user->name.startsWith(QStringLiteral("Мария"))) break;
    ++row;
  }
  ASSERT_LT(row, box->table()->loadedRowCount());
  const QRect cell = grid->visualRect(grid->model()->index(row, column));
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, cell.center());
  ASSERT_TRUE(test::waitUntil([this] {
    AppModalDialog* dialog = test::shownDialog(window);
    auto* circle = dialog ? dialog->findChild<UserAvatarCircle*>() : nullptr;
    return circle && circle->hasPicture();
  }));
  AppModalDialog* dialog = test::shownDialog(window);
  EXPECT_EQ(dialog->objectName(), QStringLiteral("editUserDialog"));
  EXPECT_EQ(dialog->findChild<org_form::FormTextField*>(QStringLiteral("editUserName"))->text(),
            QStringLiteral("Мария Иванова"));
  test::processEventsFor(std::chrono::milliseconds(400));
  test::saveWindowShot(window, QStringLiteral("member_list_edit.png"));
  dialog->reject();
  test::processEventsFor(std::chrono::milliseconds(200));

  // The workspace console's route, once connected to a workspace.
  backend.state().locked([&](test::FakeModel& model) {
    model.workspaces.at(seed.workspaceId).memberIds.push_back(seed.admin.id);
  });
  test::runTask(WorkspaceSessionService::instance().connect(QString::fromStdString(seed.workspaceId),
                                                            QString::fromStdString(seed.workspaceName)));
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/ws/admin/users"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == u"/app/ws/admin/users"; }));
  screen = qobject_cast<MemberListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(screen, nullptr);
  box = screen->table();
  ASSERT_TRUE(
      test::waitUntil([box] { return box->table()->loadedRowCount() >= 20; }, std::chrono::seconds(15)));
  ASSERT_TRUE(test::waitUntil([&] { return rowsWithPictures(box, screen->controller()) >= 5; },
                              std::chrono::seconds(15)));
  test::processEventsFor(std::chrono::milliseconds(600));
  test::saveWindowShot(window, QStringLiteral("member_list_ws_admin.png"));
}

}  // namespace
