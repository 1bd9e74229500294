// The real program on a (virtual) display against the fake service with the demo data: the demo member
// opens the bell's panel, which lists the unread inbox items, then the notifications list on its route.
// Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QCoreApplication>
#include <QMainWindow>
#include <QPushButton>

#include <gtest/gtest.h>

#include "api/pb/notifications.pb.h"
#include "core/launch_in.h"
#include "demo_seed/demo_seed.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/inbox/notifications_inbox_panel.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "main.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"
#include "view/apps/support/notifications_list_screen.h"
#include "view/apps/support/notifications_table_box.h"
#include "widgets/custom_popup_menu.h"

namespace {

// Saves a picture of the window under the given name, once the widgets waiting for deletion are
// gone.
void saveShot(QWidget* window, const QString& name) {
  // deleteLater() only posts an event, and processEvents() does not necessarily deliver it.
  // Sending these events for all receivers here keeps a widget already given up from being painted
  // into the picture.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  test::saveWindowShot(window, name);
}

class NotificationsDisplayTest : public test::ProgramOnFakeTest {};

TEST_F(NotificationsDisplayTest, TheBellListsTheUnreadItemsAndTheListShowsThemWithItsBadge) {
  const test::DemoSeed seed = test::seedDemo(backend);
  // The expected count is taken from the fake's own inbox, not written as a number, so the checks
  // below follow the demo data as long as it holds at least three unread items.
  int unread = 0;
  for (const auto& item : backend.state().area<test::FakeNotifications>().inbox(seed.member.id))
    if (!item.has_read_at()) ++unread;
  ASSERT_GE(unread, 3);

  window->resize(1280, 800);
  window->show();
  test::runTask(appMain({QStringLiteral("zenmor")}, window));
  ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                {{QStringLiteral("email"), QString::fromStdString(seed.member.email)},
                 {QStringLiteral("password"), QString::fromStdString(seed.member.password)}})),
            std::nullopt);
  NavigationService::navigatorKey().offAllNamed(QStringLiteral("/app/workspace/list"));
  NotificationsInboxService& inbox = NotificationsInboxService::instance();
  // The count arrives asynchronously after the sign-in. The badge is read straight after this, so
  // it must not be read earlier.
  ASSERT_TRUE(test::waitUntil([&] { return inbox.unreadCount().value() == unread; }));

  // The bell shows the count; its panel lists the preview.
  auto* menu = window->findChild<CustomPopupMenu*>(QStringLiteral("notificationMenu"));
  ASSERT_TRUE(menu);
  auto* bell = menu->findChild<NotificationsBellButton*>();
  ASSERT_TRUE(bell);
  EXPECT_EQ(bell->badgeHost()->badge()->label(), QString::number(unread));
  EXPECT_TRUE(bell->badgeHost()->badge()->markShown());
  menu->openMenu();
  NotificationsInboxPanel* panel = nullptr;
  // The panel is looked up again on each try, as it may not exist until the menu opens; the null
  // test comes before isVisible().
  ASSERT_TRUE(test::waitUntil([&] {
    panel = window->findChild<NotificationsInboxPanel*>();
    return panel && panel->isVisible();
  }));
  // The panel shows a preview only: with a limit of 8, say, 12 unread items would give 8 tiles and
  // 3 would give 3.
  const int listed = std::min(unread, NotificationsInboxService::previewLimit);
  ASSERT_TRUE(test::waitUntil([&] { return panel->tiles().size() == listed; }));
  test::processEventsFor(std::chrono::milliseconds(400));
  saveShot(window, QStringLiteral("notifications_bell_panel.png"));

  // "Show all" leads to the list.
  test::click(panel->showAllButton());
  NotificationsListScreen* screen = nullptr;
  // The cast gives null while another page is current, so the wait goes on. Rows must be there and
  // no load running before the total is compared.
  ASSERT_TRUE(test::waitUntil([&] {
    screen = qobject_cast<NotificationsListScreen*>(NavigationService::navigatorKey().currentPage());
    return screen && screen->table()->table()->loadedRowCount() > 0 && !screen->controller()->isLoading;
  }));
  EXPECT_FALSE(menu->isOpen());
  test::processEventsFor(std::chrono::milliseconds(600));
  // The total counts read and unread items alike, so it is compared with the whole inbox and not
  // with the unread count.
  EXPECT_EQ(
      screen->controller()->total,
      static_cast<qint64>(backend.state().area<test::FakeNotifications>().inbox(seed.member.id).size()));
  auto* pill = screen->findChild<InboxUnreadPill*>(QStringLiteral("notificationsUnreadPill"));
  ASSERT_TRUE(pill);
  EXPECT_TRUE(pill->isVisible());
  // Still the count from before the sign-in: showing the panel and the list must mark nothing as
  // read.
  EXPECT_EQ(pill->label(), QString::number(unread));
  saveShot(window, QStringLiteral("notifications_list.png"));

  // A broadcast opens in its viewer over the list.
  QString broadcastId;
  // Only items the list has loaded are searched, and the last match wins. Broadcasts without a
  // body are passed over.
  for (const AppNotification& item : screen->controller()->items)
    if (item.isAdminBroadcast() && !item.body.isEmpty()) broadcastId = item.id;
  ASSERT_FALSE(broadcastId.isEmpty());
  // The id was taken from the controller's own items, so itemOf() finds it. The dialog is then
  // waited for separately.
  launchIn(screen, screen->open(*screen->controller()->itemOf(broadcastId)), QStringLiteral("open"));
  ASSERT_TRUE(test::waitUntil(
      [&] { return test::shownDialog(window, QStringLiteral("broadcastNotificationModal")); }));
  test::processEventsFor(std::chrono::milliseconds(500));
  saveShot(window, QStringLiteral("notifications_broadcast_viewer.png"));
  // The viewer is closed and the event loop run briefly, so that the closing is handled before the
  // test ends.
  test::shownDialog(window)->reject();
  test::processEventsFor(std::chrono::milliseconds(100));
}

}  // namespace
