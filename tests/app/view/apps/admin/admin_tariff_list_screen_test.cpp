// The tariff plans screen on its route against the fake service, as an administrator uses it: the
// list and its search, the edit dialog's checks, a batch answered with an error text, and a refresh
// after a page that failed.

#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <iostream>

#include "api/pb/billing.pb.h"
#include "fake_backend/fake_billing.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/ui_message_log.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/form_action_buttons.h"
#include "helpers/widgets/kit/form_modal_template.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/outside_field_text.h"
#include "support/rpc_paths.h"
#include "support/run_task.h"
#include "support/sign_in_pages_test.h"
#include "support/table_clicks.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"
#include "view/apps/admin/admin_tariff_list_screen.h"
#include "view/apps/admin/tariffs_table_box.h"

using namespace std::chrono_literals;

namespace {

// Drives the tariff plans screen through real widget events and checks both sides: what the
// widgets show and which requests the fake backend received. The fixture signs in once per test
// and collects snackbar headlines. A test then seeds plans or queues replies, and only after that
// calls openScreen, because opening the screen already loads the first page. Calls stay recorded
// until clearCalls, so a test clears them before the step whose requests it counts. Most steps end
// in a wait on a condition, since replies and dialog closing arrive through the event loop.
class AdminTariffListScreenTest : public test::SignInPagesTest {
 protected:
  void SetUp() override {
    test::SignInPagesTest::SetUp();
    // The sink keeps a pointer to this fixture, so TearDown has to remove it before the fixture
    // goes away. It is set before the sign-in, so a snackbar shown there is recorded too.
    UiMessageLog::setSinkForTesting([this](const QString& method, const QString& headline, const QString&) {
      if (method == QStringLiteral("snackbar")) snackbars.append(headline);
    });
    // These credentials must match the account made by the adminId initializer, which has already
    // run when SetUp starts.
    test::runTask(
        AuthService::instance().loginUser({{QStringLiteral("email"), QStringLiteral("olga@example.com")},
                                           {QStringLiteral("password"), QStringLiteral("Secret-1")}}));
  }
  void TearDown() override {
    // The sink goes first: rejecting the dialogs below may still produce messages, and they should
    // not reach this fixture's list.
    UiMessageLog::setSinkForTesting({});
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QDialog*>(widget)) dialog->reject();
    // Gives deletions and other work queued by the rejected dialogs time to run before the base
    // class tears down what they may use.
    test::processEventsFor(50ms);
    test::SignInPagesTest::TearDown();
  }

