// The workspace lists' dialogs: joining by invitation, the reason dialog and the balance top-up, the
// last one with the payer look-up of a real list controller against the fake back end.

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTest>
#include <QTextDocumentFragment>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "api/pb/orgs.pb.h"
#include "api/pb/ws_orgs.pb.h"
#include "controller/apps/workspace/workspace_list_controller.h"
#include "fake_backend/fake_backend.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/session/auth_service.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "helpers/widgets/workspaces/workspace_join_dialog.h"
#include "helpers/widgets/workspaces/workspace_unblock_dialog.h"
#include "helpers/widgets/workspaces/yookassa_top_up_dialog.h"
#include "support/dialog_host.h"
#include "support/session_harness.h"
#include "support/task_gate.h"

namespace {

using namespace std::chrono_literals;

// Drives the dialogs that have one text field, a submit button and a cancel button. The helpers
// take the dialog's object name, so the joining dialog and the reason dialog share the same tests'
// vocabulary. A test starts the dialog's task, acts on the widgets while that task is pending, and
// ends by running the task to completion.
class SingleFieldDialogTest : public test::DialogHostTest {
 protected:
  QLineEdit* field(const char* d) { return in<QLineEdit>(d, "singleField"); }
  FormPrimaryButton* submit(const char* d) { return in<FormPrimaryButton>(d, "singleFieldSubmit"); }
  FormOutlinedButton* cancel(const char* d) { return in<FormOutlinedButton>(d, "singleFieldCancel"); }
  // findChildren searches the whole tree below the dialog, so nested texts such as button labels
  // are collected too, whether visible or not.
  QStringList texts(const char* d) {
    QStringList all;
    for (MyText* text : dialog(d)->findChildren<MyText*>()) all.append(text->text());
    return all;
  }
};

TEST_F(SingleFieldDialogTest, JoiningPassesTheTrimmedTextAndClosesOnlyOnSuccess) {
  std::vector<QString> sent;
  // The callback captures this by reference and reads it on each call, so changing it later
  // changes the result of the next submit in the same open dialog.
  bool answer = false;
  WorkspaceJoinDialog::Submit onSubmit = [&](QString text) -> QCoro::Task<bool> {
    sent.push_back(text);
    co_return answer;
  };
  // A QCoro task starts running at the call, so the dialog is already being shown here. The task
  // is kept, not awaited, because awaiting it now would block until the dialog closes.
  auto task = WorkspaceJoinDialog::open(&window, onSubmit);
  const char* d = "workspaceJoinDialog";
  EXPECT_EQ(field(d)->placeholderText(), tr_(QStringLiteral("workspace_join_invite_link")));
  // Focus may arrive only after some events have been handled, so a failed first look is followed
  // by polling.
  EXPECT_TRUE(field(d)->hasFocus() || test::waitUntil([&] { return field(d)->hasFocus(); }));

  // Spaces alone: nothing to send, and Enter does nothing.
  type(field(d), QStringLiteral("   "));
  EXPECT_FALSE(submit(d)->isEnabled());
  pressEnter(field(d));
  // Gives a wrongly started submit time to reach the callback; checking at once could miss it.
  wait(20ms);
  EXPECT_TRUE(sent.empty());

  // type replaces what the field held: the three spaces from before are not part of the text
  // expected further down.
  type(field(d), QStringLiteral("  https://zenmor.test/join/abc/  "));
  EXPECT_TRUE(submit(d)->isEnabled());
  pressEnter(field(d));
  ASSERT_TRUE(test::waitUntil([&] { return !sent.empty(); }));
  wait(20ms);
  // Comparing the whole vector checks the trimming and also that one Enter led to exactly one
  // call.
  EXPECT_EQ(sent, std::vector<QString>{QStringLiteral("https://zenmor.test/join/abc/")});
  EXPECT_TRUE(isOpen(d)) << "a refused join keeps the dialog with its text";
  // Trimming applies to the text handed over, while the field keeps its outer spaces as typed.
  EXPECT_EQ(field(d)->text(), QStringLiteral("  https://zenmor.test/join/abc/  "));
  EXPECT_TRUE(submit(d)->isEnabled());

  answer = true;
  test::click(submit(d));
  // Completion is itself the check here: the task can end only once the dialog has closed, which
  // the accepted submit must bring about.
  test::runTask(std::move(task));
  // One refused submit and one accepted one; the refusal did not block the retry.
  EXPECT_EQ(sent.size(), 2u);
}

TEST_F(SingleFieldDialogTest, NothingRunsTwiceWhileASubmitIsPending) {
  // The callback stops at this gate, which holds the dialog in its pending state for as long as
  // the test needs.
  test::TaskGate gate;
  int calls = 0;
  WorkspaceJoinDialog::Submit onSubmit = [&](QString) -> QCoro::Task<bool> {
    // Counted before the suspension, so a second entry would show even while the gate is closed.
    ++calls;
    co_await gate.wait();
    co_return true;
  };
  auto task = WorkspaceJoinDialog::open(&window, onSubmit);
  const char* d = "workspaceJoinDialog";
  type(field(d), QStringLiteral("code"));
  pressEnter(field(d));
  // There is no separate wait before this check: the callback must have been entered by the time
  // pressEnter returns.
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(submit(d)->isLoading());
  EXPECT_FALSE(cancel(d)->isEnabled());
  // Tries three ways out of the pending state: Enter in the field, the submit button and the
  // cancel button. None may start a second call or close the dialog.
  pressEnter(field(d));
  test::click(submit(d));
  test::click(cancel(d));
  wait(20ms);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(isOpen(d));
  // Lets the callback return true, which closes the dialog and lets the task finish.
  gate.open();
  test::runTask(std::move(task));
  EXPECT_EQ(calls, 1);
}

TEST_F(SingleFieldDialogTest, TheReasonDialogSendsTheTrimmedReasonAndLeavesClosingToTheCaller) {
  std::vector<QString> reasons;
  // Becomes null by itself if the dialog is deleted, unlike a raw pointer.
  QPointer<WorkspaceUnblockDialog> opened;
  // The callback's task carries no result, so the dialog gets no yes or no from it; this is why
  // closing is left to the caller.
  WorkspaceUnblockDialog::Submit onSubmit = [&](QString reason) -> QCoro::Task<> {
    reasons.push_back(reason);
    co_return;
  };
  opened = new WorkspaceUnblockDialog(&window, onSubmit);
  auto task = runModalDialog(opened);
  const char* d = "workspaceUnblockDialog";
  const QStringList shown = texts(d);
  EXPECT_TRUE(shown.contains(tr_(QStringLiteral("workspace_unblock_reason"))));
  EXPECT_TRUE(shown.contains(tr_(QStringLiteral("workspace_unblock_btn"))));
  EXPECT_EQ(field(d)->placeholderText(), tr_(QStringLiteral("workspace_unblock_reason")));
  type(field(d), QStringLiteral("  paid  "));
  pressEnter(field(d));
  ASSERT_TRUE(test::waitUntil([&] { return !reasons.empty(); }));
  wait(20ms);
  EXPECT_EQ(reasons, std::vector<QString>{QStringLiteral("paid")});
  EXPECT_TRUE(isOpen(d));
  // The loading state ends with the callback although the dialog stays open, so the reason could
  // be sent again.
  EXPECT_FALSE(submit(d)->isLoading());
  // Plays the caller's part; without it the task below would keep waiting for the dialog.
  opened->accept();
  test::runTask(std::move(task));

  // The billing dialogs of the administration bring their own texts.
  auto* own = new WorkspaceUnblockDialog(&window, onSubmit,
                                         {.title = QStringLiteral("Снять блокировку по оплате"),
                                          .submitLabel = QStringLiteral("Снять"),
                                          .reasonLabel = QStringLiteral("Основание")});
  // This dialog is found under the same object name as the first, which has been closed and its
  // task finished before this point.
  auto second = runModalDialog(own);
  // QStringList compares whole entries, so the longer title that starts with the same word cannot
  // satisfy this check; the button label must.
  EXPECT_TRUE(texts(d).contains(QStringLiteral("Снять")));
  EXPECT_EQ(field(d)->placeholderText(), QStringLiteral("Основание"));
  test::click(cancel(d));
  test::runTask(std::move(second));
}

// The top-up dialog with the payer look-up of the user's list controller.
class TopUpDialogTest : public test::DialogHostTest {
 protected:
  // The order matters: the account must exist before the login, and the controller is created in
  // the logged-in session. The language is set last, before a test opens its dialog.
  void SetUp() override {
    test::DialogHostTest::SetUp();
    backend.state().addAccount({.email = "anna@example.ru", .password = "secret-pass", .acl = 1 << 3});
    // An empty optional means the login reported no error. A fatal failure in SetUp makes
    // GoogleTest skip the test body, so no test runs without a session.
    ASSERT_EQ(test::runTask(AuthService::instance().loginUser(
                  {{QStringLiteral("email"), QStringLiteral("anna@example.ru")},
                   {QStringLiteral("password"), QStringLiteral("secret-pass")}})),
              std::nullopt);
    controller = std::make_unique<WorkspaceListController>();
    controller->onInit();
    // The texts of the Russian interface, as the dialog's own rules give them.
    test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("ru"))));
  }

  // Not a coroutine itself: it builds the two callbacks and returns the dialog's task. The
  // caller's inputs and answer are used through pointers, so they must outlive that task.
  QCoro::Task<> open(std::vector<YooKassaTopUpInput>* inputs, bool* answer) {
    YooKassaTopUpSubmit onSubmit = [inputs, answer](YooKassaTopUpInput input) -> QCoro::Task<bool> {
      inputs->push_back(input);
      co_return *answer;
    };
    // A guarded pointer, because the look-up can be asked for later than this call; once the
    // controller is gone it yields no name instead of touching a dead object.
    QPointer<WorkspaceListController> list(controller.get());
    YooKassaOrgNameLookup lookup = [list](QString inn) -> QCoro::Task<std::optional<QString>> {
      if (!list) co_return std::nullopt;
      auto finding = list->lookupOrgShortNameByInn(inn);
      co_return co_await std::move(finding);
    };
    return showYooKassaTopUpPaymentDialog(&window, onSubmit, lookup);
  }

  static constexpr const char* d = "yooKassaTopUpDialog";
  QLineEdit* amount() { return in<QLineEdit>(d, "topUpAmountField"); }
  QLineEdit* inn() { return in<QLineEdit>(d, "topUpInnField"); }
  QLineEdit* payerName() { return in<QLineEdit>(d, "topUpPayerNameField"); }
  // Returns an empty string when the line is missing or hidden, so a comparison with an error text
  // also proves that the user can see it.
  QString error(const char* name) {
    MyText* line = in<MyText>(d, name);
    return line && line->isVisible() ? line->displayText() : QString();
  }
  FormPrimaryButton* submit() { return in<FormPrimaryButton>(d, "dialogSaveButton"); }
  void chooseLegalEntity() { test::click(in<QRadioButton>(d, "payerLegalEntity")); }

  // The member order is needed: the harness is built on the backend, so the backend comes first.
  // Destruction runs in reverse, so the controller goes before the harness and the backend it
  // works with.
  test::FakeBackend backend;
  test::SessionHarness harness{backend};
  std::unique_ptr<WorkspaceListController> controller;
  // Full gRPC method paths, used as keys both for setting replies and for counting calls.
  const std::string orgGet = "/zenmor.OrgsService/Get";
  const std::string wsOrgGet = "/zenmor.WsOrgsService/Get";
};

