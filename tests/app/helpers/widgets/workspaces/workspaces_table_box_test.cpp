// The workspaces table over a real list controller and the fake back end: status chips, the row actions
// of each mode, clicks, search and the controller's requests.

#include "helpers/widgets/workspaces/workspaces_table_box.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>

#include "api/pb/workspaces.pb.h"
#include "controller/apps/workspace/workspace_list_controller.h"
#include "fake_backend/fake_backend.h"
#include "fake_backend/fake_billing.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/session_harness.h"
#include "support/ui_test_support.h"

using namespace std::chrono_literals;

namespace {

// The action cell as the grid draws it.
class ProbedTable : public WorkspacesTableBox {
 public:
  using WorkspacesTableBox::WorkspacesTableBox;
  // Two marker strings stand for a cell that is not drawn and for one with a spinner, so an empty
  // list has a meaning of its own: the cell is drawn but offers no button. draw is checked before
  // busy.
  QStringList actionsOf(const QString& id) {
    const PagedTableActionCell cell = actionCell(id);
    if (!cell.draw) return {QStringLiteral("(nothing)")};
    if (cell.busy) return {QStringLiteral("(busy)")};
    QStringList names;
    for (const PagedTableAction& action : cell.actions) names.append(action.name);
    return names;
  }
  PagedTableActionCell cellOf(const QString& id) { return actionCell(id); }
  // Runs the action's handler directly, without the mouse. A name the row does not offer does
  // nothing, so the caller has to check the recorded calls afterwards.
  void click(const QString& id, const QString& actionName) {
    for (const PagedTableAction& action : actionCell(id).actions) {
      if (action.name == actionName) action.onClick();
    }
  }
};

// Takes fractions and negative values: 0.5 is 43,200,000 ms ahead and -3 lies three days in the
// past. It reads the clock on each call, so a moment taken earlier in a test is never later than
// this one's base.
MicroDateTime inDays(double days) {
  return MicroDateTime::fromMillisecondsSinceEpoch(QDateTime::currentMSecsSinceEpoch() +
                                                   qint64(days * 86'400'000.0));
}

// An absent argument leaves that whole part of the detail unset, which keeps "no plan" apart from
// "a plan whose price is no number". Amounts stay strings, so the decimals reach the comparison
// unrounded.
WorkspaceDetail billed(std::optional<MicroDateTime> expiresAt, std::optional<QString> price,
                       std::optional<QString> balance) {
  WorkspaceDetail detail;
  detail.workspace.isActive = true;
  // Without an expiry there is no subscription at all, rather than a subscription with an empty
  // date.
  if (expiresAt) detail.subscription = BillingSubscription{.expiresAt = expiresAt};
  if (price) detail.plan = BillingPlan{.name = QStringLiteral("Pro"), .price = *price};
  if (balance) detail.balance = WorkspaceBalance{*balance};
  return detail;
}

TEST(WorkspacesTableStatusTest, ChipsFollowTheFlagsAndTheLowBalanceTestComparesExactDecimals) {
  // Taken before the cases are built, so their expiries can only drift slightly further away. The
  // margins absorb that: 7 days 23 hours stays an hour short of 8 days, and 8.01 days is about 14
  // minutes beyond.
  const QDateTime now = QDateTime::currentDateTime();
  // With all three flags set the codes come in a fixed order and "active" is not among them.
  WorkspaceDetail blocked;
  blocked.workspace.isActive = false;
  blocked.workspace.isDelete = true;
  blocked.workspace.billingBlocked = true;
  EXPECT_EQ(WorkspacesTableBox::statusCodes(blocked, now),
            QStringList({"adm_block", "deleted", "fin_block"}));

  // This instant and the one an hour earlier, checked below, lie on either side of New Year 9999
  // in UTC: an expiry in 9999 means unlimited, one at the end of 9998 is still a date.
  const MicroDateTime year9999 =
      MicroDateTime::fromCalendarFields(9999, 1, 1, 0, 30, 0, 0, MicroDateTime::Zone::Utc);
  // A low balance needs an expiry that is near or past and not unlimited, a price that reads as a
  // number above 0, and a balance strictly below that price. In the last row both amounts round to
  // the same double, since doubles near 1e17 are 16 apart, so only a decimal comparison finds the
  // missing 0.01.
  const struct {
    const char* name;
    WorkspaceDetail detail;
    bool low;
  } cases[] = {
      {"7 days 23 hours, 99.99 of 100", billed(inDays(7 + 23.0 / 24), "100", "99.99"), true},
      {"8 days ahead", billed(inDays(8.01), "100", "99.99"), false},
      {"expired", billed(inDays(-3), "100", "5"), true},
      {"balance equal to the price", billed(inDays(1), "100.00", "100"), false},
      {"no balance counts as 0", billed(inDays(1), "100", std::nullopt), true},
      {"balance no number counts as 0", billed(inDays(1), "100", "много"), true},
      {"price 0", billed(inDays(1), "0.00", "0"), false},
      {"no plan", billed(inDays(1), std::nullopt, "0"), false},
      {"price no number", billed(inDays(1), "abc", "0"), false},
      {"no expiry", billed(std::nullopt, "100", "0"), false},
      {"unlimited", billed(year9999, "100", "0"), false},
      // Beyond what a double tells apart.
      {"huge amounts", billed(inDays(3), "100000000000000000.01", "100000000000000000"), true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QStringList codes = WorkspacesTableBox::statusCodes(c.detail, now);
    // The low balance code joins "active" and does not replace it.
    EXPECT_EQ(codes, c.low ? QStringList({"active", "low_balance"}) : QStringList({"active"}));
  }
  EXPECT_TRUE(WorkspacesTableBox::isUnlimited(year9999));
  EXPECT_FALSE(WorkspacesTableBox::isUnlimited(
      MicroDateTime::fromCalendarFields(9998, 12, 31, 23, 30, 0, 0, MicroDateTime::Zone::Utc)));
  EXPECT_EQ(WorkspacesTableBox::statusColor(QStringLiteral("low_balance")), QColor::fromRgb(0xF4511E));
  // A code without a text of its own is shown as it is.
  EXPECT_EQ(WorkspacesTableBox::statusLabel(QStringLiteral("something")), QStringLiteral("something"));
}

// Each test seeds the fake back end first and then calls show(), which builds the controller and
// the table over that data with anna signed in. The callbacks only write to calls, so a test reads
// there what a click did. The window owns the table, and box is just a pointer into it.
class WorkspacesTableBoxTest : public ::testing::Test {
 protected:
  void SetUp() override {
    test::resetAppearance();
    anna = backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1 << 3});
    boris = backend.state().addAccount({.email = "boris@example.ru", .password = "secret-pass"});
    // The account has to exist before the login, and the login has to be done before show(), which
    // waits for the controller to know its user. An empty result means there was no error.
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    window = std::make_unique<QWidget>();
    auto* layout = new QVBoxLayout(window.get());
    layout->setContentsMargins(0, 0, 0, 0);
  }
  void TearDown() override {
    // The window goes first because it deletes the table, which holds a plain pointer to the
    // controller. The other order would leave the table pointing at a destroyed controller.
    window.reset();
    controller.reset();
  }