  // Plans "План 01" … in the service's order (by name), after the fake's basic plan.
  void seedPlans(int count) {
    // The zero keeps text order equal to number order up to 99. Even plans get a 30-day period and
    // the others leave it unset; every third plan is inactive. With count 3 that gives 01 active
    // without a period, 02 active with 30 days, and 03 inactive without a period.
    for (int i = 1; i <= count; ++i) {
      zenmor::BillingPlan plan;
      plan.set_name((i < 10 ? "План 0" : "План ") + std::to_string(i));
      plan.set_description("Описание " + std::to_string(i));
      plan.set_price("100.00");
      if (i % 2 == 0) plan.set_period_days(30);
      plan.set_is_active(i % 3 != 0);
      backend.state().area<test::FakeBilling>().addPlan(plan);
    }
  }
  // Sets screen and box, which the cell, click and grid helpers dereference, so it must run before
  // any of them.
  void openScreen() {
    open(QStringLiteral("/app/admin/tariffs"));
    screen = qobject_cast<AdminTariffListScreen*>(navigator().currentPage());
    ASSERT_NE(screen, nullptr) << navigator().currentRoute().toStdString();
    box = screen->table();
    ASSERT_TRUE(test::waitUntil([this] { return backend.callCount(rpc::kBillingListPlans) > 0; }));
    // The wait above ends when the request has been counted; this pause lets the reply travel back
    // and fill the table.
    test::processEventsFor(150ms);
  }
  QTableView* grid() const { return box->table()->gridView(); }
  // Reads the row's value as the table would word it, not the painted cell. Rows count from 0 and
  // must already be loaded.
  QString cell(int row, const QString& field) const {
    return genericTableValueText(box->table()->gridRows().at(size_t(row)).value(field));
  }
  void clickCell(int row, const QString& field) { test::clickTableCell(box->table(), row, field); }
  void check(int row) { test::clickTableCell(box->table(), row, QStringLiteral("check")); }
  // A dialog may be a window of its own or a child of the main window, so both places are
  // searched. Hidden ones are skipped, so a dialog that has closed but is not yet deleted counts
  // as gone. Null means none is shown, which lets the call serve directly as a waitUntil
  // condition.
  QDialog* shownDialog(const QString& name) const {
    for (QWidget* widget : QApplication::topLevelWidgets())
      if (widget->objectName() == name && widget->isVisible()) return qobject_cast<QDialog*>(widget);
    for (QWidget* widget : window.findChildren<QDialog*>(name))
      if (widget->isVisible()) return qobject_cast<QDialog*>(widget);
    return nullptr;
  }
  template <typename T>
  static T* in(QWidget* parent, const QString& name) {
    // A null parent yields null, so a dialog that was not found can be passed straight in.
    return parent ? parent->findChild<T*>(name) : nullptr;
  }
  // Replaces the whole content of the field. Real key presses are used where possible so that the
  // field's own input filter takes part, as when it drops a minus sign.
  static void typeInto(org_form::FormTextField* field, const QString& text) {
    QWidget* input = field->input();
    if (auto* line = qobject_cast<QLineEdit*>(input)) {
      line->selectAll();
      QTest::keyClick(line, Qt::Key_Backspace);
      // The test's key table knows ASCII only: other text goes in as an input method would put it.
      bool ascii = true;
      // One character outside ASCII sends the whole text through insert: "990 руб." goes in at
      // once, while "990.00" is typed key by key.
      for (const QChar c : text) ascii = ascii && c.unicode() < 128;
      if (ascii) {
        QTest::keyClicks(line, text);
      } else {
        line->insert(text);
      }
    } else if (auto* area = qobject_cast<QPlainTextEdit*>(input)) {
      area->selectAll();
      QTest::keyClick(area, Qt::Key_Backspace);
      QTest::keyClicks(area, text);
    }
  }
  QString lastSnackbar() const { return snackbars.isEmpty() ? QString() : snackbars.back(); }

  // A member initializer, so the account exists before SetUp signs in with it. The acl value is 1
  // shifted by 2, that is 4.
  std::string adminId = backend.state().addAccount(
      {.email = "olga@example.com", .password = "Secret-1", .name = "Ольга", .acl = int64_t{1} << 2});
  // Both pointers are borrowed from the navigator's current page and stay null until openScreen
  // has run.
  AdminTariffListScreen* screen = nullptr;
  TariffsTableBox* box = nullptr;
  QStringList snackbars;
};

TEST_F(AdminTariffListScreenTest, ListsThePlansAndSendsABlankSearchAsTypedOnce) {
  seedPlans(3);
  openScreen();
  // Three seeded plans and the basic one. As the basic plan takes row 0, seeded plan N stands at
  // row N in the checks below.
  ASSERT_EQ(box->table()->loadedRowCount(), 4);
  // The fake's basic plan comes first by name.
  EXPECT_EQ(cell(1, QStringLiteral("name")), QStringLiteral("План 01"));
  // Plan 01 has no period, so the cell shows a dash; plan 02 is even and shows its 30 days.
  EXPECT_EQ(cell(1, QStringLiteral("period")), QStringLiteral("-"));
  EXPECT_EQ(cell(2, QStringLiteral("period")), QStringLiteral("30"));
  EXPECT_EQ(cell(2, QStringLiteral("max_members")), QStringLiteral("-"));
  // 3 is divisible by 3, so seedPlans made this plan inactive.
  EXPECT_EQ(cell(3, QStringLiteral("status")), QStringLiteral("inactive"));
  EXPECT_EQ(cell(1, QStringLiteral("status")), QStringLiteral("active"));
  EXPECT_EQ(box->counterText(), QStringLiteral("4 / 4"));
  EXPECT_EQ(box->table()->props().tableId, QStringLiteral("tariff_list_table_v1"));

  backend.clearCalls();
  QLineEdit* search = box->searchField();
  // Started before the keys, so the window cannot outlast the search delay it stands for. If a
  // slow run has already used up the 320 ms, the check for no call yet is skipped, as a request
  // would then be legitimate.
  test::DelayWindow pending(320ms);
  QTest::keyClicks(search, QStringLiteral("  "));
  test::processEventsFor(200ms);
  if (pending.open()) {
    EXPECT_EQ(backend.callCount(rpc::kBillingListPlans), 0);  // 320 ms after the last key
  }
  ASSERT_TRUE(backend.waitForCalls(rpc::kBillingListPlans, 1));
  // Longer than the 320 ms delay, so a second request started by the same typing would have shown
  // up in the count.
  test::processEventsFor(400ms);
  ASSERT_EQ(backend.callCount(rpc::kBillingListPlans), 1);
  // The two spaces arrive untrimmed.
  EXPECT_EQ(backend.lastCall(rpc::kBillingListPlans)->requestAs<zenmor::ListPlansRequest>().search(), "  ");
}

