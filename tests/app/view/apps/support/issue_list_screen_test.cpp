// The support issue screens on their routes against the fake service: what each view shows, the rights
// of the toolbar's buttons, the attention marks, the counter, the reopen confirmation and the status
// chips, and the controllers going at logout.

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QImage>
#include <QLabel>
#include <QTableView>
#include <QToolButton>

#include <gtest/gtest.h>

#include "api/pb/issues.pb.h"
#include "controller/apps/support/issue_dialog_services_setup.h"
#include "controller/apps/support/issue_list_controller.h"
#include "fake_backend/fake_issues.h"
#include "fake_backend/fake_notifications.h"
#include "helpers/services/issues_list_sync.h"
#include "helpers/services/notifications_inbox_service.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/inbox/inbox_count_badge.h"
#include "helpers/widgets/issues/issues_table_box.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/issue_lists_test.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/table_clicks.h"
#include "support/ui_test_support.h"
#include "view/apps/support/issue_list_screen.h"

using namespace std::chrono_literals;

namespace {

// Drives the issue list screen through its routes under one of three accounts and compares what
// the widgets show with the controller's state and the calls the fake service recorded. Issues are
// put into the backend before sign-in, so the first load of the screen already finds them. A route
// is opened, the screen is left to settle, and the state is then read from the grid, the counter
// text or the controller. Loads and dialogs finish asynchronously, so a click is followed by
// settling, by a wait on a condition or by a short run of the event loop before its effect is
// checked.
class IssueListScreenTest : public test::IssueListsTest {
 protected:
  void TearDown() override {
    // A dialog still open at the end of a test, such as the confirmation or the card after a
    // failed assertion, would outlive the screen behind it, so those that remain are rejected
    // first.
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    // Gives the rejected dialogs time to finish closing before the base class takes the session
    // apart.
    test::processEventsFor(30ms);
    test::SignInPagesTest::TearDown();
  }

  // Returns null after recording a failure when the route led to another page, so callers check
  // the result with ASSERT_NE before using it. The failure text carries the route actually
  // reached, which shows a redirect.
  IssueListScreen* openRoute(const char* route) {
    open(QString::fromLatin1(route));
    auto* screen = qobject_cast<IssueListScreen*>(navigator().currentPage());
    EXPECT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    if (!screen) return nullptr;
    settled(screen);
    return screen;
  }
  static void settled(IssueListScreen* screen) {
    IssueListController* list = screen->controller();
    // A full reload, the loading of a further page and a bulk action have separate flags, and the
    // rows can still change while one of them is set. The check is not fatal: after a timeout the
    // test goes on and its own expectations fail too.
    EXPECT_TRUE(
        test::waitUntil([list] { return !list->reloadInFlight && !list->loadingMore && !list->busy; }));
    // The flags belong to the controller, so the widgets get a little more time to take over the
    // new rows before anything is read from them.
    test::processEventsFor(150ms);
  }
  static GenericTable* table(IssueListScreen* screen) { return screen->table()->table(); }
  static QStringList fields(IssueListScreen* screen) {
    QStringList names;
    for (const GenericTableColumn& column : table(screen)->props().columns) names.append(column.field);
    return names;
  }
  // Reads the text from the grid's row data by field name, so it does not depend on column
  // positions, which differ between the views because the administrator's has an extra check
  // column.
  static QString cell(IssueListScreen* screen, int row, const char* field) {
    return genericTableValueText(table(screen)->gridRows().at(size_t(row)).value(QString::fromLatin1(field)));
  }
  static QString counter(IssueListScreen* screen) { return screen->table()->counterText(); }
};

// The cases share one backend and sign in one after another. Of the three issues two are
// unresolved, which is where the member's badge "2" comes from. The administrator cases leave the
// badge empty because the branch that reads it runs for the member's view alone.
TEST_F(IssueListScreenTest, EachViewShowsItsColumnsButtonsAndCount) {
  addIssue(anna, "Не печатает");
  addIssue(anna, "В работе", "in_progress");
  addIssue(anna, "Решено", "resolved");
  const struct Case {
    const char* email;
    const char* route;
    QStringList fields;
    bool createButton;
    QStringList bulkButtons;
    QString badge;
  } cases[] = {
      {"anna@example.com",
       "/app/issues/mine",
       {"number", "summary", "status", "created"},
       true,
       {},
       QStringLiteral("2")},
      {"ivan@example.com",
       "/app/admin/issues",
       {"check", "number", "summary", "status", "reporter", "created"},
       false,
       {"issueBulkResolve", "issueBulkComment"},
       QString()},
      {"olga@example.com",
       "/app/admin/issues",
       {"check", "number", "summary", "status", "reporter", "created"},
       false,
       {"issueBulkResolve", "issueBulkComment", "issueBulkReopen", "issueInboxPurge", "issueBulkDelete"},
       QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.email);
    signInAs(c.email);
    IssueListScreen* screen = openRoute(c.route);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(fields(screen), c.fields);
    // The button must be missing from the widget tree, not merely hidden, where the view does not
    // offer it.
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("issueCreateButton")) != nullptr, c.createButton);
    QStringList bulk;
    // The names are gathered in the order findChildren returns them and compared as a list, so the
    // expected lists depend on the order of the buttons as well as on which ones exist. The purge
    // button lacks the common prefix and is matched by its full name.
    for (QToolButton* button : screen->findChildren<QToolButton*>())
      if (button->objectName().startsWith(QStringLiteral("issueBulk")) ||
          button->objectName() == QStringLiteral("issueInboxPurge"))
        bulk.append(button->objectName());
    EXPECT_EQ(bulk, c.bulkButtons);
    // The toolbar exists in both views, and the member's view keeps it hidden.
    EXPECT_EQ(screen->findChild<QWidget*>(QStringLiteral("listScreenToolbar"))->isVisible(), screen->isAdmin);
    if (!screen->isAdmin) {
      // The counting badge, which pulses when the count grows.
      auto* badge = screen->findChild<InboxCountBadgeHost*>(QStringLiteral("issueListCountBadge"));
      ASSERT_NE(badge, nullptr);
      EXPECT_EQ(badge->badge()->label(), c.badge);
      EXPECT_TRUE(badge->isVisible());
      EXPECT_TRUE(badge->badge()->markShown());
      const int ripples = badge->rippleStarts();
      // The count is raised directly on the controller, with no new issue in the backend, so the
      // pulse is shown to follow the value itself. If 1 pulse had started before, the wait ends
      // when the total is 2.
      screen->controller()->activeCount.increment();
      ASSERT_TRUE(test::waitUntil([&] { return badge->rippleStarts() == ripples + 1; }));
      // The newest issue is the resolved one, which the default chips filter out, so row 0 is the
      // second one added. Its stored status "in_progress" appears as a readable label.
      EXPECT_EQ(cell(screen, 0, "summary"), QStringLiteral("В работе"));
      EXPECT_EQ(cell(screen, 0, "status"), QStringLiteral("In progress"));
    }
  }
}

