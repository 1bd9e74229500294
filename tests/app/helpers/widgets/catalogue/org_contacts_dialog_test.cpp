/*
 * Drives the dialogs that list an organisation's phones and e-mails through their own widgets,
 * with coroutine callbacks standing where the service would answer. The fixture holds what those
 * callbacks return and what they were called with, so a test sets the answers, clicks and types,
 * then compares the recorded calls, the visible tiles and the messages. A dialog runs as a task
 * that stays pending while the test works in it. The list's cancel button ends it, and the task's
 * result is the list as it stands then, so the click has to come before runTask takes the result.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QStackedWidget>

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <stdexcept>
#include <tuple>
#include <vector>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/catalogue/org_contacts_dialog.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/my_text.h"
#include "support/dialog_host.h"
#include "support/run_task.h"
#include "support/shown_messages.h"
#include "support/task_gate.h"
#include "support/thread_cpu.h"
#include "support/ui_test_support.h"

namespace {

using namespace std::chrono_literals;

// An unset optional and an empty list are different inputs: the first leaves the organisation
// without a list, the second gives it one with nothing in it. The tax number is the one the create
// callback expects.
Org orgWith(std::optional<QStringList> phones, std::optional<QStringList> emails = std::nullopt) {
  Org org;
  org.inn = QStringLiteral("7701234567");
  org.fullName = QStringLiteral("ООО Ромашка");
  org.phones = std::move(phones);
  org.emails = std::move(emails);
  return org;
}

// Records every call of the four contact callbacks; the answers are set by the test.
class ContactsDialogTest : public test::DialogHostTest {
 protected:
  // Tests that wait for the same message twice clear this in between, or the second wait would be
  // met by the first message.
  test::ShownMessages messages;

  // The tiles currently in the list, in order.
  QList<QWidget*> tiles(const char* dialogName) {
    // With no such dialog or list the result is empty, not a failure, so this can be polled by
    // waitUntil before the list exists.
    auto* scroll = in<QWidget>(dialogName, "contactList");
    QList<QWidget*> out;
    if (!scroll) return out;
    for (auto* tile : scroll->findChildren<QWidget*>(QStringLiteral("contactTile"))) {
      // findChildren also returns hidden widgets. In Qt a widget counts as visible only when its
      // ancestors are shown, so tiles on a page that is not the current one are left out, while
      // tiles merely scrolled out of view stay in.
      if (tile->isVisible()) out.append(tile);
    }
    return out;
  }
  // The value a tile shows (cut with an ellipsis to its width where it is long).
  static QString tileText(QWidget* tile) {
    // fullText is the value before it is cut to the width; text may end in an ellipsis, which
    // would make comparisons depend on the font.
    return tile->findChild<ElidedDataLabel*>(QStringLiteral("contactTileText"))->fullText();
  }
  // Joins the tiles in their order, so one comparison covers the values, their order and repeated
  // entries.
  QString shownList(const char* dialogName) {
    QStringList texts;
    for (QWidget* tile : tiles(dialogName)) texts.append(tileText(tile));
    return texts.join(QStringLiteral(" | "));
  }

  // The callbacks record a call before they answer, so refused calls appear here as well.
  std::vector<QString> created;
  std::vector<QString> deleted;
  std::vector<std::pair<QString, QString>> updated;
  // Shared by create, remove and update and read at the time of the call, so a test can change it
  // while the dialog is open.
  bool answer = true;
  QStringList fetched;
  // Takes precedence over fetched.
  bool fetchFails = false;

  // The lambdas capture the fixture, which outlives the test body and with it the task that calls
  // them.
  OrgContactCreateCallback create = [this](QString inn, QString value) -> QCoro::Task<bool> {
    EXPECT_EQ(inn, QStringLiteral("7701234567"));
    created.push_back(value);
    co_return answer;
  };
  OrgContactDeleteCallback remove = [this](QString, QString value) -> QCoro::Task<bool> {
    deleted.push_back(value);
    co_return answer;
  };
  OrgContactGetCallback get = [this](QString) -> QCoro::Task<QStringList> {
    // Thrown inside a coroutine, so it is kept in the task and reaches whoever awaits it.
    if (fetchFails) throw std::runtime_error("offline");
    // Hands out a copy, so fetched can still be compared with the dialog's result at the end of a
    // test.
    co_return QStringList(fetched);
  };
  OrgContactUpdateCallback update = [this](QString, QString oldValue, QString newValue) -> QCoro::Task<bool> {
    updated.emplace_back(oldValue, newValue);
    co_return answer;
  };
};

// A number is stored as eleven digits beginning with 8 and shown grouped. A typed leading 7
// becomes 8, ten digits get an 8 in front, and a number already beginning with 8 stays as it is:
// 79991234567 and 9991234567 both end as 89991234567.
TEST_F(ContactsDialogTest, PhonesAreTypedGroupedAndSavedInStorageForm) {
  fetched = {QStringLiteral("81230000000")};
  auto task = showOrgPhonesDialog(&window, create, remove, get, update, orgWith(std::nullopt));
  ASSERT_TRUE(test::waitUntil([&] { return tiles("orgPhonesDialog").size() == 1; }));
  EXPECT_EQ(shownList("orgPhonesDialog"), QStringLiteral("8 (123) 000-00-00"));

  struct Case {
    const char* typed;
    const char* shown;
    const char* stored;
  };
  const Case cases[] = {{"79991234567", "8 (999) 123-45-67", "89991234567"},
                        {"9991234567", "8 (999) 123-45-67", "89991234567"},
                        {"89997654321", "8 (999) 765-43-21", "89997654321"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    test::click(in<QWidget>("orgPhonesDialog", "contactAddButton"));
    QLineEdit* edit = in<QLineEdit>("orgPhoneFormDialog", "contactEdit");
    ASSERT_NE(edit, nullptr);
    keys(edit, QString::fromLatin1(c.typed));
    // The grouping is already in the field while typing, before Enter saves anything.
    EXPECT_EQ(edit->text(), QString::fromUtf8(c.shown));
    pressEnter(edit);
    // The second row stores the same number as the first, so this condition already holds from the
    // row before. The message awaited next is what shows that the row's own save is done.
    ASSERT_TRUE(
        test::waitUntil([&] { return !created.empty() && created.back() == QString::fromLatin1(c.stored); }));
    ASSERT_TRUE(
        test::waitUntil([&] { return messages.last() == tr_(QStringLiteral("admin_org_phone_added")); }));
    // Without this the next row would find the old message and go on before its number was added.
    messages.clear();
  }
  // One fetched number and three added ones; the repeated number keeps a tile of its own.
  ASSERT_TRUE(test::waitUntil([&] { return tiles("orgPhonesDialog").size() == 4; }));
  EXPECT_EQ(shownList("orgPhonesDialog"),
            QStringLiteral("8 (123) 000-00-00 | 8 (999) 123-45-67 | 8 (999) 123-45-67 | 8 (999) 765-43-21"));

  test::click(in<QWidget>("orgPhonesDialog", "contactCancelButton"));
  const QStringList finalList = test::runTask(std::move(task));
  // The result is in storage form, while the tiles of the same numbers show the grouped form.
  EXPECT_EQ(finalList, (QStringList{"81230000000", "89991234567", "89991234567", "89997654321"}));
}

TEST_F(ContactsDialogTest, ThePhoneFormRefusesWhatIsNoNumber) {
  // The texts of the Russian interface.
  test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("ru"))));
  auto task = showOrgPhonesDialog(&window, create, remove, get, update, orgWith(std::nullopt));
  test::click(in<QWidget>("orgPhonesDialog", "contactAddButton"));
  // A refusal keeps the form; one closed by mistake would delete the field typed into next.
  const QPointer<QLineEdit> edit = in<QLineEdit>("orgPhoneFormDialog", "contactEdit");
  // An empty field and a number cut short at six digits are refused with the same text.
  for (const char* typed : {"", "899912"}) {
    SCOPED_TRACE(typed);
    ASSERT_TRUE(edit);
    type(edit, QString::fromLatin1(typed));
    test::click(in<QWidget>("orgPhoneFormDialog", "saveButton"));
    ASSERT_TRUE(
        test::waitUntil([&] { return messages.last() == QStringLiteral("Неверный формат телефона"); }));
    messages.clear();
    EXPECT_TRUE(isOpen("orgPhoneFormDialog"));
  }
  test::click(in<QWidget>("orgPhoneFormDialog", "cancelButton"));
  // Gives a late call time to arrive; checked at once, the empty list would prove little.
  wait(30ms);
  EXPECT_TRUE(created.empty()) << "nothing reaches the callbacks";
  test::click(in<QWidget>("orgPhonesDialog", "contactCancelButton"));
  // The fetch answered with an empty list and nothing was added, so the result is empty.
  EXPECT_TRUE(test::runTask(std::move(task)).isEmpty());
}

// Saving an unchanged number is not skipped: update gets the same value as old and new.
TEST_F(ContactsDialogTest, EditingToTheSameValueStillUpdatesAndDeleteAsksFirst) {
  fetched = {QStringLiteral("89991234567"), QStringLiteral("81230000000")};
  auto task = showOrgPhonesDialog(&window, create, remove, get, update, orgWith(std::nullopt));
  ASSERT_TRUE(test::waitUntil([&] { return tiles("orgPhonesDialog").size() == 2; }));

  test::click(tiles("orgPhonesDialog").at(0));
  QLineEdit* edit = in<QLineEdit>("orgPhoneFormDialog", "contactEdit");
  EXPECT_EQ(edit->text(), QStringLiteral("8 (999) 123-45-67"));
  test::click(in<QWidget>("orgPhoneFormDialog", "saveButton"));
  // update records the pair and answers without suspending, so once the pair is seen its true
  // answer has been given, and the change of answer below touches the deletes alone.
  ASSERT_TRUE(test::waitUntil([&] { return updated.size() == 1; }));
  EXPECT_EQ(updated.front(), std::make_pair(QStringLiteral("89991234567"), QStringLiteral("89991234567")));

  // A refused delete leaves the form open; a confirmed one closes it and the list loses the value.
  answer = false;
  // The list has to be showing its tiles again before one can be clicked by position.
  ASSERT_TRUE(test::waitUntil([&] { return tiles("orgPhonesDialog").size() == 2; }));
  test::click(tiles("orgPhonesDialog").at(1));
  test::click(in<QWidget>("orgPhoneFormDialog", "deleteButton"));
  test::click(in<QWidget>("deleteConfirmDialog", "confirmDeleteButton"));
  ASSERT_TRUE(test::waitUntil([&] { return deleted.size() == 1; }));
  // The call is recorded before its answer is handled, so the form is given time to close wrongly
  // before it is checked.
  wait(30ms);
  EXPECT_TRUE(isOpen("orgPhoneFormDialog"));
  answer = true;
  test::click(in<QWidget>("orgPhoneFormDialog", "deleteButton"));
  test::click(in<QWidget>("deleteConfirmDialog", "confirmDeleteButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("orgPhoneFormDialog"); }));
  // Two entries for one number: the refused attempt and the confirmed one.
  EXPECT_EQ(deleted, (std::vector<QString>{"81230000000", "81230000000"}));
  ASSERT_TRUE(test::waitUntil([&] { return tiles("orgPhonesDialog").size() == 1; }));
  // The message may follow the list's repaint by a turn of the event loop.
  EXPECT_TRUE(
      test::waitUntil([&] { return messages.last() == tr_(QStringLiteral("admin_org_phone_deleted")); }));

  test::click(in<QWidget>("orgPhonesDialog", "contactCancelButton"));
  // get would still answer with both numbers, so the shorter list comes from the confirmed delete
  // and not from another fetch.
  EXPECT_EQ(test::runTask(std::move(task)), QStringList{QStringLiteral("89991234567")});
}

TEST_F(ContactsDialogTest, EmailListShowsTheSpinnerThenTheEmptyText) {
  // Holds the fetch open, which makes the spinner a state the test can look at instead of a moment
  // it might miss. It is declared before the task, so it outlives the callback that refers to it.
  test::TaskGate gate;
  OrgContactGetCallback slowGet = [&](QString) -> QCoro::Task<QStringList> {
    co_await gate.wait();
    co_return QStringList();
  };
  auto task = showOrgEmailsDialog(&window, create, remove, slowGet, update, orgWith(std::nullopt));
  auto* area = in<QStackedWidget>("orgEmailsDialog", "contactListArea");
  EXPECT_TRUE(in<QWidget>("orgEmailsDialog", "contactListSpinner")->isVisible());
  gate.open();
  // The list area is a stack of pages; the page with the empty text must become the current one
  // once the fetch has answered.
  ASSERT_TRUE(test::waitUntil(
      [&] { return area->currentWidget()->objectName() == QStringLiteral("contactListEmpty"); }));
  EXPECT_EQ(in<MyText>("orgEmailsDialog", "contactListEmpty")->text(), QStringLiteral("admin_org_no_emails"));

  // Blanks are refused; text that is no address is passed on as typed, trimmed.
  test::click(in<QWidget>("orgEmailsDialog", "contactAddButton"));
  const QPointer<QLineEdit> edit = in<QLineEdit>("orgEmailFormDialog", "contactEdit");
  ASSERT_TRUE(edit);
  type(edit, QStringLiteral("   "));
  pressEnter(edit);
  ASSERT_TRUE(test::waitUntil([&] { return messages.last() == tr_(QStringLiteral("admin_email_invalid")); }));
  EXPECT_TRUE(created.empty());
  ASSERT_TRUE(edit) << "a refused address keeps the form";
  type(edit, QStringLiteral(" not-an-address "));
  // The mark is a hint and no barrier: the Enter that follows still sends the text.
  EXPECT_TRUE(in<QWidget>("orgEmailFormDialog", "fieldError")->isVisible()) << "the field is marked";
  pressEnter(edit);
  ASSERT_TRUE(test::waitUntil([&] { return created.size() == 1; }));
  EXPECT_EQ(created.front(), QStringLiteral("not-an-address"));
  test::click(in<QWidget>("orgEmailsDialog", "contactCancelButton"));
  EXPECT_EQ(test::runTask(std::move(task)), QStringList{QStringLiteral("not-an-address")});
}

TEST_F(ContactsDialogTest, AFailedFetchShowsTheOrganisationsOwnListAndAFalseAnswerChangesNothing) {
  // The fetch throws, so the address the organisation was opened with is the one source left for
  // the list.
  fetchFails = true;
  answer = false;
  auto task = showOrgEmailsDialog(&window, create, remove, get, update,
                                  orgWith(std::nullopt, QStringList{QStringLiteral("a@romashka.ru")}));
  ASSERT_TRUE(test::waitUntil([&] { return tiles("orgEmailsDialog").size() == 1; }));
  EXPECT_EQ(shownList("orgEmailsDialog"), QStringLiteral("a@romashka.ru"));
  test::click(in<QWidget>("orgEmailsDialog", "contactAddButton"));
  keys(in<QLineEdit>("orgEmailFormDialog", "contactEdit"), QStringLiteral("b@romashka.ru"));
  test::click(in<QWidget>("orgEmailFormDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return created.size() == 1; }));
  // The refusal must have been handled before the unchanged count means anything: one tile before,
  // one after.
  wait(30ms);
  EXPECT_EQ(tiles("orgEmailsDialog").size(), 1);
  EXPECT_TRUE(in<QWidget>("orgEmailsDialog", "contactAddButton")->isEnabled()) << "busy is cleared";
  test::click(in<QWidget>("orgEmailsDialog", "contactCancelButton"));
  EXPECT_EQ(test::runTask(std::move(task)), QStringList{QStringLiteral("a@romashka.ru")});
}

// An answer of thousands of values, one of a megabyte (a broken or hostile service): the list builds tiles
// for the first hundred, each showing at most a thousand characters, and says how many there are, in the
// language of the moment, within the bound of the interface thread's work (7.1 s sanitized when every
// value had a tile); every value is still the dialog's answer, whole.
TEST_F(ContactsDialogTest, ThousandsOfValuesListTheFirstHundredAndSayHowManyThereAre) {
  // The first a megabyte long, as a broken service may send it: its tile shows its start.
  fetched.append(QString(1 << 20, u'a') + QStringLiteral("@romashka.ru"));
  // Adds 1999 values to the long one, 2000 in all.
  for (int i = 1; i < 2000; ++i) fetched.append(QStringLiteral("user%1@romashka.ru").arg(i));
  test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("en"))));
  // Measures the processor time of this thread and not the clock, so waiting and other load count
  // less. The language is switched before it, to stay out of the measurement.
  const qint64 started = test::threadCpuMs();
  auto task = showOrgEmailsDialog(&window, create, remove, get, update, orgWith(std::nullopt, QStringList{}));
  ASSERT_TRUE(test::waitUntil([&] { return !tiles("orgEmailsDialog").isEmpty(); }));
  (void)test::shownDialog(&window)->grab();
  // The grab above renders the dialog, so painting the tiles is part of the measured work.
  const qint64 ms = test::threadCpuMs() - started;
  std::cout << "  2,000 e-mails: " << ms << " ms" << std::endl;
  EXPECT_LT(ms, test::kHostileBoundMs / 5);
  EXPECT_EQ(tiles("orgEmailsDialog").size(), 100);
  // tileText reads the full text, so the cut checked here, a thousand characters and one more, is
  // made before any shortening to the tile's width.
  EXPECT_LE(tileText(tiles("orgEmailsDialog").first()).size(), 1001);
  auto* note = in<MyText>("orgEmailsDialog", "contactsListedNote");
  ASSERT_NE(note, nullptr);
  EXPECT_EQ(note->text(), QStringLiteral("The first 100 of 2000 are listed"));
  // A switch of language restyles the program (as its notifier does on the switch).
  test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QStringLiteral("ru"))));
  AppStyle::restyle();
  // The same pointer is read again, so the existing note has to change its text in place when the
  // program is restyled.
  EXPECT_EQ(note->text(), QStringLiteral("Показаны первые 100 из 2000"));

  test::click(in<QWidget>("orgEmailsDialog", "contactCancelButton"));
  // Compares all 2000 values with the uncut first one, over a million characters long: limits on
  // what is shown must not reach the result.
  EXPECT_EQ(test::runTask(std::move(task)), fetched);
}

TEST_F(ContactsDialogTest, AValueShowsAsTypedWithinTheListsWidth) {
  // Values of the organisation's own: one that is also a key of the program's texts, one of almost a thousand
  // characters without a break.
  const QString longValue = QString(960, u'b') + QStringLiteral("@romashka.ru");
  struct Case {
    const char* name;
    QStringList values;
  };
  const std::vector<Case> cases = {
      {"ordinary", {QStringLiteral("info@romashka.ru"), QStringLiteral("sales@romashka.ru")}},
      {"a text key", {QStringLiteral("close"), QStringLiteral("admin_org_emails")}},
      {"a thousand characters", {QStringLiteral("info@romashka.ru"), longValue}},
  };
  // Set by the first row, whose ordinary values give the width the later rows must keep. The order
  // of the rows therefore matters.
  std::optional<int> listWidth;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fetched = c.values;
    auto task =
        showOrgEmailsDialog(&window, create, remove, get, update, orgWith(std::nullopt, QStringList{}));
    ASSERT_TRUE(test::waitUntil([&] { return tiles("orgEmailsDialog").size() == c.values.size(); }));
    (void)test::shownDialog(&window)->grab();
    EXPECT_EQ(shownList("orgEmailsDialog"), c.values.join(QStringLiteral(" | ")));
    auto* list = in<QScrollArea>("orgEmailsDialog", "contactList");
    ASSERT_NE(list, nullptr);
    // Every value starts and ends within the list, which is as wide as with ordinary values.
    for (QWidget* tile : tiles("orgEmailsDialog")) {
      auto* text = tile->findChild<ElidedDataLabel*>(QStringLiteral("contactTileText"));
      // Maps the label's left edge into the viewport's coordinates, so 0 and the viewport's width
      // are the bounds for both of its ends.
      const int left = text->mapTo(list->viewport(), QPoint(0, 0)).x();
      EXPECT_GE(left, 0);
      EXPECT_LE(left + text->width(), list->viewport()->width());
      // Compares two conditions and so checks both directions: the long value must end in an
      // ellipsis (U+2026), and the others must be shown uncut.
      EXPECT_EQ(text->text().endsWith(QChar(0x2026)), text->fullText() == longValue);
    }
    if (!listWidth) listWidth = list->width();
    EXPECT_EQ(list->width(), *listWidth);
    // Closes this row's dialog before the next one opens, as widgets are looked up by the dialog's
    // name.
    test::click(in<QWidget>("orgEmailsDialog", "contactCancelButton"));
    EXPECT_EQ(test::runTask(std::move(task)), c.values);
  }
}

}  // namespace