TEST_F(AdminTariffListScreenTest, TheEditDialogRefusesOversizedNumbersAndKeepsItsValues) {
  openScreen();
  auto* fab = screen->findChild<QToolButton*>(QStringLiteral("tariffCreateButton"));
  ASSERT_NE(fab, nullptr);
  QTest::mouseClick(fab, Qt::LeftButton);
  QDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog(QStringLiteral("tariffEditDialog"))); }));
  // Refused saves keep the dialog; one closed by mistake deletes itself with its fields, so after each
  // wait they are read only while this guard holds.
  const QPointer<QDialog> shown(dialog);
  auto* frame = dialog->findChild<FormModalTemplate*>();
  ASSERT_NE(frame, nullptr);
  test::processEventsFor(50ms);
  EXPECT_EQ(frame->card()->width(), 480);

  auto* name = in<org_form::FormTextField>(dialog, QStringLiteral("tariffName"));
  auto* price = in<org_form::FormTextField>(dialog, QStringLiteral("tariffPrice"));
  auto* period = in<org_form::FormTextField>(dialog, QStringLiteral("tariffPeriod"));
  auto* members = in<org_form::FormTextField>(dialog, QStringLiteral("tariffMaxMembers"));
  auto* save = in<FormPrimaryButton>(dialog, QStringLiteral("saveButton"));
  // The blanks around the name test two things: a refused save leaves them in the field, and the
  // request finally sent carries the name without them.
  typeInto(name, QStringLiteral(" Про "));
  typeInto(price, QStringLiteral("990.00"));
  // Twenty nines are more than a 64-bit integer holds, signed or unsigned, so the text cannot
  // become a number at all.
  typeInto(period, QStringLiteral("-99999999999999999999"));  // the minus cannot be typed
  EXPECT_EQ(period->text(), QStringLiteral("99999999999999999999"));
  test::click(save);
  test::processEventsFor(50ms);
  // Only the end is compared, because the headline may start with a level mark such as [WARN].
  EXPECT_TRUE(lastSnackbar().endsWith(tr_(QStringLiteral("admin_tariff_period_invalid"))))
      << lastSnackbar().toStdString();
  ASSERT_TRUE(shown);
  // The period is made valid first, so that the member limit is the only value left to refuse.
  typeInto(period, QStringLiteral("30"));
  typeInto(members, QStringLiteral("99999999999999999999"));
  test::click(save);
  test::processEventsFor(50ms);
  EXPECT_TRUE(lastSnackbar().endsWith(tr_(QStringLiteral("admin_tariff_max_members_invalid"))))
      << lastSnackbar().toStdString();
  // Both refusals came from the dialog itself: nothing was sent to the service.
  EXPECT_EQ(backend.callCount(rpc::kBillingCreatePlan), 0);
  ASSERT_TRUE(shown);
  EXPECT_EQ(name->text(), QStringLiteral(" Про "));
  EXPECT_TRUE(dialog->isVisible());

  // A refused save keeps the dialog with its values, and Save works again.
  typeInto(members, QStringLiteral("0"));
  // The queued error answers the next CreatePlan only; the save after it gets the fake's ordinary
  // handling.
  backend.queueReply(rpc::kBillingCreatePlan,
                     test::FakeReply::serviceError(
                         {.code = 40099, .http = 400, .grpc = grpc::StatusCode::FAILED_PRECONDITION}));
  test::click(save);
  ASSERT_TRUE(backend.waitForCalls(rpc::kBillingCreatePlan, 1));
  // The button takes a press again once the refusal has come back.
  ASSERT_TRUE(test::waitUntil([&] { return shown && save->isEnabled(); }));
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_EQ(price->text(), QStringLiteral("990.00"));

  // Resets the counts, so the last CreatePlan and the first ListPlans seen below belong to the
  // successful save.
  backend.clearCalls();
  test::click(save);
  // Once the dialog has closed, its field pointers may dangle, so the checks from here on read the
  // request and the table.
  ASSERT_TRUE(test::waitUntil([&] { return !shownDialog(QStringLiteral("tariffEditDialog")); }));
  const auto& sent = backend.lastCall(rpc::kBillingCreatePlan)->requestAs<zenmor::CreatePlanRequest>();
  EXPECT_EQ(sent.name(), "Про");
  EXPECT_EQ(sent.period_days(), 30);
  EXPECT_EQ(sent.max_members(), 0);
  // The table starts again from the first page and shows the new plan.
  ASSERT_TRUE(backend.waitForCalls(rpc::kBillingListPlans, 1));
  // The basic plan and the one just created; no other plans were seeded.
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() == 2; }));
  EXPECT_EQ(cell(1, QStringLiteral("name")), QStringLiteral("Про"));
}

