/*
 * Opens the stock dialogs on a host window and drives them with clicks and keys, checking what
 * reaches each dialog's callback. A show function returns a task that stays pending while the
 * dialog is open; the test works the widgets, then hands the task to runTask to see it finish. The
 * callbacks record their arguments in locals of the test and answer true to let the dialog close
 * or false to keep it open. Those locals are captured by reference, so each task has to finish
 * before its test returns.
 */
#include <QApplication>
#include <QClipboard>
#include <QLineEdit>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <vector>

#include "helpers/widgets/kit/picker_list.h"
#include "helpers/widgets/stocks/stock_dialog_builders.h"
#include "helpers/widgets/stocks/stock_dialogs.h"
#include "support/dialog_host.h"
#include "support/outside_field_text.h"
#include "support/task_gate.h"
#include "widgets/custom_switch.h"

namespace {

using namespace std::chrono_literals;

// Each helper searches the named dialog again when called, so a test need not keep a pointer to a
// widget that may be gone once its dialog closes.
class StockDialogsTest : public test::DialogHostTest {
 protected:
  FormPrimaryButton* save(const char* dialogName) {
    return in<FormPrimaryButton>(dialogName, "dialogSaveButton");
  }
  FormOutlinedButton* cancel(const char* dialogName) {
    return in<FormOutlinedButton>(dialogName, "dialogCancelButton");
  }
  QLineEdit* name(const char* dialogName) { return in<QLineEdit>(dialogName, "stockNameField"); }
};

// shortName stays unset, which forces the dialog to fall back to fullName when it names the stock.
Org orgWithoutShortName() {
  Org o;
  o.inn = QStringLiteral("7701234567");
  o.fullName = QStringLiteral("ООО «Ромашка»");
  return o;
}

TEST_F(StockDialogsTest, ATopLevelStockIsNamedAfterItsOrganisation) {
  std::vector<std::pair<QString, QString>> created;
  // The captures of a coroutine lambda live in the lambda object, not in the coroutine's own
  // frame. The callback is therefore a local declared before the task, and it outlives the run.
  CreateTopLevelStockCallback onCreate = [&](const QString& inn, const QString& name) -> QCoro::Task<bool> {
    created.emplace_back(inn, name);
    co_return true;
  };
  Org picked;
  picked.inn = QStringLiteral("7800000000");
  picked.fullName = QStringLiteral("АО «Лютик»");
  picked.shortName = QStringLiteral("Лютик");
  picked.source = QStringLiteral("db");
  // picked is captured by reference and read when the search runs, so assigning to it later
  // changes what the next search finds.
  OrgSearchFunction search = [&](const QString&) -> QCoro::Task<QList<Org>> { co_return QList<Org>{picked}; };

  auto task = showCreateTopLevelStockDialog(&window, orgWithoutShortName(), onCreate, search);
  const char* d = "createTopLevelStockDialog";
  EXPECT_TRUE(save(d)->isEnabled()) << "opened with an organisation";
  test::click(in(d, "boxClearButton"));
  EXPECT_FALSE(save(d)->isEnabled()) << "cleared: nothing to name the stock after";
  // Enter goes to whichever widget has the focus, or to the dialog itself when none has, so the
  // check does not depend on where clearing the box left the focus.
  pressEnter(dialog(d)->focusWidget() ? dialog(d)->focusWidget() : dialog(d));
  EXPECT_TRUE(created.empty());

  // The organisation search picks registry organisations too.
  test::click(in(d, "boxAddButton"));
  auto* list = in<PickerListView>("orgSearchDialog", "orgSearchList");
  keys(in<QLineEdit>("orgSearchDialog", "pickerSearchEdit"), QStringLiteral("лют"));
  ASSERT_TRUE(test::waitUntil([&] { return list->pickerModel()->rows().size() == 1; }));
  // An item view takes mouse events on its viewport, and rowRect is used in those coordinates, so
  // the click is sent there and not to the list itself.
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowRect(0).center());
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("orgSearchDialog"); }));
  EXPECT_TRUE(save(d)->isEnabled());
  test::click(in(d, "boxClearButton"));

  // Back to an organisation without a short name: the full name names the stock.
  test::click(in(d, "boxAddButton"));
  // Swapped before the typing below starts a search, so that search returns the organisation
  // without a short name.
  picked = orgWithoutShortName();
  list = in<PickerListView>("orgSearchDialog", "orgSearchList");
  keys(in<QLineEdit>("orgSearchDialog", "pickerSearchEdit"), QStringLiteral("ром"));
  ASSERT_TRUE(test::waitUntil([&] { return list->pickerModel()->rows().size() == 1; }));
  QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->rowRect(0).center());
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("orgSearchDialog"); }));
  test::click(save(d));
  test::runTask(std::move(task));
  ASSERT_EQ(created.size(), 1u);
  // One entry in total also proves that the earlier Enter and the two picks created nothing by
  // themselves.
  EXPECT_EQ(created[0], std::make_pair(QStringLiteral("7701234567"), QStringLiteral("ООО «Ромашка»")));
}