  // Needs at least one workspace that the signed-in user can list, as the last step waits for a
  // loaded row. A failed ASSERT here leaves only this function, and the test body goes on.
  void show(WorkspaceTableMode mode, bool withConnect = true, bool withBilling = true) {
    controller = std::make_unique<WorkspaceListController>(mode == WorkspaceTableMode::admin);
    controller->onInit();
    // Which actions a user's row offers depends on who owns it, so the user's id has to be known
    // before the table is built.
    ASSERT_TRUE(test::waitUntil([&] { return !controller->currentUserId().isEmpty(); }));
    WorkspacesTableCallbacks callbacks;
    // Makes a callback that logs its label and the workspace's name, such as "connect d member".
    // Only the label's pointer is kept, which is enough because the labels are string literals.
    const auto record = [this](const char* what) {
      return [this, what](const Workspace& w) { calls.append(QString::fromLatin1(what) + u' ' + w.name); };
    };
    if (withConnect) callbacks.onConnect = record("connect");
    callbacks.onEdit = record("edit");
    callbacks.onBlock = record("block");
    callbacks.onUnblock = record("unblock");
    callbacks.onDelete = record("delete");
    if (withBilling) {
      callbacks.onBillingBlock = record("billing block");
      callbacks.onBillingActivate = record("billing activate");
    }
    // Adding it to the layout makes the window its parent and owner, so box must not be deleted by
    // hand or used after the window is reset.
    box = new ProbedTable(controller.get(), mode, callbacks);
    window->layout()->addWidget(box);
    // The screen rebuilds the table whenever the controller repaints it.
    controller->subscribe(box, WorkspaceListController::tableUpdateId, [this] { box->rebuild(); });
    test::showWindow(window.get(), {1400, 800});
    ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() > 0; }));
  }

  QTableView* grid() const { return box->table()->gridView(); }
  // The position among the table's columns doubles as the column of the grid's model. An unknown
  // field gives -1.
  int fieldColumn(const QString& field) const {
    const auto& columns = box->table()->props().columns;
    for (size_t i = 0; i < columns.size(); ++i)
      if (columns[i].field == field) return int(i);
    return -1;
  }
  // Finds the first row with that name, so the names within one test must differ. Rows can move
  // after a fetch; look the index up again instead of keeping it.
  int rowOf(const QString& name) const {
    const auto& rows = box->table()->gridRows();
    for (size_t i = 0; i < rows.size(); ++i)
      if (genericTableValueText(rows[i].value(u"name")) == name) return int(i);
    return -1;
  }
  // Reads the value the grid holds for the row, not the painted text. The name must belong to a
  // loaded row.
  QString cell(const QString& name, const QString& field) const {
    return genericTableValueText(box->table()->gridRows()[size_t(rowOf(name))].value(field));
  }
  // Sends a real mouse click to the viewport, whose coordinates visualRect() uses, and then lets
  // events run briefly so that queued work is done before the caller looks at calls.
  void clickCell(const QString& name, const QString& field) {
    const QRect rect = grid()->visualRect(grid()->model()->index(rowOf(name), fieldColumn(field)));
    // Beside the buttons in the action cell; the middle of any other cell.
    const QPoint at = field == u"action" ? QPoint(rect.right() - 4, rect.center().y()) : rect.center();
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    test::processEventsFor(20ms);
  }
  QString id(const std::string& workspaceId) const { return QString::fromStdString(workspaceId); }

  test::FakeBackend backend;
  // Declared after the back end it refers to, so it is built later and destroyed earlier.
  test::SessionHarness harness{backend};
  std::string anna;
  std::string boris;
  std::unique_ptr<WorkspaceListController> controller;
  std::unique_ptr<QWidget> window;
  ProbedTable* box = nullptr;
  QStringList calls;
};

