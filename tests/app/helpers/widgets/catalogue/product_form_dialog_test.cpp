/*
 * Drives the product form dialog with in-memory callbacks instead of a service and checks what it
 * shows, sends and refuses. The fixture serves a paged list of units and one organisation, and
 * records the pages asked for, the saved units, the updated organisations and the submitted forms.
 * A test opens the form, works through its boxes and the dialogs they open, closes it by saving,
 * cancelling or copying, and then runs the form's task to its end. Only after that are the
 * recorded submissions read, since the form answers through coroutines.
 */
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <vector>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/catalogue/product_form_dialog.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/picker_list.h"
#include "support/dialog_host.h"
#include "support/shown_messages.h"
#include "support/task_gate.h"

namespace {

using namespace std::chrono_literals;
using org_form::FormTextField;

// Ids start above 100, so unit 2 has id 102 and no listed unit has id 0, which the tests expect of
// a unit defined or changed in the form. The precision of 0 likewise differs from the 3 that a new
// unit gets.
Unit unitNo(int i) {
  Unit unit;
  unit.id = 100 + i;
  unit.name = QStringLiteral("Единица %1").arg(i);
  unit.units.base = {QStringLiteral("шт"), QStringLiteral("штука"), QStringLiteral("1")};
  unit.units.precision = 0;
  return unit;
}

// There is no short name, so the form shows the full one. A test that sets a short name can then
// see the shown name change.
Org maker() {
  Org org;
  org.inn = QStringLiteral("7701234567");
  org.fullName = QStringLiteral("ООО Ромашка");
  org.source = QStringLiteral("db");
  return org;
}

// The callbacks write into the fixture's own fields, so a test reads there what the form sent. A
// test changes the fields to steer the answers, as with saveUnitsAnswer.
class ProductFormTest : public test::DialogHostTest {
 protected:
  static constexpr const char* kForm = "productFormDialog";
  void SetUp() override {
    test::DialogHostTest::SetUp();
    // With 20 units to a page, 45 units make two full pages and a third of 5, enough to test
    // loading while scrolling.
    for (int i = 1; i <= 45; ++i) units.append(unitNo(i));
    unitCallbacks.listUnits = [this](int page, int limit,
                                     std::optional<QString> search) -> QCoro::Task<PaginatedUnits> {
      // The page is recorded before anything is filtered, so that a page asked for twice would
      // show up in the tests.
      unitPages.push_back(page);
      QList<Unit> hits;
      for (const Unit& u : units) {
        // Without a search text each unit matches; with one, the name must contain it in the same
        // case.
        if (!search || u.name.contains(*search)) hits.append(u);
      }
      // Pages count from 1: page 2 with a limit of 20 starts at index 20. The page count rounds
      // up, so 45 hits give (45 + 19) / 20 = 3. A page past the end comes out empty.
      co_return PaginatedUnits{hits.mid((page - 1) * limit, limit), page, limit, hits.size(),
                               (hits.size() + limit - 1) / limit};
    };
    // The attempt is recorded even when the answer is false, so a test can see that the refused
    // save did reach the callback.
    unitCallbacks.saveUnits = [this](QWidget*, QString name, UnitData data) -> QCoro::Task<bool> {
      savedUnits.emplace_back(name, data);
      co_return saveUnitsAnswer;
    };
    // Whatever is searched for, the one organisation is the answer, so the tests do not depend on
    // the search text.
    manufacturer.searchOrgs = [](const QString&) -> QCoro::Task<QList<Org>> {
      co_return QList<Org>{maker()};
    };
    manufacturer.updateOrg = [this](Org org) -> QCoro::Task<bool> {
      updatedOrgs.push_back(org);
      co_return true;
    };
  }

  // Gives null when the form is closed or has no such field.
  QLineEdit* text(const char* name) {
    auto* f = in<FormTextField>(kForm, name);
    return f ? f->edit() : nullptr;
  }
  // Gives null for a button that is missing or hidden, which is how the tests check that an action
  // is not offered. The form must be open, as the dialog pointer is used unchecked.
  QToolButton* boxButton(const char* name) {
    wait(10ms);  // a repainted box shows its buttons on the next turn of the
                 // event loop
    AppModalDialog* d = dialog(kForm);
    for (auto* b : d->findChildren<QToolButton*>(QString::fromLatin1(name))) {
      if (b->isVisible()) return b;
    }
    return nullptr;
  }
  QString boxText(const char* name) {
    wait(10ms);
    for (auto* t : dialog(kForm)->findChildren<QWidget*>(QString::fromLatin1(name))) {
      if (!t->isVisible()) continue;
      if (auto* text = qobject_cast<MyText*>(t)) return text->displayText();
      if (auto* label = qobject_cast<QLabel*>(t)) return label->text();
    }
    return QStringLiteral("<none>");
  }
  // Rows count from 0, so row 1 is the second unit. The rows arrive asynchronously, so the helper
  // waits until the asked row exists before it reads the row's position.
  void pickUnitRow(int row) {
    auto* list = in<PagedPickerList>("unitPickerDialog", "unitPickerList");
    ASSERT_TRUE(test::waitUntil([&] { return list->rows().size() > row; }));
    wait(20ms);
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->view()->rowRect(row).center());
  }