TEST_F(StockDialogsTest, TheChildStockNeedsAName) {
  std::vector<std::pair<QString, bool>> created;
  CreateSubStockCallback onCreate = [&](const QString& name, bool isProvider) -> QCoro::Task<bool> {
    created.emplace_back(name, isProvider);
    co_return true;
  };
  auto task = showCreateSubStockDialog(&window, true, onCreate, QStringLiteral("Главный склад"));
  const char* d = "createSubStockDialog";
  EXPECT_TRUE(in<CustomSwitch>(d, "stockProviderSwitch")->value()) << "starts as passed in";
  EXPECT_FALSE(save(d)->isEnabled());
  keys(name(d), QStringLiteral("   "));
  EXPECT_FALSE(save(d)->isEnabled()) << "blanks are no name";
  pressEnter(name(d));
  // Gives the event loop time to run a callback started by mistake; checked at once, the list
  // could be empty merely because nothing had run yet.
  wait(20ms);
  EXPECT_TRUE(created.empty()) << "Enter with blanks does nothing";
  type(name(d), QStringLiteral("  Секция 1 "));
  EXPECT_TRUE(save(d)->isEnabled()) << "Save follows the typing";
  pressEnter(name(d));
  test::runTask(std::move(task));
  ASSERT_EQ(created.size(), 1u);
  // The blanks at both ends are dropped while the one inside stays: "  Секция 1 " arrives as
  // "Секция 1". The true is the provider flag passed in on opening.
  EXPECT_EQ(created[0], std::make_pair(QStringLiteral("Секция 1"), true));
}

TEST_F(StockDialogsTest, ARefusedRenameKeepsTheDialogOpenAndUsable) {
  std::vector<QString> renames;
  // Read by the callback when it runs, so one callback can refuse the first rename and accept the
  // second.
  bool answer = false;
  RenameStockCallback onRename = [&](const QString& name) -> QCoro::Task<bool> {
    renames.push_back(name);
    co_return answer;
  };
  auto task = showEditStockDialog(&window, QStringLiteral("Склад"), onRename);
  const char* d = "editStockDialog";
  EXPECT_EQ(name(d)->text(), QStringLiteral("Склад"));
  type(name(d), QString());
  EXPECT_TRUE(save(d)->isEnabled()) << "an empty name is the callback's to refuse";
  test::click(save(d));
  ASSERT_TRUE(test::waitUntil([&] { return !renames.empty(); }));
  // The callback records the name before it answers. The dialog still needs a moment to take the
  // refusal in and enable its buttons again.
  wait(20ms);
  EXPECT_EQ(renames, std::vector<QString>{QString()});
  EXPECT_TRUE(isOpen(d));
  EXPECT_TRUE(save(d)->isEnabled());
  EXPECT_FALSE(save(d)->isLoading());
  EXPECT_TRUE(cancel(d)->isEnabled());

  answer = true;
  type(name(d), QStringLiteral("Склад 2"));
  test::click(save(d));
  test::runTask(std::move(task));
  EXPECT_EQ(renames.back(), QStringLiteral("Склад 2"));
}

