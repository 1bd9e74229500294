// The administrators' inbox of the real program on a (virtual) display against the fake service with the
// demo data: the demo root user lists every inbox, narrows it to one user through the picker and opens a
// row's delivery report; the demo administrator without root is sent to the error page. Screenshots go to
// $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QCoreApplication>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "api/pb/notifications.pb.h"
#include "demo_seed/demo_seed.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/inbox/admin_inbox_delivery_dialog.h"
#include "helpers/widgets/inbox/broadcast_user_picker_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "main.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_inbox_list_screen.h"
#include "view/apps/admin/admin_inbox_table_box.h"

using namespace std::chrono_literals;

namespace {

// Runs the whole program in one window against a fake service and checks both what the window
// shows and which requests reached the service. Each test seeds the demo data, starts the program,
// signs in and only then goes to the inbox route, because the accounts must exist before the
// sign-in and the page depends on who is signed in. Pages load asynchronously, so the steps wait
// on the controller's state before reading widgets. Pending deferred deletions are delivered
// before a picture is taken, or a dialog already closed could still be in it.
void saveShot(QWidget* window, const QString& name) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  test::saveWindowShot(window, name);
}

class AdminInboxDisplayTest : public test::ProgramOnFakeTest {
 protected:
  // The window has its size and is on the display before the program builds its pages in it, and
  // the call returns once the start task has finished, so a test can sign in directly afterwards.
  void start() {
    window->resize(1280, 800);
    window->show();
    test::runTask(appMain({QStringLiteral("zenmor")}, window));
  }
  // An empty optional from the login means success. The account has to come from the seed already
  // planted in the same backend.
  void signInAs(const test::DemoAccount& account) {
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QString::fromStdString(account.email)},
                   {QStringLiteral("password"), QString::fromStdString(account.password)}})),
              std::nullopt);
  }
  AdminInboxListScreen* screen() const {
    return qobject_cast<AdminInboxListScreen*>(NavigationService::navigatorKey().currentPage());
  }
};

TEST_F(AdminInboxDisplayTest, RootListsEveryInboxFiltersByAUserAndOpensADeliveryReport) {
  const test::DemoSeed seed = test::seedDemo(backend);
  start();
  signInAs(seed.root);
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/admin/inbox"));
  ASSERT_TRUE(test::waitUntil([&] { return screen() && !screen()->controller()->items.isEmpty(); }, 15s));
  AdminInboxListScreen* page = screen();
  AdminInboxListController* controller = page->controller();
  test::processEventsFor(600ms);
  // Every inbox of the demo, as the fake lists it.
  const auto& all = backend.lastCall(rpc::kNotificationsAdminListNotifications)
                        ->requestAs<zenmor::AdminListNotificationsRequest>();
  EXPECT_EQ(all.user_id(), "");
  EXPECT_EQ(all.limit(), 20);
  EXPECT_EQ(page->table()->table()->loadedRowCount(), controller->items.size());
  // A lower bound, so the demo data may gain notifications without breaking the test.
  EXPECT_GE(controller->total, 5);
  auto* label = page->findChild<QLabel*>(QStringLiteral("adminInboxFilterLabel"));
  EXPECT_EQ(label->text(), QStringLiteral("All users"));
  saveShot(window, QStringLiteral("admin_inbox.png"));

  // The user button opens the picker; the member alone narrows the list, and the label names them.
  test::click(page->findChild<QWidget*>(QStringLiteral("adminInboxPickUser")));
  BroadcastUserPickerDialog* picker = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    AppModalDialog* dialog = test::shownDialog(window);
    picker = dialog ? dialog->findChild<BroadcastUserPickerDialog*>() : nullptr;
    return picker && !picker->visibleUsers().isEmpty();
  }));
  BroadcastPickedUser member;
  // The member is looked up by the seed's id among the users the picker loaded. If the id is
  // missing, member stays default-constructed and the empty id stops the test on the next
  // assertion.
  for (const BroadcastPickedUser& user : picker->visibleUsers())
    if (user.id == QString::fromStdString(seed.member.id)) member = user;
  ASSERT_FALSE(member.id.isEmpty());
  picker->toggle(member, true);
  test::processEventsFor(300ms);
  saveShot(window, QStringLiteral("admin_inbox_picker.png"));
  picker->confirm();
  // Both conditions matter: the filter can be set while the narrowed list is still loading, and
  // the items checked below must belong to the new answer.
  ASSERT_TRUE(test::waitUntil([&] { return controller->filterUsers.size() == 1 && !controller->isLoading; }));
  EXPECT_EQ(label->text(), member.label());
  EXPECT_EQ(backend.lastCall(rpc::kNotificationsAdminListNotifications)
                ->requestAs<zenmor::AdminListNotificationsRequest>()
                .user_id(),
            seed.member.id);
  // An empty list would pass this loop unnoticed, but the search for a broadcast row below then
  // finds nothing and fails.
  for (const AppNotification& item : controller->items)
    EXPECT_EQ(item.recipientUserId, QString::fromStdString(seed.member.id));

  // The member's broadcast row opens its delivery report with the member's devices.
  int row = -1;
  const auto& rows = page->table()->table()->gridRows();
  // The rows are walked in the grid's order because the click needs a grid position. Each row's
  // key leads to its notification in the controller, and with several broadcasts the last one
  // wins.
  for (size_t i = 0; i < rows.size(); ++i) {
    const auto item = controller->findByKey(*rows[i].valueKey());
    if (item && item->isAdminBroadcast()) row = int(i);
  }
  ASSERT_GE(row, 0);
  QTableView* grid = page->table()->table()->gridView();
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    grid->visualRect(grid->model()->index(row, 1)).center());
  AdminInboxDeliveryDialog* report = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    AppModalDialog* dialog = test::shownDialog(window);
    report = dialog ? dialog->findChild<AdminInboxDeliveryDialog*>() : nullptr;
    return report && report->recipient().has_value();
  }));
  // The report's recipient is known before its device rows are loaded, so the two rows get a wait
  // of their own. The count is checked again after a pause to catch rows arriving late.
  ASSERT_TRUE(test::waitUntil([&] { return report->table()->loadedRowCount() == 2; }));
  test::processEventsFor(300ms);
  EXPECT_EQ(report->table()->loadedRowCount(), 2);
  EXPECT_TRUE(report->viewButton()->isEnabled());
  saveShot(window, QStringLiteral("admin_inbox_delivery.png"));
  test::shownDialog(window)->reject();
  test::processEventsFor(200ms);
}

TEST_F(AdminInboxDisplayTest, AnAdministratorWithoutRootGetsTheErrorPage) {
  const test::DemoSeed seed = test::seedDemo(backend);
  start();
  signInAs(seed.admin);
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/admin/inbox"));
  ASSERT_TRUE(
      test::waitUntil([] { return NavigationService::navigatorKey().currentRoute() == u"/error/404"; }, 15s));
  // The redirect has to come before the inbox asks for data: not even one list request may leave
  // for this account.
  EXPECT_EQ(backend.callCount(rpc::kNotificationsAdminListNotifications), 0);
  test::processEventsFor(400ms);
  saveShot(window, QStringLiteral("admin_inbox_not_root.png"));
}

}  // namespace