TEST_F(IssueListScreenTest, AnIssueWaitingForTheViewerIsDrawnBlueOnATintedRowUnlessItIsClosed) {
  const std::string waiting = addIssue(anna, "Ответ поддержки");
  const std::string replied = addIssue(anna, "Моя реплика");
  const std::string closed = addIssue(anna, "Закрыто", "resolved");
  auto& inbox = backend.state().area<test::FakeNotifications>();
  // The three notices separate the conditions for a mark: a comment on an unresolved issue gives
  // one, a reply notice does not, and a comment on a resolved issue does not either.
  inbox.notify(anna, {.type = "user_issue_comment", .entityId = waiting});
  inbox.notify(anna, {.type = "user_issue_reply", .entityId = replied});
  inbox.notify(anna, {.type = "user_issue_comment", .entityId = closed});
  signInAs("anna@example.com");
  IssueListScreen* screen = openRoute("/app/issues/mine");
  ASSERT_NE(screen, nullptr);
  // Resolved issues are hidden by default. Without this click the third row would be missing and
  // the rule for closed issues would go untested.
  test::click(screen->findChild<QCheckBox*>(QStringLiteral("issueStatusChip_resolved")));
  settled(screen);
  GenericTable* grid = table(screen);
  ASSERT_EQ(grid->loadedRowCount(), 3);

  const QImage image = grid->gridView()->viewport()->grab().toImage();
  const auto rowHas = [&](int row, const std::function<bool(QColor)>& test) {
    const int column = test::tableFieldColumn(grid, QStringLiteral("summary"));
    const QRect rect = grid->gridView()->visualRect(grid->gridView()->model()->index(row, column));
    // The grabbed image is measured in device pixels and visualRect in logical ones. At a ratio of
    // 2, a row from y 30 to 60 is searched in the image from 60 to 120.
    const qreal ratio = image.devicePixelRatio();
    for (int y = int(rect.top() * ratio); y < int(rect.bottom() * ratio); ++y)
      for (int x = int(rect.left() * ratio); x < int(rect.right() * ratio); ++x)
        if (test(image.pixelColor(x, y))) return true;
    return false;
  };
  // The bounds surround the opaque blue 1E88E5, which is red 30, green 136, blue 229, and leave
  // room for antialiased edges. The row tint cannot pass for text: at alpha 36 over white its red
  // is about 223, far above 60.
  const auto blueText = [](QColor c) {
    return c.red() < 60 && c.green() > 110 && c.green() < 160 && c.blue() > 200;
  };
  for (int row = 0; row < 3; ++row) {
    // The expected row is recognised by its summary, so the check does not rely on the sort order.
    const bool marked = cell(screen, row, "summary") == QStringLiteral("Ответ поддержки");
    SCOPED_TRACE(row);
    EXPECT_EQ(rowHas(row, blueText), marked);
    const GenericTableRow& data = grid->gridRows().at(size_t(row));
    const std::optional<QColor> tint = grid->props().rowColorCallback(data, row);
    EXPECT_EQ(tint.has_value(), marked);
    if (tint) {
      EXPECT_EQ(*tint, QColor(0x1E, 0x88, 0xE5, 36));
    }
  }
}