TEST_F(TopUpDialogTest, APrivatePersonPaysTheAmountAsTyped) {
  std::vector<YooKassaTopUpInput> inputs;
  bool answer = true;
  auto task = open(&inputs, &answer);
  ASSERT_TRUE(test::waitUntil([&] { return amount()->hasFocus(); }));
  EXPECT_EQ(amount()->text(), QString()) << "the starting 0 makes way at once";

  // Refused amounts, each with its text and nothing sent.
  const struct {
    const char* typed;
    const char* error;
  } refused[] = {{"", "Укажите сумму пополнения"},
                 {"0", "Сумма должна быть больше 0"},
                 {"0.00", "Сумма должна быть больше 0"},
                 {".", "Сумма должна быть больше 0"},
                 {"1.2.3", "Сумма должна быть больше 0"}};
  // An empty field has its own message; zero, a lone point and a number with two points share the
  // other one.
  for (const auto& c : refused) {
    SCOPED_TRACE(c.typed);
    type(amount(), QString::fromUtf8(c.typed));
    pressEnter(amount());
    wait(10ms);
    EXPECT_EQ(error("topUpAmountError"), QString::fromUtf8(c.error));
  }
  EXPECT_TRUE(inputs.empty());

  // Letters and commas never stay; a paste keeps what it may.
  type(amount(), QStringLiteral("1,a"));
  EXPECT_EQ(amount()->text(), QStringLiteral("1"));
  // Without clearing, the paste would be inserted next to the 1 that is still in the field.
  amount()->clear();
  // The letters are dropped and the rest joins up: 4, 5, point, 0 gives 45.0.
  QApplication::clipboard()->setText(QStringLiteral("4a5.0b"));
  amount()->paste();
  EXPECT_EQ(amount()->text(), QStringLiteral("45.0"));

  // A legal entity's fields filled and left: a private person sends neither.
  chooseLegalEntity();
  payerName()->setText(QStringLiteral("ООО Ромашка"));
  test::click(in<QRadioButton>(d, "payerIndividual"));
  type(amount(), QStringLiteral("100"));
  pressEnter(amount());
  test::runTask(std::move(task));
  ASSERT_EQ(inputs.size(), 1u);
  EXPECT_EQ(inputs[0].amount, QStringLiteral("100"));
  EXPECT_EQ(inputs[0].payerType, YooKassaPayerType::individual);
  // An absent value is expected, not an empty string, although the name field was filled a moment
  // ago.
  EXPECT_EQ(inputs[0].payerName, std::nullopt);
  EXPECT_EQ(inputs[0].payerInn, std::nullopt);
}

