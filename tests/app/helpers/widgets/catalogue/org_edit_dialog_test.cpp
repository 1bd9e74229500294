/*
 * Drives the form that edits an organisation: its text fields, the refresh by tax number, the
 * buttons that open branches, accounts and contacts, and the save. The form starts from one sample
 * organisation and runs as a task, while callbacks supply the fetched data and collect what is
 * saved. A true answer to a save ends the task, as does the cancel button; a false one leaves the
 * form open with its input. A last test, without a dialog, checks how read-only dates are written.
 */
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/catalogue/org_contacts_dialog.h"
#include "helpers/widgets/catalogue/org_edit_dialog.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/dialog_host.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/task_gate.h"

namespace {

using namespace std::chrono_literals;
using org_form::FormTextField;

// The sample has 3 branches but 2 bank accounts, so a test can tell which count a button handed
// over. The e-mails stay unset, and a source is set so that its absence after a save can be seen.
Org romashka() {
  Org org;
  org.inn = QStringLiteral("7701234567");
  org.ogrn = QStringLiteral("1027700000001");
  org.fullName = QStringLiteral("ООО Ромашка");
  org.kpp = QStringLiteral("770101001");
  org.okved = QStringLiteral("47.11");
  org.phones = QStringList{QStringLiteral("81230000000")};
  org.branchCount = 3;
  org.bankAccounts = QList<OrgBankAccount>{OrgBankAccount{}, OrgBankAccount{}};
  org.source = QStringLiteral("db");
  org.createdAt = MicroDateTime::fromCalendarFields(2021, 6, 1, 8, 5, 9, 0, MicroDateTime::Zone::Local);
  return org;
}

class OrgEditDialogTest : public test::DialogHostTest {
 protected:
  test::ShownMessages messages;

  static constexpr const char* kDialog = "orgEditDialog";
  // The name is the part after "orgField_", as in "kpp" for orgField_kpp. The temporary byte array
  // lives until the end of the full expression, long enough for the lookup. A field that is not
  // found gives null.
  QLineEdit* field(const char* name) {
    auto* f = in<FormTextField>(kDialog, (QByteArray("orgField_") + name).constData());
    return f ? f->edit() : nullptr;
  }
  FormButtonBase* save() { return in<FormButtonBase>(kDialog, "saveButton"); }
  FormButtonBase* cancel() { return in<FormButtonBase>(kDialog, "cancelButton"); }