// A stock's name or a supply plan's note longer than a one-line field keeps (32,767 characters) was cut
// in its field and sent cut from the dialog saved untouched: it shows read-only with the note that it is
// too long to edit here, and goes back whole.
TEST_F(StockDialogsTest, AnOverlongNameOrNoteGoesBackWholeFromItsDialog) {
  const QString text = test::overlongName();
  std::vector<QString> renames;
  RenameStockCallback onRename = [&](const QString& renamed) -> QCoro::Task<bool> {
    renames.push_back(renamed);
    co_return true;
  };
  auto rename = showEditStockDialog(&window, text, onRename);
  EXPECT_TRUE(test::showsTooLongToEdit(name("editStockDialog")));
  test::click(save("editStockDialog"));
  test::runTask(std::move(rename));
  ASSERT_EQ(renames.size(), 1u);
  // Compared inside EXPECT_TRUE so that a failure prints a length; EXPECT_EQ would print both
  // overlong texts.
  EXPECT_TRUE(renames[0] == text) << renames[0].size() << " characters sent";

  std::vector<std::pair<QString, std::optional<QString>>> saved;
  EditSupplyPlanCallback onSave = [&](const QString& quantity,
                                      const std::optional<QString>& note) -> QCoro::Task<bool> {
    saved.emplace_back(quantity, note);
    co_return true;
  };
  auto edit = showEditSupplyPlanDialog(&window, text, QStringLiteral("10"), onSave, QStringLiteral("Болт М8"),
                                       QStringLiteral("Поставщик 1"));
  const char* d = "editSupplyPlanDialog";
  EXPECT_TRUE(test::showsTooLongToEdit(in<QLineEdit>(d, "supplyPlanNoteField")));
  EXPECT_EQ(in<QLineEdit>(d, "supplyPlanQuantityField")->placeholderText(),
            tr_(QStringLiteral("ws_supply_plan_quantity")));
  test::click(save(d));
  test::runTask(std::move(edit));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved[0].first, QStringLiteral("10"));
  // An absent note compares unequal to the text and is reported as 0 characters.
  EXPECT_TRUE(saved[0].second == text) << saved[0].second.value_or(QString()).size() << " characters sent";
}

TEST_F(StockDialogsTest, NothingRunsTwiceWhileACallbackIsPending) {
  test::TaskGate gate;
  int calls = 0;
  RenameStockCallback onRename = [&](const QString&) -> QCoro::Task<bool> {
    // Counted before the wait on the gate, so a second call shows up even while the first is still
    // suspended.
    ++calls;
    co_await gate.wait();
    co_return true;
  };
  auto task = showEditStockDialog(&window, QStringLiteral("Склад"), onRename);
  const char* d = "editStockDialog";
  test::click(save(d));
  // There is no wait in between: the callback has to start within the click, and the loading state
  // checked next has to be set by then.
  ASSERT_EQ(calls, 1);
  EXPECT_TRUE(save(d)->isLoading());
  EXPECT_FALSE(save(d)->isEnabled());
  EXPECT_FALSE(cancel(d)->isEnabled());
  // Enter, Save and Cancel are each tried while the answer is pending; none may call the callback
  // again or close the dialog.
  pressEnter(name(d));
  test::click(save(d));
  test::click(cancel(d));
  wait(20ms);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(isOpen(d));
  // The callback is suspended on the gate, so the gate has to open before runTask can see the task
  // finish.
  gate.open();
  test::runTask(std::move(task));
  EXPECT_EQ(calls, 1);
}