// In the English interface no text of the dialog is Russian: labels, choices, hints, the consent with
// its links and the errors of a refused submit.
TEST_F(TopUpDialogTest, TheEnglishInterfaceShowsEveryTextInEnglish) {
  // Replaces the Russian set in SetUp, and does so before the dialog is built.
  test::runTask(ThemeCustomizer::changeLanguage(Language::english()));
  std::vector<YooKassaTopUpInput> inputs;
  bool answer = false;
  auto task = open(&inputs, &answer);
  chooseLegalEntity();
  // Leaves 77 in the field, too short for an INN. With the amount and the name empty, a single
  // Enter then raises all three errors at once.
  keys(inn(), QStringLiteral("77a"));
  pressEnter(amount());
  wait(10ms);
  EXPECT_EQ(error("topUpAmountError"), QStringLiteral("Enter the top-up amount"));
  EXPECT_EQ(error("topUpInnError"), QStringLiteral("The INN must contain 10 or 12 digits"));
  EXPECT_EQ(error("topUpPayerNameError"),
            QStringLiteral("Enter the name of the legal entity or sole trader"));

  QStringList shown;
  QWidget* dialog = in<QWidget>(d, "topUpAmountField")->window();
  for (auto* text : dialog->findChildren<MyText*>())
    if (text->isVisible()) shown << text->displayText();
  // Label texts may be HTML, so they are reduced to the words the user reads; tags and link
  // targets stay out of the comparison.
  for (auto* label : dialog->findChildren<QLabel*>())
    if (label->isVisible()) shown << QTextDocumentFragment::fromHtml(label->text()).toPlainText();
  for (auto* button : dialog->findChildren<QAbstractButton*>())
    if (button->isVisible()) shown << button->text();
  // Placeholders are gathered, not contents, since the contents come from the test.
  for (auto* edit : dialog->findChildren<QLineEdit*>())
    if (edit->isVisible()) shown << edit->placeholderText();
  // These two guard the search below: with nothing gathered, the check for Russian text would pass
  // for no reason.
  EXPECT_TRUE(shown.contains(QStringLiteral("Payer")));
  EXPECT_TRUE(shown.contains(QStringLiteral("Legal entity / sole trader")));
  // The Unicode block Cyrillic, U+0400 to U+04FF; one such letter is enough to report a text.
  static const QRegularExpression cyrillic(QStringLiteral("[\\x{0400}-\\x{04FF}]"));
  QStringList russian;
  for (const QString& text : shown)
    if (text.contains(cyrillic)) russian << text;
  EXPECT_TRUE(russian.isEmpty()) << russian.join(u'\n').toStdString();
  test::click(in<FormOutlinedButton>(d, "dialogCancelButton"));
  test::runTask(std::move(task));
}