  std::vector<Org> saved;
  bool saveAnswer = true;
  OrgSaveCallback onSave = [this](Org org) -> QCoro::Task<bool> {
    // Recorded before the answer, so a refused save would be listed too.
    saved.push_back(org);
    co_return saveAnswer;
  };
  // An answer without an organisation stands for a tax number that was not found.
  OrgFetchByInnCallback noFetch = [](QString) -> QCoro::Task<std::optional<Org>> { co_return std::nullopt; };
  OrgOpenSubRecordsCallback noSubRecords = [](QWidget*, QString, qint64) -> QCoro::Task<> { co_return; };
  // nullopt means that no list comes back, as opposed to an empty list.
  OrgOpenContactsCallback noContacts = [](QWidget*, Org) -> QCoro::Task<std::optional<QStringList>> {
    co_return std::nullopt;
  };
};

// Runs the real phones dialog on top of the form, so the path is tested whole: the number goes to
// create, into the phones dialog's list, back through the callback into the form, and out with the
// save.
TEST_F(OrgEditDialogTest, PhonesAddedMeanwhileAreKeptOnSave) {
  std::vector<QString> created;
  OrgContactCreateCallback create = [&](QString inn, QString phone) -> QCoro::Task<bool> {
    EXPECT_EQ(inn, QStringLiteral("7701234567"));
    created.push_back(phone);
    co_return true;
  };
  OrgContactDeleteCallback remove = [](QString, QString) -> QCoro::Task<bool> { co_return false; };
  OrgContactGetCallback get = [](QString) -> QCoro::Task<QStringList> {
    co_return QStringList{QStringLiteral("81230000000")};
  };
  OrgContactUpdateCallback update = [](QString, QString, QString) -> QCoro::Task<bool> { co_return false; };
  OrgOpenContactsCallback openPhones = [&](QWidget* over,
                                           Org org) -> QCoro::Task<std::optional<QStringList>> {
    // The list the phones dialog ends with becomes the callback's answer, which the form takes as
    // the organisation's phones.
    co_return co_await showOrgPhonesDialog(over, create, remove, get, update, org);
  };

  // The callbacks after the save are, in order, for bank accounts, branches, e-mails and phones.
  // Neighbouring ones share a type, so the compiler would not notice a swap.
  auto task = showOrgEditDialog(&window, noFetch, onSave, noSubRecords, noSubRecords, noContacts, openPhones,
                                romashka());
  test::click(in<QWidget>(kDialog, "orgPhonesButton"));
  test::click(in<QWidget>("orgPhonesDialog", "contactAddButton"));
  QLineEdit* phone = in<QLineEdit>("orgPhoneFormDialog", "contactEdit");
  ASSERT_NE(phone, nullptr);
  keys(phone, QStringLiteral("89991234567"));
  test::click(in<QWidget>("orgPhoneFormDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return created.size() == 1; }));
  EXPECT_EQ(created.front(), QStringLiteral("89991234567"));
  // create has been called, but the list must be visible again before the dialog is closed.
  ASSERT_TRUE(test::waitUntil([&] { return in<QWidget>("orgPhonesDialog", "contactList")->isVisible(); }));
  test::click(in<QWidget>("orgPhonesDialog", "contactCancelButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("orgPhonesDialog"); }));
  wait(50ms);  // the closed dialog hands its list back on a later turn of the event loop

  test::click(save());
  test::runTask(std::move(task));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front().phones,
            (QStringList{QStringLiteral("81230000000"), QStringLiteral("89991234567")}));
  // The sample was opened with a source; the organisation sent to the save has none.
  EXPECT_FALSE(saved.front().source);
  EXPECT_EQ(saved.front().okved, QStringLiteral("47.11")) << "hidden fields travel through the form";
}

// After a refresh the open buttons still pass on the organisation the form was opened with, while
// the save takes the refreshed values. For the branches that is 3 handed over and 9 saved.
TEST_F(OrgEditDialogTest, TheOpenButtonsHandOverTheOrganisationItWasOpenedWith) {
  std::vector<std::pair<QString, qint64>> branches, accounts;
  std::vector<QString> emailsOf;
  OrgOpenSubRecordsCallback openBranches = [&](QWidget* over, QString inn, qint64 count) -> QCoro::Task<> {
    EXPECT_NE(over, nullptr);
    branches.emplace_back(inn, count);
    co_return;
  };
  OrgOpenSubRecordsCallback openAccounts = [&](QWidget*, QString inn, qint64 count) -> QCoro::Task<> {
    accounts.emplace_back(inn, count);
    co_return;
  };
  OrgOpenContactsCallback openEmails = [&](QWidget*, Org org) -> QCoro::Task<std::optional<QStringList>> {
    emailsOf.push_back(org.fullName);
    co_return QStringList{QStringLiteral("new@romashka.ru")};
  };
  // Differs from the sample in a visible name, a hidden okved and the branch count, so each later
  // check shows which of the two organisations a value came from.
  Org fetched = romashka();
  fetched.fullName = QStringLiteral("ООО Ромашка (из реестра)");
  fetched.okved = QStringLiteral("10.11");
  fetched.branchCount = 9;
  OrgFetchByInnCallback fetch = [&](QString inn) -> QCoro::Task<std::optional<Org>> {
    EXPECT_EQ(inn, QStringLiteral("7701234567"));
    co_return Org(fetched);
  };

  auto task = showOrgEditDialog(&window, fetch, onSave, openAccounts, openBranches, openEmails, noContacts,
                                romashka());
  test::click(in<QToolButton>(kDialog, "orgRefreshButton"));
  wait(100ms);
  // The refresh is done when the fetched name stands in the field; on failure the text found there
  // is printed.
  ASSERT_TRUE(test::waitUntil([&] { return field("fullName")->text() == fetched.fullName; }))
      << field("fullName")->text().toStdString();
  test::click(in<QWidget>(kDialog, "orgBranchesButton"));
  test::click(in<QWidget>(kDialog, "orgBankAccountsButton"));
  test::click(in<QWidget>(kDialog, "orgEmailsButton"));
  wait(20ms);
  EXPECT_EQ(branches, (std::vector<std::pair<QString, qint64>>{{QStringLiteral("7701234567"), 3}}));
  // The number of bank accounts is the length of the organisation's list, here 2.
  EXPECT_EQ(accounts, (std::vector<std::pair<QString, qint64>>{{QStringLiteral("7701234567"), 2}}));
  // The name without the registry's addition: the opened organisation is passed, not the refreshed
  // one.
  EXPECT_EQ(emailsOf, std::vector<QString>{QStringLiteral("ООО Ромашка")});

  // Enter in a field saves just as the button does.
  pressEnter(field("fullName"));
  test::runTask(std::move(task));
  ASSERT_EQ(saved.size(), 1u);
  const Org& sent = saved.front();
  EXPECT_EQ(sent.fullName, fetched.fullName);
  EXPECT_EQ(sent.okved, QStringLiteral("10.11")) << "the refresh fills the hidden fields too";
  EXPECT_EQ(sent.branchCount, 9);
  // The list returned by the e-mails callback goes into the save, although the sample had no
  // e-mails.
  EXPECT_EQ(sent.emails, QStringList{QStringLiteral("new@romashka.ru")});
  EXPECT_EQ(sent.createdAt, romashka().createdAt) << "times come from the organisation opened";
  // Checked before the optional is dereferenced on the next line.
  ASSERT_TRUE(sent.bankAccounts);
  EXPECT_EQ(sent.bankAccounts->size(), 2);
}

TEST_F(OrgEditDialogTest, ARefreshThatFindsNothingKeepsTheForm) {
  auto task = showOrgEditDialog(&window, noFetch, onSave, noSubRecords, noSubRecords, noContacts, noContacts,
                                romashka());
  // Typed before the refresh, so a refresh that reset the form would lose it.
  type(field("shortName"), QStringLiteral("Ромашка"));
  test::click(in<QToolButton>(kDialog, "orgRefreshButton"));
  ASSERT_TRUE(test::waitUntil([&] { return messages.last() == tr_(QStringLiteral("admin_org_not_found")); }));
  EXPECT_EQ(field("shortName")->text(), QStringLiteral("Ромашка"));
  // The button must be back, so that the refresh can be tried again.
  EXPECT_TRUE(in<QToolButton>(kDialog, "orgRefreshButton")->isVisible());
  test::click(cancel());
  test::runTask(std::move(task));
  EXPECT_TRUE(saved.empty());
}

TEST_F(OrgEditDialogTest, SaveIsSingleFlightAndAFalseAnswerKeepsTheInput) {
  // Keeps the save pending so that the form can be examined in the middle of it. Opening the gate
  // lets the callback answer false.
  test::TaskGate gate;
  int calls = 0;
  OrgSaveCallback pending = [&](Org) -> QCoro::Task<bool> {
    ++calls;
    co_await gate.wait();
    co_return false;
  };
  auto task = showOrgEditDialog(&window, noFetch, pending, noSubRecords, noSubRecords, noContacts, noContacts,
                                romashka());
  type(field("shortName"), QStringLiteral("Ромашка"));
  test::click(save());
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(save()->isLoading());
  EXPECT_FALSE(save()->isEnabled());
  // Cancel is blocked as well, so that button cannot close the form while an answer is due.
  EXPECT_FALSE(cancel()->isEnabled());
  pressEnter(field("shortName"));
  wait(20ms);
  EXPECT_EQ(calls, 1) << "Enter while saving does nothing";
  gate.open();
  // The cancel button coming back is the sign that the false answer has been handled.
  ASSERT_TRUE(test::waitUntil([&] { return cancel()->isEnabled(); }));
  EXPECT_TRUE(isOpen(kDialog));
  EXPECT_EQ(field("shortName")->text(), QStringLiteral("Ромашка"));
  EXPECT_FALSE(save()->isLoading());
  test::click(cancel());
  test::runTask(std::move(task));
}

TEST_F(OrgEditDialogTest, FieldsFilterAndMarkWhatIsTyped) {
  // The texts of the Russian interface.
  test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("ru"))));
  auto task = showOrgEditDialog(&window, noFetch, onSave, noSubRecords, noSubRecords, noContacts, noContacts,
                                romashka());
  EXPECT_FALSE(field("inn")->isEnabled());
  EXPECT_FALSE(field("ogrn")->isEnabled());
  QLineEdit* kpp = field("kpp");
  QApplication::clipboard()->setText(QStringLiteral("12a3"));
  // The paste has to replace the sample's nine digits; with the field already full there would be
  // no room for the new ones.
  kpp->selectAll();
  kpp->paste();
  EXPECT_EQ(kpp->text(), QStringLiteral("123")) << "a paste keeps its digits";
  auto* kppField = in<FormTextField>(kDialog, "orgField_kpp");
  // Three digits are too few, and the mark appears while editing, without a save.
  EXPECT_EQ(kppField->errorText(), QStringLiteral("КПП должен содержать 9 цифр"));
  // Ten more digits after 123 would make 13; the field stops at nine, 123456789, and the mark goes
  // away.
  keys(kpp, QStringLiteral("4567890123"));
  EXPECT_EQ(kpp->text(), QStringLiteral("123456789")) << "at most 9 digits";
  EXPECT_FALSE(kppField->errorText());

  // A negative count is marked but stays in the field, and the save below receives it as -3.
  type(field("branchCount"), QStringLiteral("-3"));
  EXPECT_EQ(in<FormTextField>(kDialog, "orgField_branchCount")->errorText(),
            QStringLiteral("Значение не может быть отрицательным"));
  type(field("fullName"), QString());
  EXPECT_TRUE(in<FormTextField>(kDialog, "orgField_fullName")->errorText());
  EXPECT_EQ(field("ogrnDate")->placeholderText(), QStringLiteral("YYYY-MM-DD"));

  // Marked fields do not stop the save: the caller checks what it requires.
  test::click(save());
  test::runTask(std::move(task));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front().kpp, QStringLiteral("123456789"));
  EXPECT_EQ(saved.front().branchCount, -3);
  // The emptied name is sent as an empty text, not replaced by the name the form was opened with.
  EXPECT_EQ(saved.front().fullName, QString());
}

// Day, month and time are padded to two digits, as in 01/06/2021 08:05:09, but the year is not
// padded to four: 987 stays 987. A missing date is written as a dash.
TEST(OrgFormBuildersTest, ReadOnlyDatesShowDayMonthYearAndTime) {
  EXPECT_EQ(org_form::formatReadonlyDate(std::nullopt), QStringLiteral("-"));
  EXPECT_EQ(org_form::formatReadonlyDate(
                MicroDateTime::fromCalendarFields(2021, 6, 1, 8, 5, 9, 0, MicroDateTime::Zone::Local)),
            QStringLiteral("01/06/2021 08:05:09"));
  EXPECT_EQ(org_form::formatReadonlyDate(
                MicroDateTime::fromCalendarFields(987, 12, 31, 23, 59, 0, 0, MicroDateTime::Zone::Local)),
            QStringLiteral("31/12/987 23:59:00"));
}

}  // namespace