  test::ShownMessages messages;
  QList<Unit> units;
  std::vector<int> unitPages;
  std::vector<std::pair<QString, UnitData>> savedUnits;
  // Set to false, it makes the unit dialog's save fail, as when the service refuses it.
  bool saveUnitsAnswer = true;
  std::vector<Org> updatedOrgs;
  ManufacturerCallbacks manufacturer;
  UnitCallbacks unitCallbacks;
  std::vector<ProductFormData> submitted;
  // Answering true accepts the form and lets it close, which ends the task the test is waiting
  // for.
  ProductSubmitCallback onSubmit = [this](ProductFormData data) -> QCoro::Task<bool> {
    submitted.push_back(data);
    co_return true;
  };
};

TEST_F(ProductFormTest, ACreateWithOnlyANameSendsEmptyTextsAndNothingElse) {
  auto task = showProductFormDialog(&window, manufacturer, ProductFormMode::create, onSubmit, unitCallbacks);
  EXPECT_EQ(boxText("manufacturerNone"), tr_(QStringLiteral("admin_product_manufacturer_not_selected")));
  EXPECT_EQ(boxText("unitNone"), tr_(QStringLiteral("admin_product_unit_not_selected")));
  // A name of spaces alone counts as no name: Enter brings the message, nothing is submitted and
  // the form stays open for the next try.
  keys(text("productName"), QStringLiteral("   "));
  pressEnter(text("productName"));
  ASSERT_TRUE(
      test::waitUntil([&] { return messages.last() == tr_(QStringLiteral("admin_product_name_required")); }));
  EXPECT_TRUE(submitted.empty());
  // The spaces around the name are there to show that it is trimmed before it is sent.
  type(text("productName"), QStringLiteral("  Болт М8 "));
  pressEnter(text("productName"));
  test::runTask(std::move(task));
  ASSERT_EQ(submitted.size(), 1u);
  const ProductFormData& data = submitted.front();
  EXPECT_EQ(data.name, QStringLiteral("Болт М8"));
  // A null and an empty QString compare equal, so this accepts either for the fields left blank.
  for (const QString& empty : {data.fullName, data.model, data.article, data.description})
    EXPECT_EQ(empty, QString());
  EXPECT_FALSE(data.manufacturer);
  EXPECT_FALSE(data.unit);
}

TEST_F(ProductFormTest, APickedUnitEditedTwiceIsPrefixedOnce) {
  auto task = showProductFormDialog(&window, manufacturer, ProductFormMode::create, onSubmit, unitCallbacks);
  test::click(boxButton("unitAddButton"));
  auto* list = in<PagedPickerList>("unitPickerDialog", "unitPickerList");
  // The picker first holds one page of 20, and its model says that more can be loaded.
  ASSERT_TRUE(test::waitUntil([&] { return list->rows().size() == 20; }));
  EXPECT_TRUE(list->view()->pickerModel()->showsMore());
  QScrollBar* bar = list->view()->verticalScrollBar();
  // Scrolling to the end is what asks for the second page. The list then holds 40 rows, and pages
  // 1 and 2 were asked for once each.
  bar->setValue(bar->maximum());
  ASSERT_TRUE(test::waitUntil([&] { return list->rows().size() == 40; }));
  EXPECT_EQ(unitPages, (std::vector<int>{1, 2}));
  EXPECT_EQ(
      list->rows().at(1).subtitle,
      QStringLiteral("шт (штука) · ") + tr_(QStringLiteral("admin_unit_precision")) + QStringLiteral(": 0"));
  pickUnitRow(1);
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("unitPickerDialog"); }));
  EXPECT_EQ(boxText("unitName"), QStringLiteral("Единица 2"));

  const QString prefix = tr_(QStringLiteral("admin_product_unit_edited_prefix")) + u' ';
  // The second round edits a unit whose name already has the prefix, and a form that added it
  // blindly would show it twice.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    test::click(boxButton("unitEditButton"));
    auto* name = in<FormTextField>("unitEditDialog", "unitName");
    EXPECT_FALSE(name->edit()->isEnabled()) << "the name is not edited here";
    // The added row is left blank; opening the editor and saving it is enough for the unit to
    // count as edited.
    test::click(in<QWidget>("unitEditDialog", "unitAddRowButton"));
    wait(20ms);
    test::click(in<QWidget>("unitEditDialog", "saveButton"));
    ASSERT_TRUE(test::waitUntil([&] { return !isOpen("unitEditDialog"); }));
  }
  EXPECT_EQ(boxText("unitName"), prefix + QStringLiteral("Единица 2"));
  type(text("productName"), QStringLiteral("Болт"));
  test::click(in<QWidget>(kForm, "saveButton"));
  test::runTask(std::move(task));
  ASSERT_EQ(submitted.size(), 1u);
  ASSERT_TRUE(submitted.front().unit);
  // The picked unit had id 102. Once edited here it is sent with id 0, apart from the listed unit
  // it came from.
  EXPECT_EQ(submitted.front().unit->id, 0);
  EXPECT_EQ(submitted.front().unit->name, prefix + QStringLiteral("Единица 2"));
  EXPECT_TRUE(savedUnits.empty()) << "nothing is saved before submit in create mode";
}