TEST_F(TopUpDialogTest, TheINNIsLookedUpOnce350MsAfterItsTenthDigitInTheRegistryThenTheWorkspace) {
  std::vector<YooKassaTopUpInput> inputs;
  bool answer = false;
  auto task = open(&inputs, &answer);
  chooseLegalEntity();
  // A queued reply serves one call, while the handler set next answers until it is cleared. The
  // first service knows nothing, so the look-up has to go on to the second.
  backend.queueReply(orgGet, test::FakeReply::status(grpc::StatusCode::NOT_FOUND));
  backend.setHandler(wsOrgGet, [](const test::FakeCall&) {
    zenmor::WsOrgResponse response;
    // The spaces and the differing full name are deliberate: the field must end up with the short
    // name, trimmed.
    response.mutable_org()->set_short_name(" Ромашка ");
    response.mutable_org()->set_full_name("ООО Ромашка");
    return test::FakeReply::message(response);
  });

  // Letters never reach the INN, and it stops at 12 digits.
  inn()->setFocus();
  keys(inn(), QStringLiteral("77a07083893"));
  EXPECT_EQ(inn()->text(), QStringLiteral("7707083893"));
  // Well inside the 350 ms delay, so no call may have gone out yet.
  wait(150ms);
  EXPECT_EQ(backend.callCount(orgGet), 0);
  ASSERT_TRUE(backend.waitForCalls(wsOrgGet, 1));
  ASSERT_TRUE(test::waitUntil([&] { return payerName()->text() == QStringLiteral("Ромашка"); }));
  EXPECT_EQ(backend.callCount(orgGet), 1);
  EXPECT_EQ(backend.lastCall(orgGet)->requestAs<zenmor::GetOrgRequest>().inn(), "7707083893");
  EXPECT_EQ(backend.lastCall(wsOrgGet)->requestAs<zenmor::GetWsOrgRequest>().inn(), "7707083893");

  // The same ten digits again while the name is there: no new look-up.
  QApplication::clipboard()->setText(QStringLiteral("7707083893"));
  inn()->selectAll();
  inn()->paste();
  // Longer than the delay, so a look-up started by the paste would have been counted by now.
  wait(500ms);
  EXPECT_EQ(backend.callCount(orgGet), 1);

  // Other ten digits, then an eleventh within the delay: the look-up is cancelled, the name emptied.
  inn()->selectAll();
  keys(inn(), QStringLiteral("7707083894"));
  // Shorter than the delay: the look-up for these ten digits is still waiting when the eleventh
  // digit arrives.
  wait(50ms);
  keys(inn(), QStringLiteral("1"));
  EXPECT_EQ(payerName()->text(), QString());
  wait(500ms);
  EXPECT_EQ(backend.callCount(orgGet), 1);
  // Eleven digits are there; the 2 becomes the twelfth and the 3 is dropped, which gives
  // 770708389412.
  keys(inn(), QStringLiteral("23"));
  EXPECT_EQ(inn()->text(), QStringLiteral("770708389412"));

  // The twelve-digit INN is found nowhere: the payer cannot be submitted.
  backend.clearHandler(wsOrgGet);
  // Set while the new look-up's delay is still running. The handler had to be cleared first, or it
  // would go on supplying the short name.
  backend.queueReply(orgGet, test::FakeReply::status(grpc::StatusCode::NOT_FOUND));
  backend.queueReply(wsOrgGet, test::FakeReply::status(grpc::StatusCode::NOT_FOUND));
  // The count covers the whole test: one call for the first INN and one for this one.
  ASSERT_TRUE(backend.waitForCalls(wsOrgGet, 2));
  ASSERT_TRUE(
      test::waitUntil([&] { return error("topUpPayerNameError") == "Организация по ИНН не найдена"; }));
  type(amount(), QStringLiteral("500"));
  pressEnter(amount());
  wait(10ms);
  // The submit replaces the look-up's message with the one for an empty name, as the name field is
  // still empty.
  EXPECT_EQ(error("topUpPayerNameError"), QStringLiteral("Укажите наименование юрлица или ИП"));
  EXPECT_TRUE(inputs.empty());
  test::click(in<FormOutlinedButton>(d, "dialogCancelButton"));
  test::runTask(std::move(task));
}