TEST_F(StockDialogsTest, TheSupplyPlanQuantityKeepsItsLeadingNumber) {
  // The filter keeps the longest start that reads as a number. "12.5.3" stops at its second point,
  // "1,2.3" stops too because comma and point share the one separator allowed, and "a12" keeps
  // nothing because it starts with a letter. ".5" shows that no digit is needed before the
  // separator.
  const struct {
    const char* typed;
    const char* kept;
  } cases[] = {{"12.5.3", "12.5"}, {"a12", ""},    {"2,5", "2,5"},
               {"1,2.3", "1,2"},   {"12x5", "12"}, {".5", ".5"}};
  for (const auto& c : cases) {
    EXPECT_EQ(supplyPlanQuantityFilter(QString::fromUtf8(c.typed)), QString::fromUtf8(c.kept)) << c.typed;
  }

  std::vector<std::pair<QString, std::optional<QString>>> saved;
  EditSupplyPlanCallback onSave = [&](const QString& quantity,
                                      const std::optional<QString>& note) -> QCoro::Task<bool> {
    saved.emplace_back(quantity, note);
    // The new entry is already counted here: the first save answers 1 > 1, which is false, and the
    // second answers 2 > 1, which is true.
    co_return saved.size() > 1;
  };
  auto task = showEditSupplyPlanDialog(&window, QStringLiteral("срочно"), QStringLiteral("10"), onSave,
                                       QStringLiteral("Болт М8"), QStringLiteral("Поставщик 1"));
  const char* d = "editSupplyPlanDialog";
  // A refusal keeps the dialog; one closed by mistake would delete the fields typed into next.
  const QPointer<QLineEdit> quantity = in<QLineEdit>(d, "supplyPlanQuantityField");
  const QPointer<QLineEdit> note = in<QLineEdit>(d, "supplyPlanNoteField");
  ASSERT_TRUE(quantity && note);
  EXPECT_EQ(quantity->text(), QStringLiteral("10"));
  EXPECT_EQ(note->text(), QStringLiteral("срочно"));
  QApplication::clipboard()->setText(QStringLiteral("12.5.3"));
  quantity->selectAll();
  // A paste brings the whole text in one change, not key by key, and has to pass through the same
  // filter.
  quantity->paste();
  EXPECT_EQ(quantity->text(), QStringLiteral("12.5"));
  type(quantity, QStringLiteral("x"));
  EXPECT_EQ(quantity->text(), QString()) << "a letter first leaves nothing";
  type(quantity, QString());
  EXPECT_TRUE(save(d)->isEnabled());
  test::click(save(d));
  // Enter is a second way to save, so it is tried with the empty quantity as well as the button.
  pressEnter(quantity);
  wait(20ms);
  EXPECT_TRUE(saved.empty()) << "an empty quantity sends nothing";

  ASSERT_TRUE(quantity && note);
  type(quantity, QStringLiteral("2,5"));
  type(note, QStringLiteral("   "));
  test::click(save(d));
  ASSERT_TRUE(test::waitUntil([&] { return saved.size() == 1; }));
  EXPECT_EQ(saved[0], std::make_pair(QStringLiteral("2,5"), std::optional<QString>()))
      << "the comma stays, the blank note is absent";
  // The entry is stored before the refusal reaches the dialog, so the dialog gets time to close by
  // mistake before it is checked.
  wait(20ms);
  EXPECT_TRUE(isOpen(d)) << "refused";
  ASSERT_TRUE(note);
  type(note, QStringLiteral(" позже "));
  // Enter in the note field saves too, not just Enter in the quantity.
  pressEnter(note);
  test::runTask(std::move(task));
  EXPECT_EQ(saved[1], std::make_pair(QStringLiteral("2,5"), std::optional<QString>(QStringLiteral("позже"))));
}

}  // namespace
