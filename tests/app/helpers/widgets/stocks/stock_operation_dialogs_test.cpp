/*
 * Drives the receipt, transfer and inventory dialogs through their widgets and checks which
 * quantities, notes and document ids reach the callback. The receipt tests follow one typed
 * quantity through unit conversion and rounding; the table tests follow one quantity cell per
 * product, whose state decides whether the operation can be submitted. As the callbacks write to
 * locals of the test, each dialog's task is run to its end before the test returns, by a true
 * answer or by Cancel. The table tests also need a local storage of their own, set up before the
 * dialog opens.
 */
#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/app_paths.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/widgets/stocks/stock_operation_dialogs.h"
#include "helpers/widgets/table/generic_table.h"
#include "support/dialog_host.h"
#include "support/hostile_answers.h"
#include "support/hostile_texts.h"
#include "support/shown_bounds.h"
#include "support/shown_text_net.h"
#include "support/task_gate.h"

namespace {

using namespace std::chrono_literals;

// A product with two units: the base "шт" with factor 1 and a pack that holds 12 of them. The
// precision is the number of decimals a sent quantity gets.
Product boxedProduct(qint64 precision) {
  Product p;
  p.id = QStringLiteral("p-1");
  p.name = QStringLiteral("Болт М8");
  p.model = QStringLiteral("DIN 933");
  p.article = QStringLiteral("B-8");
  UnitData units;
  units.base = UnitItem{QStringLiteral("шт"), QStringLiteral("штука"), QStringLiteral("1")};
  units.additional.insert(QStringLiteral("pack"),
                          UnitItem{QStringLiteral("уп"), QStringLiteral("упаковка"), QStringLiteral("12")});
  units.precision = precision;
  p.units = units;
  return p;
}

// The documents part as the documents widgets will plug in: here a button that attaches two documents.
struct DocumentsDouble {
  QStringList handedBack = {QStringLiteral("doc-1"), QStringLiteral("doc-2")};
  // One entry for each time a dialog builds its documents part, so a test can check both how often
  // that happened and with which arguments.
  std::vector<OperationDocumentsArgs> built;
  // The returned function keeps a pointer to this object, so the double has to outlive the dialog
  // it is given to.
  OperationDocumentsAttach factory() {
    return [this](const OperationDocumentsArgs& args) -> QWidget* {
      built.push_back(args);
      auto* button = new QPushButton(QStringLiteral("docs"));
      // args is copied into the handler because the reference ends with the factory call, while
      // the click comes later. With the button as context object, the connection goes away
      // together with the button.
      QObject::connect(button, &QPushButton::clicked, button, [args, this] { args.onChanged(handedBack); });
      return button;
    };
  }
};

class ReceiptTest : public test::DialogHostTest {
 protected:
  static constexpr const char* kDialog = "addProductToStockDialog";
  QLineEdit* quantity() { return in<QLineEdit>(kDialog, "receiptQuantityField"); }
  QComboBox* units() { return in<QComboBox>(kDialog, "receiptUnitField"); }
  // QComboBox emits activated when a user chooses an item, not when code sets the index. The
  // signal is therefore emitted by hand after the index is set, as a real choice would do.
  void chooseUnit(int index) {
    units()->setCurrentIndex(index);
    emit units()->activated(index);
  }
  FormPrimaryButton* save() { return in<FormPrimaryButton>(kDialog, "dialogSaveButton"); }
};

TEST_F(ReceiptTest, TheQuantityIsConvertedExactlyToTheBaseUnit) {
  std::vector<ReceiptSave> receipts;
  ReceiptSaveCallback onSave = [&](const ReceiptSave& receipt) -> QCoro::Task<bool> {
    receipts.push_back(receipt);
    co_return false;  // keep the dialog open for the next case
  };
  DocumentsDouble documents;
  AddProductToStockOptions options;
  options.documents = documents.factory();
  auto task = showAddProductToStockDialog(&window, boxedProduct(3), {}, onSave, {}, QStringLiteral("Склад 1"),
                                          options);
  ASSERT_NE(quantity(), nullptr);
  EXPECT_EQ(units()->count(), 2);
  EXPECT_EQ(units()->currentText(), QStringLiteral("шт")) << "the base unit first";
  EXPECT_EQ(quantity()->placeholderText(), QStringLiteral("0.000"));
  ASSERT_EQ(documents.built.size(), 1u);
  EXPECT_EQ(documents.built[0].productName, QStringLiteral("Болт М8"));
  // Holds nothing but blanks and a line break, so every receipt in the loop below has to report
  // the note as absent, not as an empty text.
  in<QPlainTextEdit>(kDialog, "operationNoteField")->setPlainText(QStringLiteral("  \n "));

  // The typed number times the unit's factor, rounded to three decimals. 2.5 packs are 2.5 × 12 =
  // 30.000 pieces, and 0.0001 packs are 0.0012, sent as 0.001 with the blanks around the input
  // ignored. 1.0625 lies exactly between 1.062 and 1.063 and goes up, where rounding half to even
  // would give 1.062.
  const struct {
    int unit;
    const char* typed;
    const char* sent;
  } cases[] = {
      {1, "2.5", "30.000"},     {0, "2.5", "2.500"}, {0, "1.0625", "1.063"},
      {1, " 0.0001 ", "0.001"}, {0, "7", "7.000"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    chooseUnit(c.unit);
    type(quantity(), QString::fromUtf8(c.typed));
    test::click(save());
    // Waiting for the receipt alone is not enough: until the false answer has come back the button
    // is still loading, and the next round's click would be lost.
    ASSERT_TRUE(test::waitUntil([&] { return !receipts.empty() && !save()->isLoading(); }));
    EXPECT_EQ(receipts.back().quantity, QString::fromUtf8(c.sent));
    EXPECT_EQ(receipts.back().productId, QStringLiteral("p-1"));
    EXPECT_EQ(receipts.back().note, std::nullopt);
    EXPECT_EQ(receipts.back().documentIds, std::nullopt);
    EXPECT_TRUE(isOpen(kDialog)) << "a false answer keeps the dialog";
    EXPECT_EQ(quantity()->text(), QString::fromUtf8(c.typed)) << "with its input";
    // Emptied so that the next round's wait is met by its own receipt and not by this one.
    receipts.clear();
  }

  // Not a quantity: the field says so and nothing is sent.
  for (const char* typed : {"1,5", "0", "-2", "abc", "0.000"}) {
    SCOPED_TRACE(typed);
    type(quantity(), QString::fromUtf8(typed));
    // The previous round left the error showing, so this also checks that typing hides it again.
    // The comma of "1,5" is refused here, although the supply plan's quantity accepts one.
    EXPECT_FALSE(in(kDialog, "receiptQuantityError")->isVisible());
    test::click(save());
    wait(20ms);
    EXPECT_TRUE(receipts.empty());
    EXPECT_TRUE(in(kDialog, "receiptQuantityError")->isVisible());
    EXPECT_EQ(quantity()->text(), QString::fromUtf8(typed));
  }

  // A note and documents travel along; blanks around the note are dropped.
  type(quantity(), QStringLiteral("1"));
  in<QPlainTextEdit>(kDialog, "operationNoteField")->setPlainText(QStringLiteral("  партия 5 "));
  test::click(in(kDialog, "operationDocumentsAttach"));
  // The receipt goes out by Enter this time; the rounds above used the button.
  pressEnter(quantity());
  ASSERT_TRUE(test::waitUntil([&] { return !receipts.empty() && !save()->isLoading(); }));
  EXPECT_EQ(receipts.back().note, QStringLiteral("партия 5"));
  EXPECT_EQ(receipts.back().documentIds, documents.handedBack);
  // The callback answers false every time, so Cancel is what ends this task.
  test::click(in(kDialog, "dialogCancelButton"));
  test::runTask(std::move(task));
}

TEST_F(ReceiptTest, PrecisionZeroRoundsHalfAwayFromZero) {
  std::vector<QString> sent;
  ReceiptSaveCallback onSave = [&](const ReceiptSave& receipt) -> QCoro::Task<bool> {
    sent.push_back(receipt.quantity);
    // False for the first receipt, which keeps the dialog open for the second; true for the
    // second, which lets it close.
    co_return sent.size() == 2;
  };
  auto task =
      showAddProductToStockDialog(&window, boxedProduct(0), {}, onSave, {}, QStringLiteral("Склад 1"));
  EXPECT_EQ(quantity()->placeholderText(), QStringLiteral("0."));
  type(quantity(), QStringLiteral("1.5"));
  test::click(save());
  ASSERT_TRUE(test::waitUntil([&] { return sent.size() == 1 && !save()->isLoading(); }));
  type(quantity(), QStringLiteral("2.4"));
  test::click(save());
  test::runTask(std::move(task));
  // 1.5 goes up to 2 and 2.4 goes down to 2. With precision 0 the text sent has no point at all.
  EXPECT_EQ(sent, (std::vector<QString>{QStringLiteral("2"), QStringLiteral("2")}));
}

TEST_F(ReceiptTest, WithoutUnitsTheFactorIsOneAndThePrecisionThree) {
  std::vector<QString> sent;
  ReceiptSaveCallback onSave = [&](const ReceiptSave& receipt) -> QCoro::Task<bool> {
    sent.push_back(receipt.quantity);
    co_return true;
  };
  // units is left unset, so the dialog has neither a factor nor a precision to read and must use
  // its defaults: 7 × 1, sent with three decimals as 7.000.
  Product plain;
  plain.id = QStringLiteral("p-2");
  plain.name = QStringLiteral("Краска");
  auto task = showAddProductToStockDialog(&window, plain, {}, onSave, {}, QStringLiteral("Склад 1"));
  // Asked relative to the dialog, which tells whether the box itself was hidden, whatever the
  // state of the window around it.
  EXPECT_FALSE(units()->isVisibleTo(dialog(kDialog))) << "no units to choose";
  EXPECT_EQ(quantity()->placeholderText(), QStringLiteral("0.00"));
  type(quantity(), QStringLiteral("7"));
  test::click(save());
  test::runTask(std::move(task));
  EXPECT_EQ(sent, std::vector<QString>{QStringLiteral("7.000")});
}

TEST_F(ReceiptTest, ClearingTheProductEmptiesTheQuantityAndDisablesSave) {
  auto task = showAddProductToStockDialog(
      &window, boxedProduct(3), {}, [](const ReceiptSave&) -> QCoro::Task<bool> { co_return true; }, {},
      QStringLiteral("Склад 1"));
  type(quantity(), QStringLiteral("3"));
  // Without a product there is no unit to count in, so the quantity is emptied and hidden along
  // with it; a 3 left behind would otherwise be waiting for the next product picked.
  test::click(in(kDialog, "boxClearButton"));
  EXPECT_FALSE(save()->isEnabled());
  EXPECT_TRUE(quantity()->text().isEmpty());
  EXPECT_FALSE(quantity()->isVisibleTo(dialog(kDialog)));
  EXPECT_NE(in(kDialog, "boxAddButton"), nullptr);
  test::click(in(kDialog, "dialogCancelButton"));
  test::runTask(std::move(task));
}

// Units are named by another user of the workspace: whatever their names, the picker lists each as one
// line within a value's bound, and the unit picked is the one whose whole name it is, though two names
// show alike (they differ past what is shown).
TEST_F(ReceiptTest, TheUnitPickerListsOutsideNamesAsOneLineAndPicksTheWholeOne) {
  constexpr int kBytes = 128 * 1024;
  const struct {
    const char* name;
    std::string text;
  } cases[] = {
      {"a long line", test::unbrokenLine(kBytes)},
      {"many short lines", test::manyShortLines(kBytes)},
      {"bidirectional controls", test::bidiOverrides(kBytes)},
      {"combining marks", test::combiningMarks(kBytes)},
      {"every shape", test::shapedText(test::HostileShape::mixedText, kBytes)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString name = QString::fromStdString(c.text);
    Product product = boxedProduct(3);
    // The two names share their first 128 KiB and differ just in the last word, so what the picker
    // can show of them is the same. Finding the unit again by its shown text could not tell them
    // apart.
    product.units->base.name = name + QStringLiteral(" шт");
    // Uses the key boxedProduct already filled, so this replaces the pack and the count below
    // stays at two.
    product.units->additional.insert(
        QStringLiteral("pack"),
        UnitItem{name + QStringLiteral(" уп"), QStringLiteral("упаковка"), QStringLiteral("12")});
    std::vector<ReceiptSave> receipts;
    ReceiptSaveCallback onSave = [&](const ReceiptSave& receipt) -> QCoro::Task<bool> {
      receipts.push_back(receipt);
      co_return true;
    };
    auto task = showAddProductToStockDialog(&window, product, {}, onSave, {}, QStringLiteral("Склад 1"));
    ASSERT_NE(units(), nullptr);
    ASSERT_EQ(units()->count(), 2);
    for (int i = 0; i < units()->count(); ++i)
      EXPECT_TRUE(test::withinOneShownLine(units()->itemText(i))) << "item " << i;
    EXPECT_TRUE(test::withinOneShownLine(units()->currentText()));
    EXPECT_EQ(units()->currentIndex(), 0) << "the base unit first";
    // Looks at the whole dialog, not just the picker, since a unit's name could also turn up in
    // another label.
    const std::vector<test::ShownTextBreach> breaches = test::shownTextBreaches({dialog(kDialog)});
    EXPECT_TRUE(breaches.empty()) << test::describeBreaches(breaches);

    chooseUnit(1);
    type(quantity(), QStringLiteral("2"));
    test::click(save());
    test::runTask(std::move(task));
    ASSERT_EQ(receipts.size(), 1u);
    // 2 × 12 = 24.000. Had the base unit been taken by mistake, its factor 1 would have given
    // 2.000.
    EXPECT_EQ(receipts[0].quantity, QStringLiteral("24.000")) << "a pack holds twelve";
  }
}

// ----- Transfer and inventory

StockProductEntry entry(const QString& id, const QString& balance) {
  StockProductEntry e;
  e.productId = id;
  e.productName = QStringLiteral("Товар ") + id;
  e.productModel = QStringLiteral("M-") + id;
  e.balance = balance;
  UnitData units;
  units.base.name = QStringLiteral("шт");
  e.productUnits = units;
  return e;
}

// The tables keep their column widths in the local storage.
class TableOperationTest : public test::DialogHostTest {
 protected:
  // The order matters: the preferences path must point into the temporary directory before the
  // storage is initialised, and the reset drops what an earlier test left in it. The host window
  // comes last, when the storage is ready for the dialogs.
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    AppPaths::setPreferencesFileForTesting(_dir.filePath(QStringLiteral("preferences.ini")));
    LocalStorage::resetForTesting();
    test::runTask(LocalStorage::init());
    test::DialogHostTest::SetUp();
  }
  void TearDown() override {
    LocalStorage::resetForTesting();
    AppPaths::resetForTesting();
  }
  // Null when the dialog is not open or has no such cell, so callers check the result before using
  // it.
  QLineEdit* cell(const char* dialogName, const QString& id) {
    AppModalDialog* d = dialog(dialogName);
    return d ? d->findChild<QLineEdit*>(QStringLiteral("qtyCell_") + id) : nullptr;
  }
  // The look of a cell as the dialog stores it on the widget: "normal", "changed" or "invalid". A
  // cell without the property gives an empty string.
  static QString state(QLineEdit* cell) { return cell->property("qtyState").toString(); }

 private:
  // Removes its directory when the fixture is destroyed, which is after TearDown has reset the
  // storage and the path that point into it.
  QTemporaryDir _dir;
};

TEST_F(TableOperationTest, TransferQuantitiesStayWithinTheBalance) {
  int submits = 0;
  StockOperationSubmitCallback onSubmit = [&](const OrderedMap<QString>&, const std::optional<QString>&,
                                              const std::optional<QStringList>&) -> QCoro::Task<bool> {
    ++submits;
    co_return false;
  };
  auto task = showStockProductsOperationDialog(
      &window, onSubmit, {entry(QStringLiteral("a"), QStringLiteral("10"))},
      QStringLiteral("ws_stock_transfer"), QStringLiteral("Со склада Главный"),
      QStringLiteral("ws_stock_transfer"));
  const char* d = "stockTransferDialog";
  // Neither Enter nor a false answer may close the dialog; one closed by mistake would delete its cells.
  const QPointer<QLineEdit> qty = cell(d, QStringLiteral("a"));
  ASSERT_TRUE(qty);
  const QPointer<FormPrimaryButton> submit = in<FormPrimaryButton>(d, "dialogSaveButton");
  // The balance is 10. Both "10" and "10.000" equal it and pass, while "10.5" exceeds it. "2,5"
  // stays in the cell but is not a number here. An empty cell looks normal, yet leaves nothing to
  // transfer, so look and button are checked separately.
  const struct {
    const char* typed;
    const char* look;
    bool enabled;
  } cases[] = {
      {"10", "normal", true},     {"10.5", "invalid", false}, {"0", "invalid", false},
      {"2,5", "invalid", false},  {"2.5", "normal", true},    {"", "normal", false},
      {"10.000", "normal", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    type(qty, QString::fromUtf8(c.typed));
    EXPECT_EQ(state(qty), QString::fromUtf8(c.look));
    EXPECT_EQ(submit->isEnabled(), c.enabled);
  }

  // The letter is dropped and the rest closes up to 12.5, which is over the balance of 10 and so
  // turns the cell red.
  QApplication::clipboard()->setText(QStringLiteral("1a2.5"));
  qty->clear();
  qty->setFocus();
  qty->paste();
  EXPECT_EQ(qty->text(), QStringLiteral("12.5")) << "only digits, points and commas stay";
  EXPECT_EQ(state(qty), QStringLiteral("invalid"));
  // Both the letter and the minus are filtered out, which leaves a valid 3 for the submit below.
  type(qty, QStringLiteral("x-3"));
  EXPECT_EQ(qty->text(), QStringLiteral("3"));

  pressEnter(qty);
  wait(20ms);
  EXPECT_EQ(submits, 0) << "Enter does not submit the table dialogs";
  ASSERT_TRUE(qty && submit);
  test::click(submit);
  // The guard is tested inside the condition as well, because the button could be deleted while
  // the loop is waiting.
  ASSERT_TRUE(test::waitUntil([&] { return submits == 1 && submit && submit->isEnabled(); }));
  EXPECT_TRUE(isOpen(d)) << "a false answer (the target picker cancelled) keeps the dialog";
  ASSERT_TRUE(qty);
  EXPECT_EQ(qty->text(), QStringLiteral("3"));
  EXPECT_EQ(in<QLabel>(d, "operationHeaderLine")->text(), QStringLiteral("Со склада Главный"));
  test::click(in(d, "dialogCancelButton"));
  test::runTask(std::move(task));
}

TEST_F(TableOperationTest, InventorySubmitsEveryCountOnceOneChanged) {
  struct Submit {
    OrderedMap<QString> quantities;
    std::optional<QString> note;
    std::optional<QStringList> ids;
  };
  std::vector<Submit> submits;
  test::TaskGate gate;
  StockOperationSubmitCallback onSubmit = [&](const OrderedMap<QString>& quantities,
                                              const std::optional<QString>& note,
                                              const std::optional<QStringList>& ids) -> QCoro::Task<bool> {
    // Stored before the wait, so the arguments can be checked while the answer is still pending.
    submits.push_back({quantities, note, ids});
    co_await gate.wait();
    // Worked out after the gate opens. The first submit answers false as long as the clicks made
    // in the meantime added no second one; the later submit makes it 2 > 1 and lets the dialog
    // close.
    co_return submits.size() > 1;
  };
  DocumentsDouble documents;
  // Deliberately not in alphabetical order, so that the check of the keys below can tell the
  // products' order from a sorted one.
  const QList<StockProductEntry> products = {entry(QStringLiteral("b"), QStringLiteral("5.000")),
                                             entry(QStringLiteral("a"), QStringLiteral("2")),
                                             entry(QStringLiteral("c"), QStringLiteral("-1"))};
  auto task =
      showInventoryDialog(&window, onSubmit, products, QStringLiteral("Главный"), documents.factory());
  const char* d = "stockInventoryDialog";
  QLineEdit* b = cell(d, QStringLiteral("b"));
  QLineEdit* c = cell(d, QStringLiteral("c"));
  ASSERT_NE(b, nullptr);
  // Cancel is pressed while the answer is awaited: the button is watched through a guard.
  const QPointer<FormPrimaryButton> submit = in<FormPrimaryButton>(d, "dialogSaveButton");
  ASSERT_TRUE(submit);
  EXPECT_EQ(b->text(), QStringLiteral("5.000"));
  EXPECT_EQ(state(c), QStringLiteral("invalid")) << "a negative balance starts red";
  // One invalid count blocks the whole inventory, even though the other two are fine.
  EXPECT_FALSE(submit->isEnabled());
  // The minus is filtered out, so what is left is 1. A negative balance can be shown in a cell but
  // not entered.
  type(c, QStringLiteral("-1"));
  EXPECT_EQ(c->text(), QStringLiteral("1")) << "the minus cannot be typed";
  type(c, QStringLiteral("0"));
  EXPECT_EQ(state(c), QStringLiteral("changed")) << "0 differs from the balance -1";
  EXPECT_TRUE(submit->isEnabled());
  type(c, QStringLiteral("-1"));
  type(c, QString());
  EXPECT_EQ(state(c), QStringLiteral("normal")) << "empty: not red";
  EXPECT_FALSE(submit->isEnabled()) << "but not complete";
  // Fills the cell again: an inventory needs a count in every row, so leaving it empty would keep
  // the button disabled whatever is typed in b.
  type(c, QStringLiteral("0"));

  type(b, QStringLiteral("6"));
  EXPECT_EQ(state(b), QStringLiteral("changed"));
  // Counts are compared as numbers, not as text, so leaving out the zeros does not mark the row as
  // changed.
  type(b, QStringLiteral("5"));
  EXPECT_EQ(state(b), QStringLiteral("normal")) << "5 against 5.000 is no change";
  type(b, QStringLiteral("6"));
  EXPECT_TRUE(submit->isEnabled());

  test::click(in(d, "operationDocumentsAttach"));
  test::click(submit);
  // Checked without a wait, so the callback has to start within the click, and the button and
  // cells have to be locked by then.
  ASSERT_EQ(submits.size(), 1u);
  ASSERT_TRUE(submit);
  EXPECT_FALSE(submit->isEnabled());
  EXPECT_FALSE(b->isEnabled()) << "the cells wait for the answer";
  // Neither click may have an effect while the answer is pending: a second submit would raise the
  // count, and Cancel would close the dialog.
  test::click(submit);
  test::click(in(d, "dialogCancelButton"));
  gate.open();
  ASSERT_TRUE(test::waitUntil([&] { return submit && submit->isEnabled(); }));
  EXPECT_EQ(submits.size(), 1u);
  EXPECT_TRUE(isOpen(d));
  EXPECT_EQ(submits[0].quantities.keys(),
            (QList<QString>{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
  EXPECT_EQ(submits[0].quantities.value(QStringLiteral("b")), QStringLiteral("6"));
  EXPECT_EQ(submits[0].quantities.value(QStringLiteral("a")), QStringLiteral("2")) << "unchanged ones too";
  EXPECT_EQ(submits[0].quantities.value(QStringLiteral("c")), QStringLiteral("0"));
  EXPECT_EQ(submits[0].note, std::nullopt);
  EXPECT_EQ(submits[0].ids, documents.handedBack);

  ASSERT_TRUE(submit);
  // Nothing is edited after the refusal: the counts kept in the cells are still a change and can
  // be sent again. The gate is already open, so this call does not have to be released.
  test::click(submit);
  test::runTask(std::move(task));
  EXPECT_EQ(submits.size(), 2u);
}

// A stock lists as many products as it holds: a quantity cell is made for the rows in sight, and a
// row that comes into sight shows the text typed in it before; every count goes out, seen or not.
TEST_F(TableOperationTest, QuantityCellsFollowTheRowsInSightAndKeepWhatWasTyped) {
  std::vector<OrderedMap<QString>> submits;
  StockOperationSubmitCallback onSubmit = [&](const OrderedMap<QString>& quantities,
                                              const std::optional<QString>&,
                                              const std::optional<QStringList>&) -> QCoro::Task<bool> {
    submits.push_back(quantities);
    co_return true;
  };
  QList<StockProductEntry> products;
  // The id of each product is its row number and each balance is 3, so any row can be named and
  // its expected count is known.
  for (int i = 0; i < 500; ++i) products << entry(QString::number(i), QStringLiteral("3"));
  auto task = showInventoryDialog(&window, onSubmit, products, QStringLiteral("Главный"), {});
  const char* d = "stockInventoryDialog";
  AppModalDialog* shown = dialog(d);
  ASSERT_NE(shown, nullptr);
  // Lets the table lay itself out; which rows are in sight is not known before that.
  wait(50ms);
  // A cell out of sight is hidden at once and deleted at the next turn of the event loop.
  const auto shownCell = [&](const char* id) -> QLineEdit* {
    // A replaced cell may still be waiting for its deletion under the same name, so one name can
    // match two widgets. Taking the visible one avoids reading the old text.
    for (QLineEdit* each : shown->findChildren<QLineEdit*>(QStringLiteral("qtyCell_") + QLatin1String(id)))
      if (each->isVisibleTo(shown)) return each;
    return nullptr;
  };
  const auto cells = [&] {
    int made = 0;
    for (QLineEdit* each : shown->findChildren<QLineEdit*>())
      if (each->objectName().startsWith(QStringLiteral("qtyCell_")) && each->isVisibleTo(shown)) ++made;
    return made;
  };
  EXPECT_GT(cells(), 0);
  EXPECT_LT(cells(), 40) << "a cell for each row in sight, not for each product";
  type(shownCell("0"), QStringLiteral("7"));

  // Scrolls the view inside the table widget, as that is what decides which rows are in sight.
  QTableView* grid = shown->findChild<GenericTable*>(QStringLiteral("operationTable"))->gridView();
  grid->scrollToBottom();
  wait(50ms);
  ASSERT_NE(shownCell("499"), nullptr) << "the last row's cell once it is in sight";
  EXPECT_EQ(shownCell("499")->text(), QStringLiteral("3"));
  EXPECT_EQ(shownCell("1"), nullptr) << "the first rows' cells went with them";
  // The cell in use is exempt from the clean-up, because deleting it would take the focus and the
  // typing away from the user.
  EXPECT_NE(shownCell("0"), nullptr) << "but the one being typed in";
  EXPECT_LT(cells(), 40);
  type(shownCell("499"), QStringLiteral("1"));

  grid->scrollToTop();
  wait(50ms);
  // Looked up again instead of kept in a variable, since a cell fetched before the scrolling may
  // have been deleted.
  ASSERT_NE(shownCell("0"), nullptr);
  EXPECT_EQ(shownCell("0")->text(), QStringLiteral("7")) << "what was typed";
  EXPECT_EQ(state(shownCell("0")), QStringLiteral("changed"));

  test::click(in(d, "dialogSaveButton"));
  test::runTask(std::move(task));
  ASSERT_EQ(submits.size(), 1u);
  // The counts come from the dialog's own record of the rows and not from the widgets, of which
  // fewer than 40 exist in sight at a time.
  EXPECT_EQ(submits[0].keys().size(), 500);
  EXPECT_EQ(submits[0].value(QStringLiteral("0")), QStringLiteral("7"));
  EXPECT_EQ(submits[0].value(QStringLiteral("250")), QStringLiteral("3")) << "a count never seen";
  EXPECT_EQ(submits[0].value(QStringLiteral("499")), QStringLiteral("1"));
}

TEST_F(TableOperationTest, InventoryNeedsAChangedCount) {
  int submits = 0;
  StockOperationSubmitCallback onSubmit = [&](const OrderedMap<QString>&, const std::optional<QString>&,
                                              const std::optional<QStringList>&) -> QCoro::Task<bool> {
    ++submits;
    co_return true;
  };
  // Two balances compared in different ways: "5.000" is a number, while "abc" is not one and has
  // to be handled without blocking the row for good.
  auto task = showInventoryDialog(&window, onSubmit,
                                  {entry(QStringLiteral("b"), QStringLiteral("5.000")),
                                   entry(QStringLiteral("a"), QStringLiteral("abc"))},
                                  QStringLiteral("Главный"));
  const char* d = "stockInventoryDialog";
  auto* submit = in<FormPrimaryButton>(d, "dialogSaveButton");
  QLineEdit* b = cell(d, QStringLiteral("b"));
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(in<QLabel>(d, "operationHeaderLine")->text(),
            tr_("ws_stock_inventory") + QStringLiteral(": Главный"));
  EXPECT_EQ(state(cell(d, QStringLiteral("a"))), QStringLiteral("invalid"))
      << "its text is its count: not a number";
  // Typing 0 makes the count valid, and as the balance is also taken as 0 the row is unchanged
  // rather than changed.
  type(cell(d, QStringLiteral("a")), QStringLiteral("0"));
  EXPECT_EQ(state(cell(d, QStringLiteral("a"))), QStringLiteral("normal"))
      << "a balance that is no number counts as 0";
  EXPECT_FALSE(submit->isEnabled()) << "nothing changed";
  type(b, QStringLiteral("6"));
  EXPECT_TRUE(submit->isEnabled());
  type(b, QStringLiteral("5"));
  EXPECT_FALSE(submit->isEnabled()) << "back to the balance";
  // A count below the balance is as good a change as one above it, and fractions are accepted.
  type(b, QStringLiteral("4.5"));
  test::click(submit);
  test::runTask(std::move(task));
  EXPECT_EQ(submits, 1);
}

TEST_F(TableOperationTest, TheTransferTableIdFollowsTheTitle) {
  // Fixed numbers pin the id across runs and builds. A hash seeded anew in each process, as qHash
  // can be for strings, would pass the comparison of equal titles below but fail here.
  EXPECT_EQ(stockOperationTableId(QString()), QStringLiteral("ws_stock_op_2166136261"));
  EXPECT_EQ(stockOperationTableId(QStringLiteral("a")), QStringLiteral("ws_stock_op_3826002220"));
  EXPECT_EQ(stockOperationTableId(QStringLiteral("ws_stock_transfer")),
            stockOperationTableId(QStringLiteral("ws_stock_transfer")));
  // A title key and a translated title are different texts, so they give separate ids; the id
  // depends on the characters passed in and not on what they mean.
  EXPECT_NE(stockOperationTableId(QStringLiteral("ws_stock_transfer")),
            stockOperationTableId(QStringLiteral("Перемещение")));
}

}  // namespace
