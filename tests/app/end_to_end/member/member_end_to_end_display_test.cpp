// The demo's member from sign-in to sign-out in the program on a real (virtual) display, in Russian and
// in English: every place the left bar, the top bar and the account menu lead to, a dialog opened and an
// action done on each, the request the fake service received and what the screen shows afterwards.
// A text shown without a translation of the run's language fails the run.

#include <QAbstractButton>
#include <QCheckBox>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include "api/pb/issues.pb.h"
#include "api/pb/workspaces.pb.h"
#include "helpers/navigation/navigator.h"
#include "helpers/widgets/inbox/notifications_inbox_panel.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/end_to_end_support.h"
#include "support/file_dialogs_double.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/workspace/workspace_list_screen.h"

namespace {

const QString kAccount = QStringLiteral("member");
const std::string kCreateIssueComment = "/zenmor.IssuesService/CreateIssueComment";

class MemberEndToEnd : public test::EndToEndTest {
 protected:
  void shot(const QString& screen) { test::EndToEndTest::shot(kAccount, screen); }
  bool ru() const { return language() == QStringLiteral("ru"); }
};

TEST_P(MemberEndToEnd, EveryPlaceOfTheMembersMenus) {
  const auto dialogs = test::FileDialogsDouble::install();
  test::FileDialogsRestore restoreDialogs;
  QTemporaryDir exports;
  ASSERT_TRUE(exports.isValid());

  // 1. The landing screen: the member's workspaces.
  signInAs(seed.member, QStringLiteral("/app/workspace/list"));
  auto* list = qobject_cast<WorkspaceListScreen*>(NavigationService::navigatorKey().currentPage());
  ASSERT_NE(list, nullptr);
  const QString demoWorkspace = QString::fromStdString(seed.workspaceName);
  ASSERT_TRUE(
      test::waitUntil([&] { return test::rowWith(list->table()->table(), u"name", demoWorkspace) >= 0; }));
  shot(QStringLiteral("workspace_list"));

  // 2. The tools.
  ASSERT_NE(clickNav(QStringLiteral("/app/tools/talvex-converter")), nullptr);
  shot(QStringLiteral("talvex_converter"));

  // 3. The account menu: the profile.
  clickAccountMenu(QStringLiteral("profile_label"));
  AppModalDialog* profile = waitForDialog(QStringLiteral("profileDialog"));
  ASSERT_NE(profile, nullptr);
  EXPECT_TRUE(test::showsLabel(profile, QString::fromStdString(seed.member.email)));
  shot(QStringLiteral("profile_dialog"));
  closeDialog(profile);

  // 4. A support issue written from the account menu.
  const QString summary =
      ru() ? QStringLiteral("Не сходится остаток гаек") : QStringLiteral("Nut stock is off");
  clickAccountMenu(QStringLiteral("tech_support"));
  AppModalDialog* create = waitForDialog(QStringLiteral("createIssueDialog"));
  ASSERT_NE(create, nullptr);
  type(create, QStringLiteral("issueSummaryField"), summary);
  auto* description = create->findChild<QPlainTextEdit*>(QStringLiteral("issueDescriptionField"));
  ASSERT_NE(description, nullptr);
  test::typeText(description, QStringLiteral("40 / 38"));
  auto* consent = create->findChild<QCheckBox*>(QStringLiteral("issueLogConsent"));
  ASSERT_NE(consent, nullptr);
  test::click(consent);
  auto* send = create->findChild<QWidget*>(QStringLiteral("issueSend"));
  ASSERT_TRUE(test::waitUntil([&] { return send->isEnabled(); }, std::chrono::seconds(15)));
  shot(QStringLiteral("create_issue_dialog"));
  size_t mark = callMark();
  QPointer<AppModalDialog> createAlive(create);
  test::click(send);
  ASSERT_TRUE(
      test::waitUntil([&] { return !createAlive || !createAlive->isVisible(); }, std::chrono::seconds(15)));
  {
    const auto created = callsSince(mark, rpc::kIssuesCreateIssue);
    ASSERT_EQ(created.size(), 1u);
    const auto& request = created[0].requestAs<zenmor::CreateIssueRequest>();
    EXPECT_EQ(QString::fromStdString(request.summary()), summary);
    EXPECT_EQ(QString::fromStdString(request.description()), QStringLiteral("40 / 38"));
    EXPECT_FALSE(request.data().empty()) << "the support log archive goes with the consent";
  }
  settle();

  // 5. The member's issues: the new one is listed; its card takes a comment.
  clickAccountMenu(QStringLiteral("issue_my_list"));
  ASSERT_TRUE(test::waitUntil(
      [] { return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/app/issues/mine"); }));
  settle();
  checkLanguageSwitch(kAccount, QStringLiteral("my_issues"));
  QWidget* issues = NavigationService::navigatorKey().currentPage();
  auto* issueTable = issues->findChild<GenericTable*>();
  ASSERT_TRUE(test::waitUntil([&] { return test::rowWith(issueTable, u"summary", summary) >= 0; }));
  shot(QStringLiteral("my_issues"));
  test::clickTableCell(issueTable, test::rowWith(issueTable, u"summary", summary), QStringLiteral("summary"));
  AppModalDialog* card = waitForDialog(QStringLiteral("issueCardDialog"));
  ASSERT_NE(card, nullptr);
  const QString comment = ru() ? QStringLiteral("Пересчитали: 40") : QStringLiteral("Counted again: 40");
  auto* commentField = card->findChild<QPlainTextEdit*>(QStringLiteral("issueCommentField"));
  ASSERT_NE(commentField, nullptr);
  test::typeText(commentField, comment);
  mark = callMark();
  clickNamed(card, QStringLiteral("issueCommentSend"));
  ASSERT_TRUE(backend.waitForCalls(kCreateIssueComment, 1));
  {
    const auto sent = callsSince(mark, kCreateIssueComment);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(QString::fromStdString(sent[0].requestAs<zenmor::CreateIssueCommentRequest>().body()), comment);
  }
  EXPECT_TRUE(test::waitUntil([&] { return test::showsLabel(card, comment); }));
  settle();
  shot(QStringLiteral("issue_card"));
  closeDialog(card);

  // 6. About the program.
  clickAccountMenu(QStringLiteral("about_program"));
  AppModalDialog* about = waitForDialog(QStringLiteral("aboutProgramModal"));
  ASSERT_NE(about, nullptr);
  // The versions come with the service's answer; the body is shown once they are known.
  ASSERT_TRUE(test::waitUntil([&] { return shownWidget(QStringLiteral("server_version")) != nullptr; }));
  settle();
  shot(QStringLiteral("about_program"));
  closeDialog(about);

  // 7. The notifications: the bell's panel, then all of them.
  clickNamed(window, QStringLiteral("notificationsBell"));
  ASSERT_TRUE(test::waitUntil([&] { return shownWidget(QStringLiteral("notificationsInboxPanel")); }));
  settle();
  shot(QStringLiteral("notifications_panel"));
  // A notification with a view of its own (a broadcast, an issue) opened from the panel shows what it is
  // about; the newest may have none (a stock below its minimum opens the list).
  NotificationTile* withView = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (auto* tile : window->findChildren<NotificationTile*>())
      if (tile->isVisible() &&
          (tile->notification().isAdminBroadcast() || tile->notification().linksToUserIssue())) {
        withView = tile;
        break;
      }
    return withView != nullptr;
  }));
  test::click(withView);
  AppModalDialog* opened = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (opened = test::shownDialog(window)) != nullptr; }));
  EXPECT_TRUE(opened->objectName() == QStringLiteral("broadcastNotificationModal") ||
              opened->objectName() == QStringLiteral("issueCardDialog"))
      << opened->objectName().toStdString();
  settle();
  shot(QStringLiteral("notification_opened"));
  closeDialog(opened);
  clickNamed(window, QStringLiteral("notificationsBell"));
  ASSERT_TRUE(test::waitUntil([&] { return shownWidget(QStringLiteral("notificationsInboxPanel")); }));
  clickNamed(window, QStringLiteral("notificationsShowAll"));
  ASSERT_TRUE(test::waitUntil([] {
    return NavigationService::navigatorKey().currentRoute() == QStringLiteral("/app/notifications");
  }));
  settle();
  shot(QStringLiteral("notifications"));
  checkLanguageSwitch(kAccount, QStringLiteral("notifications"));

  expectNoFallenBackKeys();
  Q_UNUSED(dialogs);
}

INSTANTIATE_TEST_SUITE_P(Languages, MemberEndToEnd, test::endToEndLanguages(), test::languageName);

}  // namespace
