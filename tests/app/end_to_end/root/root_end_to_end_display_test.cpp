// The demo's root user in the program on a real (virtual) display, in Russian and in English: every
// place the left bar and the account menu lead to (the service's inbox among them), a broadcast sent
// from a template and an item of the inbox opened, with the requests the fake service received and
// what the list and the dialog show. A text shown without a translation of the run's language fails
// the run.

#include <QLabel>
#include <QListView>
#include <QTest>

#include <gtest/gtest.h>

#include "api/pb/notifications.pb.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/inbox/broadcast_form_fields.h"
#include "helpers/widgets/inbox/broadcasts_table_box.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/end_to_end_support.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_broadcast_list_screen.h"
#include "view/apps/admin/admin_list_screen_frame.h"

namespace {

const QString kAccount = QStringLiteral("root");
const std::string kCreateBroadcast = "/zenmor.NotificationsService/CreateBroadcast";
const std::string kGetBroadcastReport = "/zenmor.NotificationsService/GetBroadcastReport";

class RootEndToEnd : public test::EndToEndTest {};

TEST_P(RootEndToEnd, EveryPlaceOfTheRootsMenusAndABroadcastSent) {
  signInAs(seed.root, QStringLiteral("/app/contact/member_list"));

  // 1. Every place of the left bar.
  const QStringList routes = navRoutes();
  EXPECT_EQ(routes, test::administratorRoutes() << QStringLiteral("/app/admin/inbox"));
  ASSERT_NO_FATAL_FAILURE(visitEach(routes, kAccount));

  // 2. A broadcast sent from one of the demo's templates.
  auto* broadcasts =
      qobject_cast<AdminBroadcastListScreen*>(clickNav(QStringLiteral("/app/admin/broadcasts")));
  ASSERT_NE(broadcasts, nullptr);
  // Sent at once, the new one is among the sent ones.
  test::click(broadcasts->chip(QStringLiteral("sent")));
  ASSERT_TRUE(test::waitUntil([&] { return !broadcasts->controller()->anyFlagSet(); }));
  settle();
  const int before = int(broadcasts->table()->table()->gridRows().size());
  test::click(broadcasts->createButton());
  AppModalDialog* create = waitForDialog(QStringLiteral("broadcastCreateDialog"));
  ASSERT_NE(create, nullptr);
  auto* templates = create->findChild<BroadcastSelectFieldBase*>(QStringLiteral("broadcastTemplatePicker"));
  ASSERT_NE(templates, nullptr);
  test::click(templates->box());
  ASSERT_TRUE(test::waitUntil([&] { return templates->isMenuOpen(); }));
  ASSERT_TRUE(test::waitUntil(
      [&] { return templates->menuList() && templates->menuList()->model()->rowCount() >= 2; }));
  shot(kAccount, QStringLiteral("broadcast_create_templates_menu"));
  // The first template; the first row is "none".
  QListView* options = templates->menuList();
  QTest::mouseClick(options->viewport(), Qt::LeftButton, {},
                    options->visualRect(options->model()->index(1, 0)).center());
  ASSERT_TRUE(backend.waitForCalls(rpc::kNotificationsGetBroadcastTemplate, 1));
  settle();
  shot(kAccount, QStringLiteral("broadcast_create_dialog"));
  const size_t mark = callMark();
  clickNamed(create, QStringLiteral("saveButton"));
  ASSERT_TRUE(backend.waitForCalls(kCreateBroadcast, 1));
  {
    const auto sent = callsSince(mark, kCreateBroadcast);
    ASSERT_EQ(sent.size(), 1u);
    const auto& request = sent[0].requestAs<zenmor::CreateBroadcastRequest>();
    EXPECT_FALSE(request.template_id().empty());
    EXPECT_FALSE(request.target().empty());
  }
  settle();
  EXPECT_TRUE(test::waitUntil([&] {
    return int(broadcasts->table()->table()->gridRows().size()) == before + 1;
  })) << broadcasts->table()->table()->gridRows().size();
  shot(kAccount, QStringLiteral("admin_broadcasts_sent"));

  // 3. An item of the service's inbox opened: its deliveries are shown under its title.
  {
    QWidget* inbox = clickNav(QStringLiteral("/app/admin/inbox"));
    ASSERT_NE(inbox, nullptr);
    GenericTable* table = nullptr;
    ASSERT_TRUE(test::waitUntil([&] {
      for (auto* each : inbox->findChildren<GenericTable*>())
        if (each->isVisible() && !each->gridRows().empty()) table = each;
      return table != nullptr;
    }));
    const size_t mark = callMark();
    test::clickTableCell(table, 0, QStringLiteral("name"));
    ASSERT_TRUE(backend.waitForCalls(kGetBroadcastReport, 1));
    AppModalDialog* delivery = waitForDialog(QStringLiteral("adminInboxDeliveryDialog"));
    ASSERT_NE(delivery, nullptr);
    const auto reports = callsSince(mark, kGetBroadcastReport);
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_FALSE(reports[0].requestAs<zenmor::GetBroadcastReportRequest>().id().empty());
    auto* title = delivery->findChild<QLabel*>(QStringLiteral("adminInboxDeliveryTitle"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), table->gridRows()[0].value(u"name").toString());
    shot(kAccount, QStringLiteral("admin_inbox_adminInboxDeliveryDialog"));
    closeDialog(delivery);
  }

  // 4. The account menu's own place: the root's own issues.
  clickAccountMenu(QStringLiteral("issue_my_list"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/app/issues/mine"); }));
  settle();
  shot(kAccount, QStringLiteral("issues_mine"));
  checkLanguageSwitch(kAccount, QStringLiteral("issues_mine"));

  expectNoFallenBackKeys();
}

INSTANTIATE_TEST_SUITE_P(Languages, RootEndToEnd, test::endToEndLanguages(), test::languageName);

}  // namespace
