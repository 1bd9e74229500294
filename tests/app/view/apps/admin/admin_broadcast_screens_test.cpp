// The broadcasts and broadcast templates screens on their routes against the fake service: what an
// administrator without root is offered, the delete confirmation that counts hidden ticks, a click that
// opens a row, the template edit that waits for a fresh copy and saves under the row's id.

#include <QApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <QTest>
#include "api/pb/notifications.pb.h"
#include "controller/apps/admin/broadcast_dialog_services_setup.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/utils/broadcast_labels.h"
#include "helpers/widgets/app_modal_dialog.h"
#include "helpers/widgets/broadcast_templates_table_box.h"
#include "helpers/widgets/broadcasts_table_box.h"
#include "helpers/widgets/form_action_buttons.h"
#include "helpers/widgets/my_text.h"
#include "helpers/widgets/my_text_style.h"
#include "support/preferences_fixture.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_broadcast_list_screen.h"
#include "view/apps/admin/admin_broadcast_template_list_screen.h"

using namespace std::chrono_literals;

namespace {

constexpr int64_t kRootBit = int64_t{1} << 1;
constexpr int64_t kAdminBit = int64_t{1} << 2;

class AdminBroadcastScreensTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    installBroadcastDialogServices();
  }
  void TearDown() override {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    for (auto* dialog : window.findChildren<AppModalDialog*>())
      if (dialog->isVisible()) dialog->reject();
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
  }
  void signIn(int64_t acl) {
    backend.state().locked([&](test::FakeModel& model) { model.accounts[adminId].acl = acl; });
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("olga@example.com")},
                                           {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
  }
  test::FakeNotifications& fake() { return backend.state().area<test::FakeNotifications>(); }
  AdminBroadcastListScreen* openBroadcasts() {
    open(QStringLiteral("/app/admin/broadcasts"));
    auto* screen = qobject_cast<AdminBroadcastListScreen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    if (screen) {
      EXPECT_TRUE(test::waitUntil([&] { return !screen->controller()->isLoading; }));
    }
    test::processEventsFor(30ms);
    return screen;
  }
  AdminBroadcastTemplateListScreen* openTemplates() {
    open(QStringLiteral("/app/admin/broadcast-templates"));
    auto* screen = qobject_cast<AdminBroadcastTemplateListScreen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    if (screen) {
      EXPECT_TRUE(test::waitUntil([&] { return !screen->controller()->isLoading; }));
    }
    test::processEventsFor(30ms);
    return screen;
  }
  AppModalDialog* openDialog(const char* name) {
    AppModalDialog* found = nullptr;
    test::waitUntil([&] {
      for (auto* d : window.findChildren<AppModalDialog*>(QString::fromLatin1(name)))
        if (d->isVisible()) found = d;
      return found != nullptr;
    });
    return found;
  }

  std::string adminId = backend.state().addAccount(
      {.email = "olga@example.com", .password = "Secret-1", .name = "Ольга", .acl = kAdminBit});
};

// The badge's box holds its label measured in the font that paints it, so a label is whole wherever
// the status column (140 wide, 4 px padding on each side) has room, in both languages.
TEST(BroadcastStatusBadgeTest, TheLabelIsWholeWhereTheCellHasRoomAndElidedOnlyWhereItHasNot) {
  test::resetAppearance();
  const QRect statusCell(4, 0, 140 - 8, 47);
  for (const char* code : {"ru", "en"}) {
    test::PreferencesFixture prefs({.language = Language::findFromCode(QString::fromLatin1(code))});
    QFont cellFont(MyTextStyle::fontFamily());
    cellFont.setPixelSize(14);
    for (const char* status : {"pending", "sent", "canceled"}) {
      const QString label = broadcastStatusLabel(QString::fromLatin1(status));
      SCOPED_TRACE(label.toStdString());
      const BroadcastsTableBox::StatusBadge badge =
          BroadcastsTableBox::statusBadge(label, cellFont, statusCell);
      const double textWidth = QFontMetricsF(badge.font).horizontalAdvance(label);
      EXPECT_EQ(badge.text, label);
      EXPECT_GE(badge.box.width() - 2 * BroadcastsTableBox::statusBadgePaddingX, textWidth);
      EXPECT_LE(badge.box.right(), statusCell.right());

      const QRect narrow(4, 0, 40, 47);
      const BroadcastsTableBox::StatusBadge cut = BroadcastsTableBox::statusBadge(label, cellFont, narrow);
      EXPECT_EQ(cut.box.width(), narrow.width());
      EXPECT_NE(cut.text, label);
      EXPECT_TRUE(cut.text.endsWith(QChar(0x2026)) || cut.text.isEmpty());
    }
  }
}