TEST_F(IssueListScreenTest, TheCounterReadsFilteredRowsOverTheServicesTotal) {
  // 35 issues, newest first: 7 active among the newest 20, the rest resolved.
  for (int i = 0; i < 28; ++i) addIssue(anna, "Решено " + std::to_string(i), "resolved");
  for (int i = 0; i < 7; ++i) addIssue(anna, "Активно " + std::to_string(i), i % 2 ? "open" : "in_progress");
  signInAs("olga@example.com");
  IssueListScreen* screen = openRoute("/app/admin/issues");
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(counter(screen), QStringLiteral("7 / 35"));
  // With two statuses ticked the request carries no status, and the rows are narrowed on the
  // client. The total therefore still includes the resolved issues: 7 rows pass the filter out of
  // 35.
  EXPECT_EQ(backend.lastCall(rpc::kIssuesListIssues)->requestAs<zenmor::ListIssuesRequest>().status(), "");

  // Every status off: no call, an empty table.
  auto* open = screen->findChild<QCheckBox*>(QStringLiteral("issueStatusChip_open"));
  auto* progress = screen->findChild<QCheckBox*>(QStringLiteral("issueStatusChip_in_progress"));
  test::click(open);
  settled(screen);
  // With one status left the service does the filtering, so both numbers shrink together. Even
  // values of i from 0 to 6 were added as in progress, which makes 4.
  EXPECT_EQ(backend.lastCall(rpc::kIssuesListIssues)->requestAs<zenmor::ListIssuesRequest>().status(),
            "in_progress");
  EXPECT_EQ(counter(screen), QStringLiteral("4 / 4"));
  // Taken before the last chip goes off, so an equal count afterwards proves that the empty table
  // came without asking the service.
  const int calls = backend.callCount(rpc::kIssuesListIssues);
  test::click(progress);
  settled(screen);
  EXPECT_EQ(backend.callCount(rpc::kIssuesListIssues), calls);
  EXPECT_EQ(counter(screen), QStringLiteral("0 / 0"));
  EXPECT_EQ(table(screen)->loadedRowCount(), 0);
  EXPECT_FALSE(open->isChecked());
}

TEST_F(IssueListScreenTest, ChipsAndRefreshWaitWhileALoadRuns) {
  addIssue(anna, "Первое");
  signInAs("olga@example.com");
  IssueListScreen* screen = openRoute("/app/admin/issues");
  ASSERT_NE(screen, nullptr);
  auto* refresh = screen->findChild<QToolButton*>(QStringLiteral("listScreenRefresh"));
  auto* chip = screen->findChild<QCheckBox*>(QStringLiteral("issueStatusChip_resolved"));
  EXPECT_TRUE(refresh->isEnabled());
  EXPECT_TRUE(chip->isEnabled());

  test::FakeGate gate = backend.gate(rpc::kIssuesListIssues);
  test::click(refresh);
  // Waits until the request is really held at the gate. Checking earlier could find the controls
  // still enabled because the load had not begun.
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_FALSE(refresh->isEnabled());
  EXPECT_FALSE(chip->isEnabled());
  // A click on the disabled chip must leave the controller's status set alone, not just the look
  // of the chip.
  test::click(chip);
  EXPECT_FALSE(screen->controller()->statuses.contains(QStringLiteral("resolved")));
  // The gate has to open before settling, since reloadInFlight cannot clear while the answer is
  // held back.
  gate.release();
  settled(screen);
  EXPECT_TRUE(refresh->isEnabled());
  EXPECT_TRUE(chip->isEnabled());
}

