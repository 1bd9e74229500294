// The support issue lists of the real program on a (virtual) display against the fake service with the
// demo data: the demo member on "/app/issues/mine" with the create button and the open-issue count, and
// the demo administrator on "/app/admin/issues" with everyone's issues and the left bar's count.
// Screenshots go to $ZENMOR_SCREENSHOT_DIR when it is set.

#include <QApplication>
#include <QCoreApplication>
#include <QDialog>
#include <QLabel>

#include <gtest/gtest.h>

#include "controller/apps/support/issue_list_controller.h"
#include "demo_seed/demo_seed.h"
#include "helpers/navigation/navigator.h"
#include "helpers/services/session/admin_issues_badge_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/issues/issues_table_box.h"
#include "helpers/widgets/table/generic_table.h"
#include "main.h"
#include "support/display_test_support.h"
#include "support/program_on_fake_test.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/support/issue_list_screen.h"
#include "view/layouts/left_bar.h"

using namespace std::chrono_literals;

namespace {

// Runs the whole program window on seeded demo data, signs in as the demo member or administrator,
// and checks that the list, its counters and the surrounding layout agree. Each test seeds the
// backend before signing in, opens its route, and waits for rows before reading anything. Expected
// numbers are mostly taken from the controller or the badge service instead of being written out,
// so the demo data can grow without breaking the tests. Screenshots are taken once the checked
// state is on screen.
class IssueListsDisplayTest : public test::ProgramOnFakeTest {
 protected:
  void signInAs(const test::DemoAccount& account) {
    // The window gets a fixed size and is shown before the session starts, so layout and
    // screenshots do not depend on the display's defaults.
    window->resize(1280, 800);
    window->show();
    test::startSignedIn(account, window);
  }
  // The screen of the route once its first rows are shown.
  IssueListScreen* openRoute(const QString& route) {
    NavigationService::navigatorKey().offAllNamed(route);
    IssueListScreen* screen = nullptr;
    // The current page is looked up again on every poll because navigation may not have finished
    // yet. An idle controller is not enough, since it also looks idle before its first load
    // starts, so at least one row is required. A list with no issues would run into the 15 second
    // limit.
    EXPECT_TRUE(test::waitUntil(
        [&] {
          screen = qobject_cast<IssueListScreen*>(NavigationService::navigatorKey().currentPage());
          return screen && screen->controller() && !screen->controller()->reloadInFlight &&
                 screen->table()->table()->loadedRowCount() > 0;
        },
        15s));
    // Leaves time for the screen to finish drawing after its rows have arrived.
    test::processEventsFor(800ms);
    return screen;
  }
  void saveShot(const QString& name) {
    // Qt holds back objects passed to deleteLater until control returns to the event loop.
    // Deleting them here keeps widgets that are on their way out from appearing in the picture.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    test::saveWindowShot(window, name);
  }
};

TEST_F(IssueListsDisplayTest, TheMemberSeesOwnIssuesWithTheCreateButtonAndTheOpenCount) {
  const test::DemoSeed seed = test::seedDemo(backend);
  signInAs(seed.member);
  IssueListScreen* screen = openRoute(QStringLiteral("/app/issues/mine"));
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(NavigationService::navigatorKey().currentRoute(), QStringLiteral("/app/issues/mine"));
  QWidget* create = screen->findChild<QWidget*>(QStringLiteral("issueCreateButton"));
  ASSERT_NE(create, nullptr);
  EXPECT_TRUE(create->isVisible());
  auto* badge = screen->findChild<InboxCountBadgeHost*>(QStringLiteral("issueListCountBadge"));
  ASSERT_NE(badge, nullptr);
  // The open count is a separate value from the rows and may arrive later, so it is awaited before
  // the badge is compared with it.
  ASSERT_TRUE(test::waitUntil([&] { return screen->controller()->activeCount.value() > 0; }));
  EXPECT_TRUE(badge->isVisible());
  EXPECT_EQ(badge->badge()->label(), QString::number(screen->controller()->activeCount.value()));
  // Only the member's own issues, the one support commented on marked.
  for (const UserIssue& issue : screen->controller()->items)
    EXPECT_EQ(issue.reporterId, QString::fromStdString(seed.member.id));
  // One marked issue is enough. Which one it is depends on the seed, so the test does not name it.
  bool marked = false;
  for (const UserIssue& issue : screen->controller()->items)
    marked = marked || screen->controller()->hasAttention(issue.id);
  EXPECT_TRUE(marked);
  saveShot(QStringLiteral("issues_mine.png"));
}

TEST_F(IssueListsDisplayTest, TheAdministratorSeesEveryonesIssuesAndTheLeftBarsCount) {
  const test::DemoSeed seed = test::seedDemo(backend);
  signInAs(seed.admin);
  IssueListScreen* screen = openRoute(QStringLiteral("/app/admin/issues"));
  ASSERT_NE(screen, nullptr);
  IssueListController* list = screen->controller();
  QSet<QString> reporters;
  for (const UserIssue& issue : list->items) reporters.insert(issue.reporterEmail);
  // At least three different reporters show that the list is not limited to the administrator's
  // own issues.
  EXPECT_GE(reporters.size(), 3);
  // Built from the controller's own figures: 5 filtered rows of a total of 12 would have to read
  // "5 / 12".
  EXPECT_EQ(screen->table()->counterText(),
            QStringLiteral("%1 / %2").arg(list->filteredItems().size()).arg(list->total));
  ASSERT_TRUE(test::waitUntil([] { return AdminIssuesBadgeService::instance().count().value() > 0; }, 15s));
  // The value is read once and then serves as the expected text for both the left bar and the
  // badge of the list, which ties the two displays to one source.
  const QString count = QString::number(AdminIssuesBadgeService::instance().count().value());
  bool leftBarShowsIt = false;
  // The left bar may take over the count a moment after the service has it, so its items are
  // polled until one shows the number.
  ASSERT_TRUE(test::waitUntil([&] {
    for (NavigationItem* item : window->findChildren<NavigationItem*>())
      leftBarShowsIt = leftBarShowsIt || item->shownBadge() == count;
    return leftBarShowsIt;
  }));
  auto* badge = screen->findChild<InboxCountBadgeHost*>(QStringLiteral("issueListCountBadge"));
  ASSERT_NE(badge, nullptr);
  EXPECT_EQ(badge->badge()->label(), count);
  test::processEventsFor(300ms);
  saveShot(QStringLiteral("issues_admin.png"));

  // A row opens the issue's card.
  test::clickTableCell(screen->table()->table(), 0, QStringLiteral("summary"));
  QDialog* card = nullptr;
  // The card is accepted either as a descendant of the main window or as a top-level widget, so
  // the search does not depend on how the dialog is parented. It has to be visible in both cases.
  ASSERT_TRUE(test::waitUntil([&] {
    for (QDialog* dialog : window->findChildren<QDialog*>(QStringLiteral("issueCardDialog")))
      if (dialog->isVisible()) card = dialog;
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("issueCardDialog") && widget->isVisible())
        card = qobject_cast<QDialog*>(widget);
    return card != nullptr;
  }));
  test::processEventsFor(1000ms);
  saveShot(QStringLiteral("issues_admin_card.png"));
  // Closes the card and lets the closing run, so that no dialog is left open when the fixture is
  // torn down.
  card->reject();
  test::processEventsFor(300ms);
}

}  // namespace
