// The administrators' inbox on its route against the fake service, as root uses it: the purge confirmation
// names the rows that go out, and confirming purges them.
#include <QApplication>
#include <QDialog>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "api/pb/notifications.pb.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/app_modal_dialog.h"
#include "helpers/widgets/my_text.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_inbox_list_screen.h"

using namespace std::chrono_literals;

namespace {

class AdminInboxListScreenTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    backend.state().addAccount(
        {.email = "root@example.com", .password = "Secret-1", .name = "Root", .acl = int64_t{1} << 1});
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("root@example.com")},
                                           {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
  }
  void TearDown() override {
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
  AppNotification orphan = controller->items.first();
  orphan.id = QStringLiteral("n-orphan");
  orphan.recipientUserId = QString();
  controller->items.append(orphan);
  controller->selectAllFiltered();
  ASSERT_EQ(controller->selectedCount(), 3);
  auto* purge = find<QToolButton>(QStringLiteral("adminInboxPurge"));
  ASSERT_TRUE(purge->isEnabled());
  test::click(purge);
  AppModalDialog* confirm = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (confirm = test::shownDialog(&window)) != nullptr; }));
  auto* message = confirm->findChild<MyText*>(QStringLiteral("confirmMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_TRUE(message->text().contains(u'2')) << message->text().toStdString();
  EXPECT_FALSE(message->text().contains(u'3')) << message->text().toStdString();
  confirm->closeWith(true);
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

}  // namespace
