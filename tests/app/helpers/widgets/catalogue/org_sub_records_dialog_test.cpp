/*
 * Runs the dialogs that list an organisation's bank accounts and branches against fake services,
 * by clicking and typing as a user would. Each test starts the dialog's coroutine, works on
 * widgets found by dialog and object name, closes the list with its cancel button and then runs
 * the task to its end. The fakes record what the dialogs ask for, so a test can check both the
 * screen and the calls behind it. Loads and saves finish on later turns of the event loop, hence
 * the waits on a condition before most checks.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollBar>
#include <QStackedWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/catalogue/org_sub_records_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "support/dialog_host.h"
#include "support/shown_messages.h"
#include "support/task_gate.h"
#include "support/text_fit.h"

namespace {

using namespace std::chrono_literals;
using org_form::FormTextField;

// Gives a settlement number of 20 digits, the length the form accepts: 18 fixed digits and i
// padded to two, so account(1) ends in 01. An i above 99 would make the number too long.
OrgBankAccount account(int i) {
  OrgBankAccount a;
  a.settlementAccount = QStringLiteral("407028100000000000%1").arg(i, 2, 10, QLatin1Char('0'));
  a.bankName = QStringLiteral("Банк %1").arg(i);
  a.bik = QStringLiteral("044525225");
  return a;
}

// The service side of one organisation's bank accounts: records every call.
struct FakeAccounts {
  QList<OrgBankAccount> all;
  // The defaulted equality lets a test compare a whole call, or the whole history of calls, in one
  // expectation.
  struct ListCall {
    int page;
    int limit;
    std::optional<QString> search;
    bool operator==(const ListCall&) const = default;
  };
  std::vector<ListCall> lists;
  std::vector<OrgBankAccount> created, updated;
  std::vector<QString> deleted;
  // The flags are read when a call runs, not when the callback is made, so a test can switch a
  // failure on or off while the dialog is open.
  bool failList = false;
  bool failDelete = false;

  // The returned function keeps a pointer to this object, as the other three do. The fake
  // therefore has to outlive the dialog's task and must not be moved meanwhile.
  OrgBankAccountListCallback list() {
    return [this](QString inn, int page, int limit,
                  std::optional<QString> search) -> QCoro::Task<PaginatedBankAccounts> {
      EXPECT_EQ(inn, QStringLiteral("7701234567"));
      // Recorded before the failure is thrown, so a refused load counts as a call too.
      lists.push_back({page, limit, search});
      if (failList) throw std::runtime_error("offline");
      QList<OrgBankAccount> hits;
      for (const OrgBankAccount& a : all) {
        if (!search || a.bankName->contains(*search)) hits.append(a);
      }
      PaginatedBankAccounts answer;
      // Pages count from 1: page 2 with a limit of 20 starts at index 20. A page past the end
      // gives an empty list.
      answer.items = hits.mid((page - 1) * limit, limit);
      answer.page = page;
      answer.total = hits.size();
      // Rounds up: 45 hits with a limit of 20 give 64 / 20 = 3 pages, and no hits give 19 / 20 =
      // 0.
      answer.totalPages = (hits.size() + limit - 1) / limit;
      co_return answer;
    };
  }
  OrgBankAccountWriteCallback create() {
    return [this](QString, OrgBankAccount a) -> QCoro::Task<> {
      created.push_back(a);
      co_return;
    };
  }
  OrgBankAccountWriteCallback update() {
    return [this](QString, OrgBankAccount a) -> QCoro::Task<> {
      updated.push_back(a);
      co_return;
    };
  }
  OrgBankAccountDeleteCallback remove() {
    return [this](QString, QString settlement) -> QCoro::Task<> {
      // The number is noted before the refusal, so a test can wait for the attempt even when it
      // fails.
      deleted.push_back(settlement);
      if (failDelete) throw std::runtime_error("refused");
      co_return;
    };
  }
};

class SubRecordsDialogTest : public test::DialogHostTest {
 protected:
  test::ShownMessages messages;
  PagedPickerList* list(const char* d) { return in<PagedPickerList>(d, "subRecordList"); }
  QString counter(const char* d) { return in<QLabel>(d, "subRecordCounter")->text(); }
  // The object name belongs to the form's field widget; the tests type into the line edit inside
  // it. A field that isn't found gives null.
  QLineEdit* field(const char* d, const char* name) {
    auto* f = in<FormTextField>(d, name);
    return f ? f->edit() : nullptr;
  }
  void clickRow(const char* d, int row) {
    // The row's rectangle is in the viewport's coordinates, so the click goes to the viewport and
    // not to the list view around it.
    PickerListView* view = list(d)->view();
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->rowRect(row).center());
  }
  // The caller keeps the returned task while it works on the dialog, and runs it to the end after
  // closing the list.
  QCoro::Task<> openAccounts(FakeAccounts& fake, qint64 count = 0) {
    return showOrgBankAccountsDialog(&window, QStringLiteral("7701234567"), count, fake.create(),
                                     fake.remove(), fake.list(), fake.update());
  }
};

TEST_F(SubRecordsDialogTest, TheCounterShowsTheCallersCountThenTheRowsInView) {
  FakeAccounts fake;
  for (int i = 1; i <= 45; ++i) fake.all.append(account(i));
  // The gate holds back the first page, which gives the test time to read the counter before an
  // answer replaces the caller's count.
  test::TaskGate gate;
  // Kept in a variable of its own because the wrapping callback refers to it whenever the dialog
  // loads a page, up to the end of the test.
  auto held = fake.list();
  OrgBankAccountListCallback heldList =
      [&](QString inn, int page, int limit,
          std::optional<QString> search) -> QCoro::Task<PaginatedBankAccounts> {
    co_await gate.wait();
    co_return co_await held(inn, page, limit, search);
  };
  auto task = showOrgBankAccountsDialog(&window, QStringLiteral("7701234567"), 7, fake.create(),
                                        fake.remove(), heldList, fake.update());
  const char* d = "orgBankAccountsDialog";
  EXPECT_EQ(counter(d), QStringLiteral("0 / 7")) << "before the first page: the caller's count";
  gate.open();
  // The rows arrive first and the counter may follow a moment later, so each has its own wait. The
  // total goes from the caller's 7 to the service's 45, and the first number becomes the 4 rows in
  // view, not the 20 loaded.
  ASSERT_TRUE(test::waitUntil([&] { return list(d)->rows().size() == 20; }));
  ASSERT_TRUE(test::waitUntil([&] { return counter(d) == QStringLiteral("4 / 45"); }))
      << counter(d).toStdString();
  EXPECT_EQ(fake.lists, (std::vector<FakeAccounts::ListCall>{{1, 20, std::nullopt}}));
  const PickerRow& first = list(d)->rows().at(0);
  EXPECT_EQ(first.title, QStringLiteral("Банк 1"));
  EXPECT_EQ(first.subtitle, tr_(QStringLiteral("admin_org_settlement_account")) +
                                QStringLiteral(": 40702810000000000001\n") +
                                tr_(QStringLiteral("admin_org_bik")) + QStringLiteral(": 044525225"));

  QScrollBar* bar = list(d)->view()->verticalScrollBar();
  // Reaching the end of the scroll asks for page 2, whose 20 rows are added to the first 20.
  bar->setValue(bar->maximum());
  ASSERT_TRUE(test::waitUntil([&] { return list(d)->rows().size() == 40; }));
  EXPECT_EQ(fake.lists.back(), (FakeAccounts::ListCall{2, 20, std::nullopt}));
  test::click(in<QWidget>(d, "subRecordCancel"));
  test::runTask(std::move(task));
}

TEST_F(SubRecordsDialogTest, EmptyListsSayWhyAndAFailedLoadOffersARetry) {
  FakeAccounts fake;
  auto task = openAccounts(fake);
  const char* d = "orgBankAccountsDialog";
  // Loaded alone isn't enough: the test also waits until no load is running, so the text it reads
  // belongs to a finished answer.
  ASSERT_TRUE(test::waitUntil([&] { return list(d)->isLoaded() && !list(d)->isLoading(); }));
  wait(20ms);
  EXPECT_TRUE(list(d)->noDataText()->isVisible());
  EXPECT_EQ(list(d)->noDataText()->text(), QStringLiteral("admin_org_no_bank_accounts"));
  keys(in<QLineEdit>(d, "pickerSearchEdit"), QStringLiteral("Сбер"));
  // The first call was the load on opening and the second is the filtered one. With a filter set,
  // the empty list says that nothing was found instead of that there are no accounts.
  ASSERT_TRUE(test::waitUntil([&] { return fake.lists.size() == 2 && !list(d)->isLoading(); }));
  wait(20ms);
  EXPECT_EQ(fake.lists.back().search, QStringLiteral("Сбер"));
  EXPECT_EQ(list(d)->noDataText()->text(), QStringLiteral("admin_org_not_found"));

  // Clearing the filter starts a load, and that is the one made to fail. An account is added
  // before the retry, so the single row proves that the refresh button really asked the service
  // again.
  fake.failList = true;
  test::click(in<QWidget>(d, "pickerSearchClear"));
  ASSERT_TRUE(test::waitUntil([&] { return in<QWidget>(d, "subRecordLoadFailed")->isVisible(); }));
  fake.failList = false;
  fake.all.append(account(1));
  test::click(in<QWidget>(d, "subRecordRefresh"));
  ASSERT_TRUE(test::waitUntil([&] { return list(d)->rows().size() == 1 && list(d)->view()->isVisible(); }));
  test::click(in<QWidget>(d, "subRecordCancel"));
  test::runTask(std::move(task));
}

TEST_F(SubRecordsDialogTest, TheBankAccountFormChecksLengthsBeforeAnythingIsSent) {
  FakeAccounts fake;
  auto task = openAccounts(fake);
  const char* d = "orgBankAccountsDialog";
  ASSERT_TRUE(test::waitUntil([&] { return list(d)->isLoaded(); }));
  test::click(in<QWidget>(d, "subRecordAdd"));
  const char* f = "bankAccountFormDialog";
  // A refusal keeps the form; one closed by mistake would delete the fields typed into next.
  const QPointer<QLineEdit> settlement = field(f, "bankSettlementField");
  const QPointer<QLineEdit> kpp = field(f, "bankKppField");
  struct Case {
    const char* settlement;
    const char* kpp;
    const char* refusal;
  };
  // The numbers miss by one digit: a settlement number of 19 instead of 20, then a KPP of 8
  // instead of 9. The last case needs a full settlement number, or the form would refuse that one
  // first.
  const Case cases[] = {{"4070281000000000000", "", "admin_bank_account_settlement_invalid"},
                        {"", "", "admin_bank_account_settlement_invalid"},
                        {"40702810000000000001", "77010100", "admin_branch_kpp_invalid"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.refusal);
    // The first two cases expect the same message. Without clearing, the second would pass on the
    // message left by the first.
    messages.clear();
    // The pointers turn null when their fields are destroyed, so a form that closed by mistake
    // stops the test here instead of being typed into.
    ASSERT_TRUE(settlement && kpp);
    type(settlement, QString::fromLatin1(c.settlement));
    type(kpp, QString::fromLatin1(c.kpp));
    test::click(in<QWidget>(f, "saveButton"));
    ASSERT_TRUE(test::waitUntil([&] { return messages.last() == tr_(QString::fromLatin1(c.refusal)); }));
    EXPECT_TRUE(isOpen(f));
  }
  EXPECT_TRUE(fake.created.empty()) << "no callback runs";

  // The other fields may stay empty; pasted letters are dropped.
  ASSERT_TRUE(settlement && kpp);
  type(kpp, QString());
  // The letter goes and the digits after the twentieth are cut, so the 12 at the end doesn't
  // survive.
  type(settlement, QStringLiteral("4070a2810000000000000012"));
  EXPECT_EQ(settlement->text(), QStringLiteral("40702810000000000000"));
  test::click(in<QWidget>(f, "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen(f); }));
  ASSERT_EQ(fake.created.size(), 1u);
  EXPECT_EQ(fake.created.front().settlementAccount, QStringLiteral("40702810000000000000"));
  // Fields left empty are sent as absent values, not as empty texts.
  EXPECT_FALSE(fake.created.front().bik);
  EXPECT_FALSE(fake.created.front().kpp);
  ASSERT_TRUE(test::waitUntil([&] { return fake.lists.size() == 2; })) << "the list loads again";
  test::click(in<QWidget>(d, "subRecordCancel"));
  test::runTask(std::move(task));
}

TEST_F(SubRecordsDialogTest, DeleteTakesTheLoadedNumberAndAFailureKeepsTheForm) {
  FakeAccounts fake;
  fake.all = {account(1)};
  fake.failDelete = true;
  auto task = openAccounts(fake, 1);
  const char* d = "orgBankAccountsDialog";
  ASSERT_TRUE(test::waitUntil([&] { return list(d)->rows().size() == 1; }));
  wait(20ms);
  clickRow(d, 0);
  const char* f = "bankAccountFormDialog";
  // The number is changed but not saved. The delete must still name the record the service knows,
  // not the text now in the field.
  type(field(f, "bankSettlementField"), QStringLiteral("40702810999999999999"));
  test::click(in<QWidget>(f, "deleteButton"));
  test::click(in<QWidget>("deleteConfirmDialog", "confirmDeleteButton"));
  ASSERT_TRUE(test::waitUntil([&] { return fake.deleted.size() == 1; }));
  EXPECT_EQ(fake.deleted.front(), QStringLiteral("40702810000000000001")) << "the record as loaded";
  // The message comes after the callback has thrown, so seeing it means that the failure was
  // handled and the form's state can be checked.
  ASSERT_TRUE(test::waitUntil([&] { return !messages.last().isEmpty(); }));
  EXPECT_TRUE(isOpen(f)) << "a failed delete keeps the form";
  // The second try has to wait for the button to be enabled again, since a click on a disabled
  // button does nothing.
  ASSERT_TRUE(test::waitUntil([&] { return in<QWidget>(f, "deleteButton")->isEnabled(); }));

  fake.failDelete = false;
  test::click(in<QWidget>(f, "deleteButton"));
  test::click(in<QWidget>("deleteConfirmDialog", "confirmDeleteButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen(f); }));
  EXPECT_EQ(messages.last(), tr_(QStringLiteral("admin_org_bank_account_deleted")));
  test::click(in<QWidget>(d, "subRecordCancel"));
  test::runTask(std::move(task));
}

TEST_F(SubRecordsDialogTest, BranchKppIsRequiredOnlyWhenEditing) {
  std::vector<OrgBranch> created, updated;
  OrgBranch stored;
  stored.kpp = QStringLiteral("770101001");
  stored.addressFull = QStringLiteral("Москва");
  stored.createdAt = MicroDateTime::fromCalendarFields(2021, 6, 1, 8, 5, 9, 0, MicroDateTime::Zone::Local);
  // Answers with the same single branch whatever page or filter is asked for; this test is about
  // the form, not the paging.
  OrgBranchListCallback listBranches = [&](QString, int, int,
                                           std::optional<QString>) -> QCoro::Task<PaginatedBranches> {
    co_return PaginatedBranches{{stored}, 1, 1, 1};
  };
  OrgBranchWriteCallback create = [&](QString, OrgBranch b) -> QCoro::Task<> {
    created.push_back(b);
    co_return;
  };
  OrgBranchWriteCallback update = [&](QString, OrgBranch b) -> QCoro::Task<> {
    updated.push_back(b);
    co_return;
  };
  // The empty argument stands where the delete callback would go. The edit form below must then
  // come without a delete button.
  auto task =
      showOrgBranchesDialog(&window, QStringLiteral("7701234567"), 1, create, {}, listBranches, update);
  const char* d = "orgBranchesDialog";
  ASSERT_TRUE(test::waitUntil([&] { return list(d)->rows().size() == 1; }));
  EXPECT_EQ(list(d)->rows().at(0).title, QStringLiteral("Москва"));

  // Enter in the search field opens the form for a new branch, so nothing has been typed into that
  // form when it is saved.
  pressEnter(in<QLineEdit>(d, "pickerSearchEdit"));
  const char* f = "branchFormDialog";
  ASSERT_TRUE(test::waitUntil([&] { return isOpen(f); })) << "Enter adds";
  test::click(in<QWidget>(f, "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return created.size() == 1; }));
  // The untouched KPP is sent as an empty text, while the untouched address is sent as absent.
  EXPECT_EQ(created.front().kpp, QString()) << "a new branch may go without a KPP";
  EXPECT_FALSE(created.front().addressFull);

  // The add form has to be gone before the row is clicked: the edit form has the same name, and
  // the lookups below would otherwise find the old one.
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen(f); }));
  wait(20ms);
  clickRow(d, 0);
  EXPECT_EQ(in<QWidget>(f, "deleteButton"), nullptr) << "no delete callback, no delete button";
  // The stored KPP is emptied, which an existing branch may not have. The refusal must come before
  // the update callback, so the list of updates stays empty.
  type(field(f, "branchKppField"), QString());
  test::click(in<QWidget>(f, "saveButton"));
  ASSERT_TRUE(
      test::waitUntil([&] { return messages.last() == tr_(QStringLiteral("admin_branch_kpp_invalid")); }));
  EXPECT_TRUE(updated.empty());
  type(field(f, "branchKppField"), QStringLiteral("770101002"));
  test::click(in<QWidget>(f, "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return updated.size() == 1; }));
  EXPECT_EQ(updated.front().kpp, QStringLiteral("770101002"));
  // The address wasn't touched, so it goes back as it was loaded.
  EXPECT_EQ(updated.front().addressFull, QStringLiteral("Москва"));
  test::click(in<QWidget>(d, "subRecordCancel"));
  test::runTask(std::move(task));
}

// The bank account form's Russian title ("Редактирование банковского счета") was cut at the form's
// width: every form of the two lists, adding or editing, reads its title and buttons whole.
TEST_F(SubRecordsDialogTest, TheFormsReadTheirTitlesWholeInEitherLanguage) {
  FakeAccounts fake;
  fake.all.append(account(1));
  OrgBranch stored;
  stored.kpp = QStringLiteral("770101001");
  OrgBranchListCallback listBranches = [&](QString, int, int,
                                           std::optional<QString>) -> QCoro::Task<PaginatedBranches> {
    co_return PaginatedBranches{{stored}, 1, 1, 1};
  };
  OrgBranchWriteCallback write = [](QString, OrgBranch) -> QCoro::Task<> { co_return; };
  OrgBranchDeleteCallback remove = [](QString, QString) -> QCoro::Task<> { co_return; };
  // Each entry holds a function that opens its dialog, because every language needs a new one: a
  // task already started couldn't be used again.
  const struct {
    const char* list;
    const char* form;
    std::function<QCoro::Task<>()> open;
  } lists[] = {
      {"orgBankAccountsDialog", "bankAccountFormDialog", [&] { return openAccounts(fake, 1); }},
      {"orgBranchesDialog", "branchFormDialog",
       [&] {
         return showOrgBranchesDialog(&window, QStringLiteral("7701234567"), 1, write, remove, listBranches,
                                      write);
       }},
  };
  for (const Language& language : Language::languages()) {
    // The language is switched while neither list is open, so the dialogs are built with their
    // texts in it from the start.
    ASSERT_TRUE(test::runTask(Translator::changeLanguage(language)));
    for (const auto& l : lists) {
      auto task = l.open();
      ASSERT_TRUE(test::waitUntil([&] { return list(l.list) && list(l.list)->rows().size() == 1; }));
      wait(20ms);
      // Editing and adding are tried in turn on the same open list, since the form is reached by a
      // row in one case and by the add button in the other.
      for (const bool editing : {true, false}) {
        SCOPED_TRACE(language.code().toStdString() + " " + l.form + (editing ? " edit" : " add"));
        if (editing) {
          clickRow(l.list, 0);
        } else {
          test::click(in<QWidget>(l.list, "subRecordAdd"));
        }
        AppModalDialog* form = dialog(l.form);
        ASSERT_NE(form, nullptr);
        // Gives the form time to be laid out before its texts are measured against their widgets.
        wait(30ms);
        // Every cut text is reported and the loop goes on, so one run names all of them in both
        // forms and in each language.
        for (const test::CutText& cut : test::cutInterfaceTexts(form)) ADD_FAILURE() << cut.describe();
        // The form must be closed before the next round, which opens another one under the same
        // name.
        form->reject();
        ASSERT_TRUE(test::waitUntil([&] { return !isOpen(l.form); }));
      }
      test::click(in<QWidget>(l.list, "subRecordCancel"));
      test::runTask(std::move(task));
    }
  }
  // The chosen language outlasts this test, so it is reset for the tests that run after it.
  Translator::resetForTesting();
}

}  // namespace