TEST_F(TopUpDialogTest, ALegalEntityPaysWithItsNameAndINNAndARefusalKeepsTheInput) {
  std::vector<YooKassaTopUpInput> inputs;
  bool answer = false;
  auto task = open(&inputs, &answer);
  chooseLegalEntity();
  type(amount(), QStringLiteral("1500.50"));
  pressEnter(amount());
  wait(10ms);
  EXPECT_EQ(error("topUpInnError"), QStringLiteral("Укажите ИНН"));
  EXPECT_EQ(error("topUpPayerNameError"), QStringLiteral("Укажите наименование юрлица или ИП"));
  // Six digits: the message changes from a missing INN to one of the wrong length.
  keys(inn(), QStringLiteral("770708"));
  pressEnter(amount());
  wait(10ms);
  EXPECT_EQ(error("topUpInnError"), QStringLiteral("ИНН должен содержать 10 или 12 цифр"));

  backend.setHandler(orgGet, [](const test::FakeCall&) {
    zenmor::OrgResponse response;
    // Only the full name is set, so it has to be used in place of the missing short name.
    response.mutable_org()->set_full_name("ООО Ромашка");
    return test::FakeReply::message(response);
  });
  inn()->setFocus();
  // Puts the cursor at the end with nothing selected, so the next keys are appended: 770708 and
  // 3893 make 7707083893, whose tenth digit starts the look-up.
  inn()->end(false);
  keys(inn(), QStringLiteral("3893"));
  ASSERT_TRUE(test::waitUntil([&] { return payerName()->text() == QStringLiteral("ООО Ромашка"); }));
  test::click(submit());
  // Fatal on failure, because the lines below read the first element.
  ASSERT_TRUE(test::waitUntil([&] { return !inputs.empty(); }));
  // Lets the dialog handle the refusal before its state is checked.
  wait(20ms);
  EXPECT_EQ(inputs[0].amount, QStringLiteral("1500.50"));
  EXPECT_EQ(inputs[0].payerType, YooKassaPayerType::legalEntity);
  EXPECT_EQ(inputs[0].payerName, QStringLiteral("ООО Ромашка"));
  EXPECT_EQ(inputs[0].payerInn, QStringLiteral("7707083893"));
  EXPECT_TRUE(isOpen(d));
  EXPECT_EQ(amount()->text(), QStringLiteral("1500.50"));
  EXPECT_TRUE(submit()->isEnabled());
  test::click(in<FormOutlinedButton>(d, "dialogCancelButton"));
  test::runTask(std::move(task));
}

TEST(YooKassaAmountFilterTest, KeepsDigitsAndPoints) {
  EXPECT_EQ(yooKassaAmountFilter(QStringLiteral("4a5.0b")), QStringLiteral("45.0"));
  // The minus, the comma and the e go, and the digits close up to 153: the filter works character
  // by character and does not read the text as a number.
  EXPECT_EQ(yooKassaAmountFilter(QStringLiteral("-1,5e3")), QStringLiteral("153"));
  // Arabic-Indic digits are digits to Unicode, and QChar::isDigit accepts them, but the filter
  // must keep ASCII digits alone.
  EXPECT_EQ(yooKassaAmountFilter(QStringLiteral("١٢")), QString());
}

}  // namespace