// A plan's name longer than a one-line field keeps (32,767 characters) goes back whole from the edit
// dialog saved untouched (it was sent cut); the dialog opens within the bound, the name read-only with
// the note that it is too long to edit here.
TEST_F(AdminTariffListScreenTest, AnOverlongNameGoesBackWholeFromTheEditDialog) {
  const QString name = test::overlongName();
  zenmor::BillingPlan plan;
  plan.set_name(name.toStdString());
  plan.set_price("100.00");
  backend.state().area<test::FakeBilling>().addPlan(plan);
  openScreen();
  int row = -1;
  ASSERT_TRUE(test::waitUntil([&] {
    // The plan's place in the order is not assumed; it is found by the first 20 characters of its
    // name. The loop stops at the first match, and the wait repeats it while rows are still
    // loading.
    for (int i = 0; i < box->table()->loadedRowCount() && row < 0; ++i)
      if (name.startsWith(cell(i, QStringLiteral("name")).left(20))) row = i;
    return row >= 0;
  }));
  // CPU time of this thread, not clock time, so idle waiting for the dialog does not count against
  // the bound. Rendering does count, because the grab below forces a full paint before the second
  // reading.
  const qint64 started = test::threadCpuMs();
  clickCell(row, QStringLiteral("name"));
  QDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog(QStringLiteral("tariffEditDialog"))); }));
  (void)dialog->grab();
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  the edit dialog of a plan named with 40,000 characters: " << ms << " ms" << std::endl;
  EXPECT_LT(ms, test::kOutsideFieldBoundMs);
  auto* field = in<org_form::FormTextField>(dialog, QStringLiteral("tariffName"));
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(test::showsTooLongToEdit(field->edit()));

  test::click(in<FormPrimaryButton>(dialog, QStringLiteral("saveButton")));
  const std::string update = "/zenmor.BillingService/UpdatePlan";
  ASSERT_TRUE(backend.waitForCalls(update, 1));
  const std::string sent = backend.lastCall(update)->requestAs<zenmor::UpdatePlanRequest>().name();
  // Compared inside EXPECT_TRUE so that a failure prints the length sent and not two names of
  // 40,000 characters.
  EXPECT_TRUE(sent == name.toStdString()) << QString::fromStdString(sent).size() << " characters sent";
}

