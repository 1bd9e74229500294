// The administrators' inbox on its route against the fake service, as root uses it: the purge confirmation
// names the rows that go out, and confirming purges them; viewing a delivered broadcast reads nothing.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>

#include "api/pb/notifications.pb.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/inbox/broadcast_notification_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_inbox_list_screen.h"
#include "view/apps/admin/admin_inbox_table_box.h"

using namespace std::chrono_literals;

namespace {

// Opens the inbox route as a signed-in root account and checks the screen through its controller,
// its widgets and the fake service's own store. The set-up adds the account and signs in before a
// test opens the route, and the tests plant notifications before opening it so that the first load
// already holds them. The first load is asynchronous, so each test polls until the current page is
// the inbox screen and its controller has stopped loading. The tear-down closes dialogs first, so
// that a test ending early leaves none open over the base fixture's own tear-down.
class AdminInboxListScreenTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    // The acl is 1 << 1, which is 2. The login below repeats this email and password, so the two
    // places must stay the same.
    backend.state().addAccount(
        {.email = "root@example.com", .password = "Secret-1", .name = "Root", .acl = int64_t{1} << 1});
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("root@example.com")},
                                           {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
  }
  void TearDown() override {
    // Rejecting every top-level dialog covers a test that stopped at a failed assertion before
    // closing its own. The short event run lets the closing finish while the fixture's window
    // still exists.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
  }
};

TEST_F(AdminInboxListScreenTest, ThePurgeConfirmationCountsTheRowsSentAndConfirmingPurgesThem) {
  auto& fake = backend.state().area<test::FakeNotifications>();
  const std::string a = backend.state().addAccount({.email = "a@example.com"});
  const std::string b = backend.state().addAccount({.email = "b@example.com"});
  fake.addBroadcast({a, b}, "Hello");
  open(QStringLiteral("/app/admin/inbox"));
  AdminInboxListScreen* screen = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    screen = qobject_cast<AdminInboxListScreen*>(navigator().currentPage());
    return screen && screen->controller()->items.size() == 2 && !screen->controller()->isLoading;
  }));
  AdminInboxListController* controller = screen->controller();
  // A third row is made by copying a real one and emptying its recipient. It exists only in the
  // controller's list; the service has never heard of it.
  AppNotification orphan = controller->items.first();
  orphan.id = QStringLiteral("n-orphan");
  orphan.recipientUserId = QString();
  controller->items.append(orphan);
  controller->selectAllFiltered();
  // Selecting takes all three rows, the one without a recipient included. The purge can send only
  // the two that have one, so 3 selected becomes 2 in the message and 2 items in the request.
  ASSERT_EQ(controller->selectedCount(), 3);
  auto* purge = find<QToolButton>(QStringLiteral("adminInboxPurge"));
  ASSERT_TRUE(purge->isEnabled());
  test::click(purge);
  AppModalDialog* confirm = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (confirm = test::shownDialog(&window)) != nullptr; }));
  auto* message = confirm->findChild<MyText*>(QStringLiteral("confirmMessage"));
  ASSERT_NE(message, nullptr);
  // The check looks for bare digits, so the message may carry no other number with a 2 or a 3 in
  // it.
  EXPECT_TRUE(message->text().contains(u'2')) << message->text().toStdString();
  EXPECT_FALSE(message->text().contains(u'3')) << message->text().toStdString();
  // Gives the dialog its positive result directly instead of clicking its button.
  confirm->closeWith(true);
  // The call is counted as soon as it arrives, while the controller may still be handling the
  // reply, so the end of purging is awaited as well.
  ASSERT_TRUE(test::waitUntil([&] {
    return backend.callCount(rpc::kNotificationsAdminPurgeRecipientsBatch) == 1 && !controller->isPurging;
  }));
  EXPECT_EQ(backend.lastCall(rpc::kNotificationsAdminPurgeRecipientsBatch)
                ->requestAs<zenmor::AdminPurgeRecipientsBatchRequest>()
                .items_size(),
            2);
  EXPECT_TRUE(fake.inbox(a).empty());
  EXPECT_TRUE(fake.inbox(b).empty());
}