TEST_F(WorkspacesTableBoxTest, TheUsersRowsOfferWhatOwnershipAndTheOwnerBitAllow) {
  const std::string own = backend.state().addWorkspace({.name = "a own", .memberIds = {anna}});
  const std::string ownDeleted =
      backend.state().addWorkspace({.name = "b own deleted", .memberIds = {anna}, .isDelete = true});
  // Anna is a member here with bit 3 set, while boris is listed first. The bit adds editing to
  // entering, but neither blocking nor deleting, which her own workspaces offer.
  const std::string ownerBit = backend.state().addWorkspace(
      {.name = "c owner bit", .memberIds = {boris, anna}, .memberAcls = {{anna, 1 << 3}}});
  // Bits 1 and 2 make 6, which does not contain bit 3 (8), so only entering is left.
  const std::string member = backend.state().addWorkspace(
      {.name = "d member", .memberIds = {boris, anna}, .memberAcls = {{anna, (1 << 1) | (1 << 2)}}});
  show(WorkspaceTableMode::user);

  EXPECT_EQ(box->actionsOf(id(own)), QStringList({"workspace_connect", "workspace_edit_title",
                                                  "workspace_block_title", "workspace_delete_title"}));
  EXPECT_EQ(box->actionsOf(id(ownDeleted)),
            QStringList({"workspace_connect", "workspace_edit_title", "workspace_unblock_title",
                         "workspace_delete_title"}));
  EXPECT_EQ(box->actionsOf(id(ownerBit)), QStringList({"workspace_connect", "workspace_edit_title"}));
  EXPECT_EQ(box->actionsOf(id(member)), QStringList({"workspace_connect"}));
  EXPECT_EQ(box->actionsOf(QStringLiteral("unknown")), QStringList({"(nothing)"}));
  EXPECT_EQ(cell("b own deleted", "status"), "deleted");
  EXPECT_EQ(cell("a own", "status"), "active");
  EXPECT_EQ(cell("a own", "owner_email"), "anna@example.ru");
  EXPECT_EQ(cell("a own", "tariff"), "-");
  EXPECT_EQ(cell("a own", "balance"), "-");
  EXPECT_EQ(cell("a own", "member_count"), "1");
  EXPECT_TRUE(test::waitUntil([&] { return box->counterText() == "4 / 4"; }))
      << box->counterText().toStdString();

  box->click(id(member), QStringLiteral("workspace_connect"));
  box->click(id(own), QStringLiteral("workspace_block_title"));
  EXPECT_EQ(calls, QStringList({"connect d member", "block a own"}));

  // Each button names its action under the pointer, where the button is drawn; beside the buttons
  // there is no tooltip.
  {
    const int row = rowOf("a own");
    const QRect rect = grid()->visualRect(grid()->model()->index(row, fieldColumn("action")));
    const PagedTableActionCell actions = box->cellOf(id(own));
    const auto rects =
        PagedTableBox::actionButtonRects(actions.actions, PagedTableBox::actionContentRect(rect));
    ASSERT_EQ(rects.size(), 4u);
    EXPECT_EQ(rects[0].size(), QSize(23, 23)) << "13 px icons padded by 5 px";
    // QRect::right() is the last pixel inside, not the one after it. A 23 px button starting at 0
    // ends at 22, and with a gap of 4 px the next starts at 27: 27 - 22 = 5.
    EXPECT_EQ(rects[1].left() - rects[0].right(), 5) << "4 px apart";
    EXPECT_EQ(box->actionTooltipAt(rects[1].center()), tr_(QStringLiteral("workspace_edit_title")));
    // A corner pixel still belongs to its button, for the tooltip as for the click below.
    EXPECT_EQ(box->actionTooltipAt(rects[3].topLeft()), tr_(QStringLiteral("workspace_delete_title")));
    EXPECT_EQ(box->actionTooltipAt(QPoint(rect.right() - 4, rect.center().y())), QString());
    EXPECT_EQ(actions.actions[2].backgroundAlpha, 60) << "orange squares are stronger";
    EXPECT_EQ(actions.actions[3].backgroundAlpha, 40);
    // And a click where a button is drawn presses that button.
    QTest::mouseClick(grid()->viewport(), Qt::LeftButton, Qt::NoModifier, rects[3].bottomRight());
    test::processEventsFor(20ms);
    EXPECT_EQ(calls.last(), QStringLiteral("delete a own"));
  }

  // A click on a data cell enters; the check box and the action cell's free space do neither.
  calls.clear();
  clickCell("d member", "check");
  clickCell("d member", "action");
  EXPECT_TRUE(calls.isEmpty());
  // The same helper now does reach the callback, so the silence before was not a click that missed
  // the grid.
  clickCell("d member", "name");
  EXPECT_EQ(calls, QStringList({"connect d member"}));

  // A busy row shows its spinner instead of the buttons.
  test::FakeGate gate = backend.gate("/zenmor.WorkspaceService/SetDelete");
  Workspace target;
  for (const WorkspaceDetail& d : controller->workspaces())
    if (d.workspace.id == id(own)) target = d.workspace;
  // The task is kept while the gate holds its request, which makes the busy state last long enough
  // to be examined. The gate must be released before runTask() waits for the result, or the task
  // could not finish.
  auto blocking = controller->blockWorkspace(target);
  ASSERT_TRUE(gate.waitForHeld(1));
  EXPECT_EQ(box->actionsOf(id(own)), QStringList({"(busy)"}));
  EXPECT_TRUE(box->table()->props().isBusy);
  gate.release();
  EXPECT_TRUE(test::runTask(std::move(blocking)));
  // The changed row reaches the grid with the controller's repaint.
  EXPECT_TRUE(test::waitUntil([&] { return cell("a own", "status") == "deleted"; }));
}