// A price that is no number is the service's bad input: the administrator reads its refusal and the
// dialog keeps what was typed.
// The service refuses a price that is no amount it stores: no number, below nothing, more places or more
// digits than its money columns hold (a plan once listed at "-5"). The refusal stands under the price
// field until the price is edited; a free plan is saved.
TEST_F(AdminTariffListScreenTest, APriceTheServiceRefusesStandsAtThePriceFieldAndAFreePlanIsSaved) {
  openScreen();
  QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("tariffCreateButton")), Qt::LeftButton);
  QDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog(QStringLiteral("tariffEditDialog"))); }));
  const QPointer<QDialog> shown(dialog);
  auto* price = in<org_form::FormTextField>(dialog, QStringLiteral("tariffPrice"));
  auto* save = in<FormPrimaryButton>(dialog, QStringLiteral("saveButton"));
  typeInto(in<org_form::FormTextField>(dialog, QStringLiteral("tariffName")), QStringLiteral("Про"));
  // Calls are never cleared in this test, so the expected count runs on through both loops: 1 to 8
  // for the refused prices, then 9 and 10 for the saved ones.
  int sent = 0;
  // Unlike the period, each of these reaches the service. The last has 17 digits before the point,
  // one more than the largest price accepted below.
  for (const QString& typed :
       {QStringLiteral("дорого"), QStringLiteral("1.2.3"), QStringLiteral("990 руб."), QStringLiteral("-5"),
        QStringLiteral("-0.01"), QStringLiteral("0.001"), QStringLiteral("99999999999999999999999"),
        QStringLiteral("10000000000000000")}) {
    SCOPED_TRACE(typed.toStdString());
    ASSERT_TRUE(shown);
    typeInto(price, typed);
    // From the second round on this proves that typing removed the error left by the previous
    // refusal.
    EXPECT_FALSE(price->errorText().has_value()) << "an edit clears the refusal";
    test::click(save);
    ASSERT_TRUE(backend.waitForCalls(rpc::kBillingCreatePlan, ++sent));
    // The button is enabled again once the reply has been handled, so the message and the field's
    // error can be read after this.
    ASSERT_TRUE(test::waitUntil([&] { return shown && save->isEnabled(); }));
    EXPECT_TRUE(snackbarText().contains(QStringLiteral("Invalid price"))) << snackbarText().toStdString();
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(price->text(), typed);
    EXPECT_EQ(price->errorText().value_or(QString()), QStringLiteral("Invalid price"));
    EXPECT_TRUE(price->errorLabel()->isVisible());
  }
  // Only the fake's basic plan is there.
  EXPECT_EQ(backend.state().area<test::FakeBilling>().planCount(), 1) << "nothing refused was kept";

  // The largest price the service stores, and a free plan.
  QPointer<QDialog> current(dialog);
  for (const QString& typed : {QStringLiteral("9999999999999999.99"), QStringLiteral("0")}) {
    SCOPED_TRACE(typed.toStdString());
    // The first round reuses the dialog left open by the refusals, which still holds its name. The
    // second finds it closed, opens a new one and has to type a name as well.
    if (!current || !current->isVisible()) {
      QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("tariffCreateButton")),
                        Qt::LeftButton);
      ASSERT_TRUE(
          test::waitUntil([&] { return (current = shownDialog(QStringLiteral("tariffEditDialog"))); }));
      typeInto(in<org_form::FormTextField>(current, QStringLiteral("tariffName")), QStringLiteral("Даром"));
    }
    typeInto(in<org_form::FormTextField>(current, QStringLiteral("tariffPrice")), typed);
    test::click(in<FormPrimaryButton>(current, QStringLiteral("saveButton")));
    ASSERT_TRUE(backend.waitForCalls(rpc::kBillingCreatePlan, ++sent));
    // Deleted and merely hidden both count as closed.
    ASSERT_TRUE(test::waitUntil([&] { return !current || !current->isVisible(); })) << "saved, it closes";
  }
  // The basic plan and the two saved here.
  EXPECT_EQ(backend.state().area<test::FakeBilling>().planCount(), 3);
}