// The service writes the rows' texts in the language asked for: after a switch of language the rows
// read in the new one at once, with no press on the refresh button.
TEST_F(AdminInboxListScreenTest, AfterASwitchOfLanguageTheRowsReadInTheNewLanguage) {
  // The index is a position in the language list: 0 is English and 1 is the language of the
  // Russian title below. The change is waited for before the restyle and the notification, so
  // listeners read the new texts.
  const auto switchTo = [](int index) {
    // As the program switches: the texts, then every part that shows one is told.
    test::runTask(ThemeCustomizer::changeLanguage(Language::languages().at(index)));
    AppStyle::restyle();
    ThemeCustomizer::notify();
  };
  // The destructor switches back even when a failed assertion leaves the test early, so later
  // tests in the same process start in English. On a full run the language is already back and the
  // switch is merely repeated.
  struct BackToEnglish {
    std::function<void(int)> switchTo;
    ~BackToEnglish() { switchTo(0); }
  } restore{switchTo};
  auto& fake = backend.state().area<test::FakeNotifications>();
  const std::string a = backend.state().addAccount({.email = "a@example.com"});
  // The fake holds the title in both languages, so the text in the row tells which language the
  // list was requested in.
  fake.notify(a, {.type = "workspace_invite",
                  .entityType = "workspace",
                  .title = "You were added to a workspace",
                  .titleRu = "Вас добавили в рабочее пространство"});
  open(QStringLiteral("/app/admin/inbox"));
  AdminInboxListScreen* screen = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    screen = qobject_cast<AdminInboxListScreen*>(navigator().currentPage());
    return screen && screen->controller()->items.size() == 1 && !screen->controller()->isLoading;
  }));
  // Gives an empty string unless there is exactly one row. A moment without rows during a reload
  // then counts as not yet matching, instead of reading the front of an empty vector.
  const auto shownName = [&] {
    const std::vector<GenericTableRow>& rows = screen->table()->table()->gridRows();
    return rows.size() == 1 ? rows.front().value(u"name").toString() : QString();
  };
  ASSERT_TRUE(test::waitUntil([&] { return shownName() == u"You were added to a workspace"_qs; }))
      << shownName().toStdString();

  switchTo(1);
  EXPECT_TRUE(test::waitUntil([&] { return shownName() == u"Вас добавили в рабочее пространство"_qs; }))
      << shownName().toStdString();
  // Switching back shows that the rows follow each change and not just the first.
  switchTo(0);
  EXPECT_TRUE(test::waitUntil([&] { return shownName() == u"You were added to a workspace"_qs; }))
      << shownName().toStdString();
}

// "All users" is shown in blue, as a link: a click on it opens the user picker, as the user button does.
TEST_F(AdminInboxListScreenTest, TheAllUsersLinkOpensTheUserPicker) {
  open(QStringLiteral("/app/admin/inbox"));
  AdminInboxListScreen* screen = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    screen = qobject_cast<AdminInboxListScreen*>(navigator().currentPage());
    return screen && !screen->controller()->isLoading;
  }));
  auto* link = find<QLabel>(QStringLiteral("adminInboxFilterLabel"));
  ASSERT_NE(link, nullptr);
  EXPECT_EQ(link->text(), tr_(QStringLiteral("admin_inbox_all_users")));
  EXPECT_EQ(link->cursor().shape(), Qt::PointingHandCursor);
  // With no dialog open beforehand, the one found after the click can only come from the click.
  ASSERT_EQ(test::shownDialog(&window), nullptr);
  test::click(link);
  AppModalDialog* picker = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (picker = test::shownDialog(&window)) != nullptr; }));
  EXPECT_NE(picker->findChild<QWidget*>(QStringLiteral("broadcastUserList")), nullptr);
  picker->reject();
}

// The administrator looks at another user's copy of a broadcast that reached them too: the viewer
// shows it, and their own copy stays unread, here and on the service.
TEST_F(AdminInboxListScreenTest, ViewingTheContentOfADeliveryMarksNothingRead) {
  auto& fake = backend.state().area<test::FakeNotifications>();
  const std::string a = backend.state().addAccount({.email = "a@example.com"});
  // The signed-in account is itself a recipient, so the list has two rows for one broadcast: one
  // for the other user and one for root.
  const std::string root = AuthService::instance().userId().toStdString();
  fake.addBroadcast({a, root}, "Hello", "Body");
  open(QStringLiteral("/app/admin/inbox"));
  AdminInboxListScreen* screen = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    screen = qobject_cast<AdminInboxListScreen*>(navigator().currentPage());
    return screen && screen->controller()->items.size() == 2 && !screen->controller()->isLoading;
  }));
  // A copy is kept, so it stays valid if the controller replaces its list while the viewer is
  // open.
  std::optional<AppNotification> others;
  for (const AppNotification& item : screen->controller()->items)
    if (item.recipientUserId.toStdString() == a) others = item;
  ASSERT_TRUE(others);
  ASSERT_TRUE(others->isAdminBroadcast());
  // Forgets the calls made while signing in and loading, so the count below covers the viewing
  // alone.
  backend.clearCalls();

  // The task is launched and not waited for, because the viewer has to be examined while it is
  // open.
  screen->controller()->launch(screen->openContent(*others));
  AppModalDialog* viewer = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    viewer = test::shownDialog(&window, QStringLiteral("broadcastNotificationModal"));
    return viewer != nullptr;
  }));
  auto* content = viewer->findChild<BroadcastNotificationDialog*>();
  ASSERT_NE(content, nullptr);
  ASSERT_TRUE(content->shown());
  // Reading is ruled out in three places: the local inbox service's memory, the calls made, and
  // the read time on root's stored copy.
  EXPECT_FALSE(NotificationsInboxService::instance().wasMarkedRead(others->id));
  EXPECT_EQ(backend.callCount("/zenmor.NotificationsService/MarkNotificationRead"), 0);
  for (const zenmor::Notification& item : fake.inbox(root)) EXPECT_FALSE(item.has_read_at());
  viewer->reject();
}

}  // namespace