TEST_F(WorkspacesTableBoxTest, WithoutTheEnterCallbackAPlainMemberHasNoButtonAndAClickDoesNothing) {
  const std::string member = backend.state().addWorkspace({.name = "member", .memberIds = {boris, anna}});
  show(WorkspaceTableMode::user, false);
  // The list is empty and not "(nothing)": the cell is drawn, just without buttons.
  EXPECT_TRUE(box->actionsOf(id(member)).isEmpty());
  clickCell("member", "name");
  EXPECT_TRUE(calls.isEmpty());
}

TEST_F(WorkspacesTableBoxTest, TheAdministratorsRowsOfferBillingByTheActiveFlagAndARowClickEdits) {
  const std::string plan = backend.state().area<test::FakeBilling>().addPlan("Pro", "990.00", 5);
  const std::string active = backend.state().addWorkspace({.name = "active", .memberIds = {boris}});
  // The two flags act separately: isActive = false turns the billing button into "activate", and
  // isDelete = true turns "block" into "unblock".
  const std::string inactive = backend.state().addWorkspace({.name = "inactive",
                                                             .memberIds = {boris},
                                                             .isActive = false,
                                                             .isDelete = true,
                                                             .createdAtSeconds = 1741338300});
  // An expiry in the last hour of 9999 still falls in the year that means unlimited, so the cell
  // shows that text in place of a date.
  backend.state().area<test::FakeBilling>().subscribe(active, plan,
                                                      253402300800LL - 3600);  // 9999-12-31 23:00Z
  backend.state().area<test::FakeBilling>().book(active, "12.50");
  show(WorkspaceTableMode::admin);

  EXPECT_EQ(box->actionsOf(id(active)), QStringList({"workspace_edit_title", "workspace_billing_block_title",
                                                     "workspace_block_title", "workspace_delete_title"}));
  EXPECT_EQ(box->actionsOf(id(inactive)),
            QStringList({"workspace_edit_title", "workspace_billing_activate_title",
                         "workspace_unblock_title", "workspace_delete_title"}));
  EXPECT_EQ(cell("active", "tariff"), "Pro");
  EXPECT_EQ(cell("active", "plan_price"), "990.00");
  EXPECT_EQ(cell("active", "max_members"), "5");
  EXPECT_EQ(cell("active", "balance"), "12.50");
  EXPECT_EQ(cell("active", "tariff_expires"), tr_(QStringLiteral("workspace_tariff_unlimited")));
  EXPECT_EQ(cell("inactive", "status"), "adm_block,deleted");
  EXPECT_EQ(cell("inactive", "created_at"), "2025-03-07 09:05");  // TZ=UTC
  EXPECT_EQ(cell("inactive", "max_members"), "-");

  // The connect callback is set here too, yet a click on an administrator's row edits. The second
  // click lands beside the buttons and adds nothing, hence the single entry.
  clickCell("inactive", "description");
  clickCell("inactive", "action");
  EXPECT_EQ(calls, QStringList({"edit inactive"}));
}