TEST_F(ProductFormTest, APickedUnitKeepsItsIdAndAUnitDefinedHereHasNone) {
  auto task = showProductFormDialog(&window, manufacturer, ProductFormMode::create, onSubmit, unitCallbacks);
  test::click(boxButton("unitAddButton"));
  // A unit is picked and then removed, to show that the box returns to its empty state and offers
  // the add button again.
  pickUnitRow(0);
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("unitPickerDialog"); }));
  test::click(boxButton("unitRemoveButton"));
  EXPECT_EQ(boxText("unitNone"), tr_(QStringLiteral("admin_product_unit_not_selected")));

  test::click(boxButton("unitAddButton"));
  // The add button is pressed only after the list has loaded, so that the first page does not
  // arrive while the other dialog is opening.
  ASSERT_TRUE(
      test::waitUntil([&] { return in<PagedPickerList>("unitPickerDialog", "unitPickerList")->isLoaded(); }));
  test::click(in<QWidget>("unitPickerDialog", "unitPickerAdd"));
  auto* name = in<FormTextField>("unitCreateDialog", "unitName");
  ASSERT_NE(name, nullptr);
  // The name of a unit defined here is given by the form and cannot be typed, so the base unit is
  // what the user fills in.
  EXPECT_EQ(name->text(), tr_(QStringLiteral("admin_product_unit_manual_name")));
  EXPECT_FALSE(name->edit()->isEnabled());
  type(in<FormTextField>("unitCreateDialog", "unitBaseName")->edit(), QStringLiteral("кг"));
  test::click(in<QWidget>("unitCreateDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("unitCreateDialog"); }));

  // The manufacturer: a registry hit can be picked here.
  test::click(boxButton("manufacturerAddButton"));
  auto* search = in<QLineEdit>("orgSearchDialog", "pickerSearchEdit");
  keys(search, QStringLiteral("Ромашка"));
  auto* hits = in<PickerListView>("orgSearchDialog", "orgSearchList");
  ASSERT_TRUE(test::waitUntil([&] { return hits->pickerModel()->rows().size() == 1; }));
  wait(20ms);
  QTest::mouseClick(hits->viewport(), Qt::LeftButton, Qt::NoModifier, hits->rowRect(0).center());
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("orgSearchDialog"); }));
  // The organisation has no short name, so its full name is shown.
  EXPECT_EQ(boxText("manufacturerName"), QStringLiteral("ООО Ромашка"));

  keys(text("productName"), QStringLiteral("Болт"));
  test::click(in<QWidget>(kForm, "saveButton"));
  test::runTask(std::move(task));
  ASSERT_EQ(submitted.size(), 1u);
  ASSERT_TRUE(submitted.front().unit);
  EXPECT_EQ(submitted.front().unit->id, 0);
  EXPECT_EQ(submitted.front().unit->units.base.name, QStringLiteral("кг"));
  // The precision was not touched in the dialog, so 3 is what a new unit starts with.
  EXPECT_EQ(submitted.front().unit->units.precision, 3);
  ASSERT_TRUE(submitted.front().manufacturer);
  EXPECT_EQ(submitted.front().manufacturer->inn, QStringLiteral("7701234567"));
}