TEST_F(IssueListScreenTest, TheReopenConfirmationCountsTheResolvedOnesAndSendsOnlyThem) {
  const std::string open = addIssue(anna, "Открыто");
  const std::string resolved = addIssue(anna, "Решено", "resolved");
  signInAs("olga@example.com");
  IssueListScreen* screen = openRoute("/app/admin/issues");
  ASSERT_NE(screen, nullptr);
  test::click(screen->findChild<QCheckBox*>(QStringLiteral("issueStatusChip_resolved")));
  settled(screen);
  GenericTable* grid = table(screen);
  ASSERT_EQ(grid->loadedRowCount(), 2);
  // Ticks one unresolved and one resolved row, so the selection of 2 differs from the 1 that can
  // be reopened.
  for (int row = 0; row < 2; ++row) test::clickTableCell(grid, row, QStringLiteral("check"));
  test::processEventsFor(30ms);
  EXPECT_EQ(screen->controller()->selectedIds.size(), 2);

  test::click(screen->findChild<QToolButton*>(QStringLiteral("issueBulkReopen")));
  QDialog* confirm = nullptr;
  // The confirmation appears some time after the click and is a window of its own, so it is looked
  // up among the top-level widgets by object name, and hidden ones are passed over.
  ASSERT_TRUE(test::waitUntil([&] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("actionConfirmDialog") && widget->isVisible())
        confirm = qobject_cast<QDialog*>(widget);
    return confirm != nullptr;
  }));
  EXPECT_EQ(confirm->findChild<MyText*>(QStringLiteral("confirmMessage"))->text(),
            QStringLiteral("Reopen 1 resolved requests?"));
  test::click(confirm->findChild<QWidget*>(QStringLiteral("confirmOkButton")));
  ASSERT_TRUE(
      test::waitUntil([&] { return backend.callCount(rpc::kIssuesDeleteIssueResolutionsBatch) == 1; }));
  const auto request = backend.lastCall(rpc::kIssuesDeleteIssueResolutionsBatch)
                           ->requestAs<zenmor::DeleteIssueResolutionsBatchRequest>();
  ASSERT_EQ(request.ids_size(), 1);
  EXPECT_EQ(request.ids(0), resolved);
  settled(screen);
  // A finished action clears the selection in two places, the controller's ids and the ticks held
  // in the grid's rows, and they have to agree.
  EXPECT_TRUE(screen->controller()->selectedIds.isEmpty());
  for (const GenericTableRow& row : grid->gridRows()) EXPECT_FALSE(row.checked());
}

TEST_F(IssueListScreenTest, ARowOpensTheIssueCardAndClosingItReloadsButATickDoesNot) {
  addIssue(anna, "Первое");
  signInAs("olga@example.com");
  IssueListScreen* screen = openRoute("/app/admin/issues");
  ASSERT_NE(screen, nullptr);
  const auto card = [] {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == QStringLiteral("issueCardDialog") && widget->isVisible())
        return qobject_cast<QDialog*>(widget);
    return static_cast<QDialog*>(nullptr);
  };
  test::clickTableCell(table(screen), 0, QStringLiteral("check"));
  // That no card opens cannot be waited for as a condition, so the test allows a fixed time in
  // which a wrongly opened one would show up.
  test::processEventsFor(100ms);
  EXPECT_EQ(card(), nullptr);
  EXPECT_EQ(screen->controller()->selectedIds.size(), 1);

  test::clickTableCell(table(screen), 0, QStringLiteral("summary"));
  ASSERT_TRUE(test::waitUntil([&] { return card() != nullptr; }));
  // Counted while the card is open, so the load that opened the screen is not mistaken for the
  // reload caused by closing the card.
  const int lists = backend.callCount(rpc::kIssuesListIssues);
  card()->reject();
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(rpc::kIssuesListIssues) > lists; }));
  settled(screen);
}

TEST_F(IssueListScreenTest, LogoutDeletesBothCachedLists) {
  signInAs("olga@example.com");
  open(QStringLiteral("/app/issues/mine"));
  // Navigates on from the first list, so both controllers exist at once under their own tags, and
  // each list keeps a watcher on the inbox service.
  navigator().toNamed(QStringLiteral("/app/admin/issues"));
  test::processEventsFor(100ms);
  EXPECT_NE(navigator().find<IssueListController>(IssueListController::mineTag), nullptr);
  EXPECT_NE(navigator().find<IssueListController>(IssueListController::adminTag), nullptr);
  const int watchers = NotificationsInboxService::instance().watcherCount();
  EXPECT_EQ(watchers, 2);

  // The task runs to its end before the checks. No watcher may remain, because it would belong to
  // a controller that has been deleted.
  test::runTask(AuthService::instance().logout());
  EXPECT_EQ(navigator().find<IssueListController>(IssueListController::mineTag), nullptr);
  EXPECT_EQ(navigator().find<IssueListController>(IssueListController::adminTag), nullptr);
  EXPECT_EQ(NotificationsInboxService::instance().watcherCount(), 0);
  test::processEventsFor(50ms);
}

}  // namespace
