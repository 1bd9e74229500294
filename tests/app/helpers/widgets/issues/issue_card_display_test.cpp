// The support dialogs in the real program on a (virtual) display against the fake service with the demo
// data: the account menu's support entry opens the new-issue dialog, and the card of the member's
// demo issue shows its thread, the support side's presence dot and the composer. Screenshots go to
// $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QCoreApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

#include "demo_seed/demo_seed.h"
#include "di/service_locator.h"
#include "domain/usecases/issues_use_cases.h"
#include "helpers/widgets/issues/create_issue_dialog.h"
#include "helpers/widgets/issues/issue_card_dialog.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/ui_test_support.h"

namespace {

void saveShot(QWidget* window, const QString& name) {
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  test::saveWindowShot(window, name);
}

class IssueCardDisplayTest : public test::ProgramOnFakeTest {
 protected:
  QString locale() const override { return QStringLiteral("ru-RU"); }

  AppModalDialog* waitForDialog(const char* name) {
    AppModalDialog* found = nullptr;
    EXPECT_TRUE(
        test::waitUntil([&] { return (found = test::shownDialog(window, QString::fromLatin1(name))); },
                        std::chrono::seconds(15)));
    return found;
  }
};

TEST_F(IssueCardDisplayTest, TheSupportEntryOpensTheNewIssueAndTheCardShowsTheLiveThread) {
  const test::DemoSeed seed = test::seedDemo(backend);
  window->resize(1280, 800);
  window->show();
  ASSERT_NE(test::openDemoWorkspaceRoute(seed, window, QStringLiteral("/app/ws/units")), nullptr);
  test::processEventsFor(std::chrono::milliseconds(500));

  // The account menu's support entry.
  QWidget* account = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    // The top bar's and the narrow layout's account buttons share the name: the one on screen.
    for (QWidget* button : window->findChildren<QWidget*>(QStringLiteral("accountButton")))
      if (button->isVisible()) account = button;
    return account != nullptr;
  }));
  test::click(account);
  QPushButton* support = nullptr;
  ASSERT_TRUE(test::waitUntil([&] {
    for (QPushButton* item : window->findChildren<QPushButton*>(QStringLiteral("account_tech_support")))
      if (item->isVisible()) support = item;
    return support != nullptr;
  }));
  support->click();
  AppModalDialog* create = waitForDialog("createIssueDialog");
  ASSERT_NE(create, nullptr);
  auto* body = create->findChild<CreateIssueDialog*>();
  ASSERT_NE(body, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !body->preparingArchive(); }, std::chrono::seconds(15)));
  test::processEventsFor(std::chrono::milliseconds(500));
  saveShot(window, QStringLiteral("issue_create_dialog.png"));
  create->reject();
  ASSERT_TRUE(test::waitUntil([&] { return !test::shownDialog(window); }));

  // The member's issue that the support side answers.
  const PaginatedIssues mine = test::runTask(getIt().get<IssuesUseCases>()->listMine(20, 1, std::nullopt));
  QString reportId;
  for (const UserIssue& issue : mine.items) {
    if (issue.summary == QStringLiteral("Отчёт по остаткам пустой")) reportId = issue.id;
  }
  ASSERT_FALSE(reportId.isEmpty());
  auto card = showIssueCardDialog(window, false, reportId);
  AppModalDialog* dialog = waitForDialog("issueCardDialog");
  ASSERT_NE(dialog, nullptr);
  auto* cardBody = dialog->findChild<IssueCardDialog*>();
  ASSERT_NE(cardBody, nullptr);
  ASSERT_TRUE(test::waitUntil([&] { return !cardBody->loading() && cardBody->peerOpen(); }));
  test::processEventsFor(std::chrono::milliseconds(800));

  int comments = 0;
  int dots = 0;
  for (QWidget* bubble : dialog->findChildren<QWidget*>(QStringLiteral("issueBubble"))) {
    if (!bubble->isVisible()) continue;
    if (bubble->property("bubbleKind").toString() == QStringLiteral("comment")) ++comments;
    auto* dot = bubble->findChild<QWidget*>(QStringLiteral("issuePresence"));
    if (dot && dot->property("present").toBool()) ++dots;
  }
  EXPECT_EQ(comments, 3);
  EXPECT_EQ(dots, 4);  // the member's own side and the watching support side
  QWidget* composer = dialog->findChild<QWidget*>(QStringLiteral("issueComposer"));
  ASSERT_NE(composer, nullptr);
  EXPECT_TRUE(composer->isVisible());
  saveShot(window, QStringLiteral("issue_card.png"));
  dialog->reject();
  test::runTask(std::move(card));
}

}  // namespace