// The manufacturer's and the unit's names are the organisation's and the unit's own: shown as they are in
// either language, a name that is also a key of the program's texts included, and never recorded as a
// key without a text.
TEST_F(ProductFormTest, TheManufacturersAndTheUnitsNamesShowAsTheyAre) {
  Org org = maker();
  // "save" and "close" are keys with a text of their own, so a form that translated names would
  // show that text instead. "romashka_unit" covers the other case, a key-like name without a text,
  // which translating would record as missing.
  org.shortName = QStringLiteral("save");
  Unit unit = unitNo(1);
  unit.name = QStringLiteral("romashka_unit");
  unit.units.base.fullName = QStringLiteral("close");
  for (const char* code : {"en", "ru"}) {
    SCOPED_TRACE(code);
    test::runTask(ThemeCustomizer::changeLanguage(Language::getLanguageFromCode(QString::fromLatin1(code))));
    // Cleared after the language change and before the form opens, so that a name found there
    // later was recorded by this form in this language.
    Translator::clearFallenBackKeys();
    ProductFormDialogOptions options;
    options.initialData.initialName = QStringLiteral("Болт");
    options.initialData.initialManufacturer = org;
    options.initialData.initialUnit = unit;
    auto task =
        showProductFormDialog(&window, manufacturer, ProductFormMode::edit, onSubmit, unitCallbacks, options);
    EXPECT_EQ(boxText("manufacturerName"), QStringLiteral("save"));
    EXPECT_EQ(boxText("unitName"), QStringLiteral("romashka_unit"));
    EXPECT_EQ(boxText("unitBaseFullName"), QStringLiteral("close"));
    EXPECT_FALSE(Translator::fallenBackKeys().contains(QStringLiteral("romashka_unit")));
    test::click(in<QWidget>(kForm, "cancelButton"));
    test::runTask(std::move(task));
  }
}