TEST_F(WorkspacesTableBoxTest, WithoutBillingCallbacksTheAdministratorsRowsHaveNoBillingButtons) {
  const std::string active = backend.state().addWorkspace({.name = "active", .memberIds = {boris}});
  show(WorkspaceTableMode::admin, true, false);
  EXPECT_EQ(box->actionsOf(id(active)),
            QStringList({"workspace_edit_title", "workspace_block_title", "workspace_delete_title"}));
}

TEST_F(WorkspacesTableBoxTest, ASearchSendsTheFirstPageWithTheTrimmedText320MsAfterTheLastKey) {
  for (int i = 1; i <= 25; ++i)
    backend.state().addWorkspace(
        {.name = QString::asprintf("ws-%02d", i).toStdString(), .memberIds = {anna}});
  show(WorkspaceTableMode::user);
  // The loading done by show() has already been counted, so only later requests are measured
  // against this.
  const int before = backend.callCount(rpc::kWorkspaceListPaginated);
  // The quiet time as a timer keeps it: a coarse timer may fire up to 5 % early.
  constexpr qint64 quiet = PagedTableBox::kSearchDebounceMs * 95 / 100;

  // Two bursts of keys 150 ms apart. The clocks start before the keys, so they never read less than
  // the time since the last one; when a stalled machine made the pause itself outlast the quiet time,
  // a search after the first burst is right and only the last one is judged.
  QLineEdit* search = box->searchField();
  search->setFocus();
  QElapsedTimer sinceFirstBurst;
  sinceFirstBurst.start();
  QTest::keyClicks(search, QStringLiteral("  ws-1"));
  test::processEventsFor(150ms);
  // The count is read before the clock. If the clock is still below the quiet time afterwards, the
  // count was certainly taken within it.
  const int afterPause = backend.callCount(rpc::kWorkspaceListPaginated);
  if (sinceFirstBurst.elapsed() < quiet) {
    EXPECT_EQ(afterPause, before) << "sent within the quiet time";
  }
  QElapsedTimer sinceLastBurst;
  sinceLastBurst.start();
  // The spaces restart the wait without changing the trimmed text, so the request must still carry
  // "ws-1".
  QTest::keyClicks(search, QStringLiteral("  "));
  // -1 means no request seen yet, as elapsed() is 0 or more. The time is noted when a poll sees
  // the request, so it can read late but not early, and the lower bound below holds.
  qint64 sentAfter = -1;
  ASSERT_TRUE(test::waitUntil([&] {
    if (backend.callCount(rpc::kWorkspaceListPaginated) > afterPause) sentAfter = sinceLastBurst.elapsed();
    return sentAfter >= 0;
  }));
  EXPECT_GE(sentAfter, quiet) << "sent before the quiet time after the last key";
  const auto request =
      backend.lastCall(rpc::kWorkspaceListPaginated)->requestAs<zenmor::ListWorkspacesRequest>();
  EXPECT_EQ(request.page(), 1);
  EXPECT_EQ(request.search(), "ws-1");
  // The two-digit names make "ws-1" match ws-10 to ws-19, ten rows, and not ws-01.
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() == 10; }));
  EXPECT_TRUE(test::waitUntil([&] { return box->counterText() == "10 / 10"; }))
      << box->counterText().toStdString();
  // The last burst caused exactly one request, not one for each key.
  EXPECT_EQ(backend.callCount(rpc::kWorkspaceListPaginated), afterPause + 1);
}

TEST_F(WorkspacesTableBoxTest, ACreatedWorkspaceMakesTheTableFetchTheFirstPageAgain) {
  backend.state().addWorkspace({.name = "first", .memberIds = {anna}});
  show(WorkspaceTableMode::user);
  const int before = backend.callCount(rpc::kWorkspaceListPaginated);

  EXPECT_TRUE(test::runTask(controller->createWorkspace(QStringLiteral("second"), QString())));
  box->rebuild();  // the screen's part repaints with the controller's toolbar and dialogs

  ASSERT_TRUE(backend.waitForCalls(rpc::kWorkspaceListPaginated, before + 1));
  EXPECT_EQ(backend.lastCall(rpc::kWorkspaceListPaginated)->requestAs<zenmor::ListWorkspacesRequest>().page(),
            1);
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() == 2; }));
  // The controller's wish for a new fetch has been used up by the time both rows are loaded.
  EXPECT_FALSE(controller->refetchRequested());
}

}  // namespace