TEST_F(AdminTariffListScreenTest, AClickOnANameEditsThePlanAndABatchWithAnErrorTextWarns) {
  seedPlans(3);
  openScreen();
  clickCell(2, QStringLiteral("name"));
  QDialog* dialog = nullptr;
  ASSERT_TRUE(test::waitUntil([&] { return (dialog = shownDialog(QStringLiteral("tariffEditDialog"))); }));
  EXPECT_EQ(in<org_form::FormTextField>(dialog, QStringLiteral("tariffName"))->text(),
            QStringLiteral("План 02"));
  EXPECT_EQ(in<org_form::FormTextField>(dialog, QStringLiteral("tariffPeriod"))->text(),
            QStringLiteral("30"));
  // The dialog has to be out of the way before the table can take the clicks on its check boxes.
  dialog->reject();
  test::processEventsFor(50ms);

  check(0);
  check(2);
  test::processEventsFor(50ms);
  EXPECT_EQ(screen->controller()->selectedCount(), 2);
  EXPECT_TRUE(screen->findChild<QToolButton*>(QStringLiteral("tariffBulkDelete"))->isEnabled());
  // The call itself succeeds, but the answer reports one plan deleted and one error for the two
  // selected. That must show as a warning and not as plain success.
  zenmor::BatchResponse answer;
  answer.set_count(1);
  answer.add_errors("plan in use");
  backend.queueReply("/zenmor.BillingService/DeletePlanBatch", answer);
  // Starts the count at zero, so the ListPlans call awaited below can only be the reload after the
  // batch.
  backend.clearCalls();
  QTest::mouseClick(screen->findChild<QToolButton*>(QStringLiteral("tariffBulkDelete")), Qt::LeftButton);
  QDialog* confirm = nullptr;
  ASSERT_TRUE(
      test::waitUntil([&] { return (confirm = shownDialog(QStringLiteral("deleteConfirmDialog"))); }));
  test::click(confirm->findChild<QWidget*>(QStringLiteral("confirmDeleteButton")));
  ASSERT_TRUE(backend.waitForCalls("/zenmor.BillingService/DeletePlanBatch", 1));
  ASSERT_TRUE(test::waitUntil([&] { return backend.callCount(rpc::kBillingListPlans) >= 1; }));
  test::processEventsFor(100ms);
  EXPECT_TRUE(lastSnackbar().startsWith(QStringLiteral("[WARN]"))) << lastSnackbar().toStdString();
  EXPECT_TRUE(lastSnackbar().endsWith(QStringLiteral(", errors: 1"))) << lastSnackbar().toStdString();
  // The selection is emptied even though the answer carried an error.
  EXPECT_EQ(screen->controller()->selectedCount(), 0);
  // Both checked rows were sent, whatever count the answer gave.
  EXPECT_EQ(backend.lastCall("/zenmor.BillingService/DeletePlanBatch")
                ->requestAs<zenmor::UUIDArrayRequest>()
                .ids_size(),
            2);
}

TEST_F(AdminTariffListScreenTest, AfterAFailedPageTheRefreshMakesTheNextPagesReachableAgain) {
  seedPlans(45);
  // Queued before the screen opens, so it is the very first page that fails.
  backend.queueReply(
      rpc::kBillingListPlans,
      test::FakeReply::serviceError({.code = 50000, .http = 500, .grpc = grpc::StatusCode::INTERNAL}));
  openScreen();
  ASSERT_TRUE(test::waitUntil([&] { return !snackbars.isEmpty(); }));
  // The fallback matters: every string ends with an empty one, so an empty default would let the
  // check pass if the catalogue lacked the text.
  const QString failed =
      AppMessageCatalog::instance().textByErrorKey(QStringLiteral("root.tariff_list.failed")).value_or("?");
  EXPECT_TRUE(lastSnackbar().endsWith(failed)) << lastSnackbar().toStdString();
  EXPECT_EQ(box->table()->loadedRowCount(), 0);

  auto* refresh = screen->findChild<QToolButton*>(QStringLiteral("tariffRefreshButton"));
  ASSERT_TRUE(refresh->isEnabled());
  // Drops the failed request from the record, so the page numbers gathered below start with the
  // refresh.
  backend.clearCalls();
  QTest::mouseClick(refresh, Qt::LeftButton);
  ASSERT_TRUE(test::waitUntil([&] { return box->table()->loadedRowCount() >= 20; }))
      << backend.callCount(rpc::kBillingListPlans) << " " << box->table()->loadedRowCount();
  EXPECT_TRUE(test::waitUntil([&] { return refresh->isEnabled(); }));
  // Scrolled to the end (again while the grid lays its rows out), the next page comes.
  ASSERT_TRUE(test::waitUntil([&] {
    // Set again on every poll, because the maximum grows as the grid lays out its rows and one
    // early jump could stop short of the real end.
    grid()->verticalScrollBar()->setValue(grid()->verticalScrollBar()->maximum());
    return box->table()->loadedRowCount() >= 40;
  }));
  QList<int> pages;
  for (const test::FakeCall& call : backend.calls(rpc::kBillingListPlans))
    pages << call.requestAs<zenmor::ListPlansRequest>().page();
  // The refresh starts again at page 1 and scrolling asks for page 2. Only the first two are
  // compared, as repeated scrolling to the end may already have requested the third page of the 46
  // plans.
  EXPECT_EQ(pages.mid(0, 2), (QList<int>{1, 2}));
}

}  // namespace