TEST_F(ProductFormTest, InEditModeNothingIsRemovedOrReplaced) {
  ProductFormDialogOptions options;
  options.initialData.initialName = QStringLiteral("Болт");
  // No unit is given, so the test also covers a product that has none in edit mode.
  options.initialData.initialManufacturer = maker();
  auto task =
      showProductFormDialog(&window, manufacturer, ProductFormMode::edit, onSubmit, unitCallbacks, options);
  EXPECT_NE(boxButton("manufacturerEditButton"), nullptr);
  EXPECT_EQ(boxButton("manufacturerRemoveButton"), nullptr);
  EXPECT_EQ(boxButton("manufacturerAddButton"), nullptr);
  EXPECT_EQ(boxText("unitNone"), tr_(QStringLiteral("admin_product_unit_not_selected")));
  EXPECT_EQ(boxButton("unitAddButton"), nullptr) << "a product without a unit gets none here";
  EXPECT_EQ(boxButton("unitEditButton"), nullptr);
  EXPECT_EQ(in<QWidget>(kForm, "productCopyButton"), nullptr) << "no copy without a copy callback";

  // The manufacturer's requisites are edited and saved through updateOrg.
  test::click(boxButton("manufacturerEditButton"));
  auto* shortName = in<FormTextField>("orgEditDialog", "orgField_shortName");
  // The organisation had no short name until now, which makes the change visible in the box below.
  type(shortName->edit(), QStringLiteral("Ромашка"));
  test::click(in<QWidget>("orgEditDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("orgEditDialog"); }));
  // The organisation is saved as soon as its own dialog is accepted. Cancelling the product form
  // afterwards submits nothing, but does not take that save back.
  ASSERT_EQ(updatedOrgs.size(), 1u);
  EXPECT_EQ(boxText("manufacturerName"), QStringLiteral("Ромашка"));
  test::click(in<QWidget>(kForm, "cancelButton"));
  test::runTask(std::move(task));
  EXPECT_TRUE(submitted.empty());
}

// A description is read as a few sentences: its box offers four lines, and a description that wraps
// into more shows whole, up to ten lines, with nothing scrolled out of sight.
TEST_F(ProductFormTest, TheDescriptionOffersFourLinesAndShowsAWrappedTextWhole) {
  // The four sentences form one paragraph without line breaks, so the number of lines comes from
  // wrapping at the box's width.
  QString paragraph;
  for (int i = 0; i < 4; ++i)
    paragraph +=
        QStringLiteral("Болт шестигранный оцинкованный для деревянных и металлических конструкций. ");
  const struct {
    const char* name;
    QString description;
  } cases[] = {{"empty", QString()}, {"one paragraph wrapping into several lines", paragraph.trimmed()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ProductFormDialogOptions options;
    options.initialData.initialName = QStringLiteral("Болт");
    options.initialData.initialDescription = c.description;
    auto task =
        showProductFormDialog(&window, manufacturer, ProductFormMode::edit, onSubmit, unitCallbacks, options);
    auto* field = in<FormTextField>(kForm, "productDescription");
    ASSERT_NE(field, nullptr);
    auto* area = qobject_cast<QPlainTextEdit*>(field->input());
    ASSERT_NE(area, nullptr);
    // The height is read only once the field is visible and pending layout has run, because the
    // wrapping depends on the final width.
    ASSERT_TRUE(test::waitUntil([&] { return area->isVisible(); }));
    wait(50ms);
    EXPECT_EQ(area->toPlainText(), c.description);
    EXPECT_GE(area->viewport()->height(), 4 * area->fontMetrics().lineSpacing());
    // A maximum of 0 means the scroll bar has no way to go, so the whole text fits in the box.
    EXPECT_EQ(area->verticalScrollBar()->maximum(), 0) << "lines scrolled out of sight";
    test::click(in<QWidget>(kForm, "cancelButton"));
    test::runTask(std::move(task));
  }
}

TEST_F(ProductFormTest, TheUnitOfAProductCanOnlyBeExtendedAndIsSavedAtOnce) {
  Unit unit = unitNo(3);
  // One additional unit is there from the start, so the count in the box is 1 and an unwanted
  // extra row would make it 2.
  unit.units.additional.insert(QStringLiteral("уп"),
                               {QStringLiteral("уп"), QStringLiteral("упаковка"), QStringLiteral("10")});
  ProductFormDialogOptions options;
  options.initialData.initialName = QStringLiteral("Болт");
  options.initialData.initialUnit = unit;
  std::vector<ProductFormData> copies;
  // Starts as true, so the check at the end fails both when the form is still open during the copy
  // and when the callback is not called.
  bool openWhenCopied = true;
  options.onCopy = [&](ProductFormData data) {
    openWhenCopied = isOpen(kForm);
    copies.push_back(data);
  };
  auto task =
      showProductFormDialog(&window, manufacturer, ProductFormMode::edit, onSubmit, unitCallbacks, options);
  EXPECT_EQ(boxText("unitAdditional"),
            tr_(QStringLiteral("admin_product_edit_unit")) + QStringLiteral(": 1"));
  EXPECT_EQ(boxButton("unitRemoveButton"), nullptr);

  saveUnitsAnswer = false;
  test::click(boxButton("unitEditButton"));
  // The base unit is locked in edit mode; what can be done here is to add rows.
  EXPECT_FALSE(in<FormTextField>("unitEditDialog", "unitBaseName")->edit()->isEnabled());
  test::click(in<QWidget>("unitEditDialog", "unitAddRowButton"));
  wait(20ms);
  test::click(in<QWidget>("unitEditDialog", "saveButton"));
  // The unit reaches saveUnits while the product form is still open, unlike in create mode, where
  // it waits for the submit.
  ASSERT_TRUE(test::waitUntil([&] { return savedUnits.size() == 1; }));
  wait(20ms);
  EXPECT_TRUE(isOpen("unitEditDialog")) << "a false answer keeps the unit dialog open";
  // The refused change is not carried over to the product form: its box still counts one
  // additional unit.
  EXPECT_EQ(boxText("unitAdditional"),
            tr_(QStringLiteral("admin_product_edit_unit")) + QStringLiteral(": 1"));
  saveUnitsAnswer = true;
  // The same dialog is saved again without retyping, now with a true answer, and closes.
  test::click(in<QWidget>("unitEditDialog", "saveButton"));
  ASSERT_TRUE(test::waitUntil([&] { return !isOpen("unitEditDialog"); }));
  // The product's own unit is saved under its unchanged name, without the prefix that an edited
  // unit gets in create mode.
  EXPECT_EQ(savedUnits.back().first, QStringLiteral("Единица 3"));

  type(text("productModel"), QStringLiteral(" М8 "));
  // Copying ends the form's task as saving would, but hands the data to onCopy and submits
  // nothing. The model typed just before, with spaces around it, must arrive trimmed.
  test::click(in<QWidget>(kForm, "productCopyButton"));
  test::runTask(std::move(task));
  EXPECT_TRUE(submitted.empty());
  ASSERT_EQ(copies.size(), 1u);
  EXPECT_FALSE(openWhenCopied) << "the form closes first";
  EXPECT_EQ(copies.front().model, QStringLiteral("М8"));
  ASSERT_TRUE(copies.front().unit);
  // The product's unit has id 103; the copy carries 0, so it does not point to the unit of the
  // product it was copied from.
  EXPECT_EQ(copies.front().unit->id, 0);
  EXPECT_EQ(copies.front().unit->units.additional.size(), 1) << "an added row without a name is dropped";
}

}  // namespace