TEST_F(AdminBroadcastScreensTest, AnAdministratorWithoutRootGetsNeitherDeleteNorPurge) {
  signIn(kAdminBit);
  const std::string sent = fake().addBroadcast({.titleEn = "Ушла", .status = "sent", .createdBy = adminId});
  AdminBroadcastListScreen* screen = openBroadcasts();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->deleteButton(), nullptr);
  test::click(screen->chip(QStringLiteral("sent")));
  ASSERT_TRUE(test::waitUntil([&] { return screen->controller()->items().size() == 1; }));
  test::processEventsFor(30ms);
  EXPECT_EQ(screen->table()->counterText(), "1 / 1");

  // A click outside the check column opens the broadcast: no purge for it.
  GenericTable* table = screen->table()->table();
  const int row = test::tableRowOf(table, QString::fromStdString(sent));
  ASSERT_GE(row, 0);
  test::clickTableCell(table, row, QStringLiteral("title"));
  AppModalDialog* view = openDialog("broadcastViewDialog");
  ASSERT_NE(view, nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("broadcastViewPurge")), nullptr);
  EXPECT_EQ(view->findChild<QWidget*>(QStringLiteral("broadcastViewCancel")), nullptr);
}

TEST_F(AdminBroadcastScreensTest, TheDeleteConfirmationCountsTicksTheSearchHides) {
  signIn(kAdminBit | kRootBit);
  const std::string lunch = fake().addBroadcast({.titleEn = "Lunch", .status = "pending"});
  const std::string dinner = fake().addBroadcast({.titleEn = "Dinner", .status = "pending"});
  AdminBroadcastListScreen* screen = openBroadcasts();
  ASSERT_NE(screen, nullptr);
  ASSERT_NE(screen->deleteButton(), nullptr);
  EXPECT_FALSE(screen->deleteButton()->isEnabled());
  GenericTable* table = screen->table()->table();
  // The check column only ticks: no dialog opens.
  for (const std::string& id : {lunch, dinner})
    test::clickTableCell(table, test::tableRowOf(table, QString::fromStdString(id)), QStringLiteral("check"));
  test::processEventsFor(30ms);
  EXPECT_EQ(openDialog("broadcastViewDialog"), nullptr);
  EXPECT_EQ(screen->controller()->selectedCount(), 2);
  EXPECT_TRUE(screen->cancelButton()->isEnabled());

  table->searchField()->setFocus();
  QTest::keyClicks(table->searchField(), QStringLiteral("DINNER"));
  test::processEventsFor(30ms);
  EXPECT_EQ(screen->table()->counterText(), "1 / 2");
  ASSERT_TRUE(screen->deleteButton()->isEnabled());
  test::click(screen->deleteButton());
  AppModalDialog* ask = openDialog("deleteConfirmDialog");
  ASSERT_NE(ask, nullptr);
  auto* message = ask->findChild<MyText*>(QStringLiteral("confirmMessage"));
  ASSERT_NE(message, nullptr);
  EXPECT_EQ(message->text(), tr_(QStringLiteral("admin_broadcast_delete_warning"),
                                 {{QStringLiteral("count"), QStringLiteral("2")}}));
  test::click(ask->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(test::waitUntil([&] { return fake().broadcasts().empty(); }));
}

TEST_F(AdminBroadcastScreensTest, TemplateEditOpensOnAFreshCopyAndSavesUnderTheRowsId) {
  signIn(kAdminBit);
  const std::string id = fake().addTemplate({.name = "Профилактика",
                                             .titleEn = "Maintenance",
                                             .bodyEn = "Tonight",
                                             .target = "",
                                             .updated = false});
  AdminBroadcastTemplateListScreen* screen = openTemplates();
  ASSERT_NE(screen, nullptr);
  GenericTable* table = screen->table()->table();
  const int row = test::tableRowOf(table, QString::fromStdString(id));
  ASSERT_GE(row, 0);
  // No audience and no update time read "—".
  EXPECT_EQ(table->gridRows()[size_t(row)].value(u"target").toString(), "—");
  EXPECT_EQ(table->gridRows()[size_t(row)].value(u"updated").toString(), "—");

  // A copy that cannot be fetched opens nothing.
  backend.queueReply(rpc::kNotificationsGetBroadcastTemplate,
                     test::FakeReply::serviceError({.code = 40400,
                                                    .http = 404,
                                                    .grpc = grpc::StatusCode::NOT_FOUND,
                                                    .messageEn = "Template not found",
                                                    .messageRu = "Шаблон не найден"}));
  test::clickTableCell(table, row, QStringLiteral("name"));
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount(rpc::kNotificationsGetBroadcastTemplate) == 1; }));
  test::processEventsFor(50ms);
  EXPECT_EQ(openDialog("broadcastTemplateEditDialog"), nullptr);

  // The fetched copy: the dialog opens on it, and the save goes to the row's id.
  test::clickTableCell(table, row, QStringLiteral("title"));
  AppModalDialog* edit = openDialog("broadcastTemplateEditDialog");
  ASSERT_NE(edit, nullptr);
  EXPECT_EQ(backend.callCount(rpc::kNotificationsGetBroadcastTemplate), 2);
  EXPECT_EQ(edit->findChild<QLineEdit*>(QStringLiteral("broadcastTemplateName"))->text(), "Профилактика");
  test::click(edit->findChild<FormPrimaryButton*>(QStringLiteral("saveButton")));
  ASSERT_TRUE(test::waitUntil(
      [&] { return backend.callCount("/zenmor.NotificationsService/UpdateBroadcastTemplate") == 1; }));
  EXPECT_EQ(backend.lastCall("/zenmor.NotificationsService/UpdateBroadcastTemplate")
                ->requestAs<zenmor::UpdateBroadcastTemplateRequest>()
                .id(),
            id);
}

}  // namespace
