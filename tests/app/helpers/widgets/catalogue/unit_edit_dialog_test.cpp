/*
 * Drives the unit create and edit dialogs through their visible widgets and checks what the save
 * and copy callbacks receive. Each test starts a dialog as a task over the fixture's window, finds
 * widgets by object name, types and clicks, then runs the task to its end before reading the final
 * results. The fixture's save callback appends every call to a shared list, so a test can count
 * the saves as well as inspect their data. The later tests swap in a callback that waits and
 * refuses, and chain an edit dialog's copy into a create dialog.
 */
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <vector>

#include "helpers/services/localizations/translator.h"
#include "helpers/widgets/catalogue/org_form_builders.h"
#include "helpers/widgets/catalogue/unit_edit_dialog.h"
#include "support/dialog_host.h"
#include "support/shown_messages.h"
#include "support/task_gate.h"

namespace {

using namespace std::chrono_literals;
using org_form::FormTextField;

// The additional units go in as уп, кор, пал, which is not alphabetical order (кор, пал, уп). A
// dialog or container that sorted them by key would therefore fail the order checks.
Unit boxes() {
  Unit unit;
  unit.id = 7;
  unit.name = QStringLiteral("Штуки");
  unit.units.base = {QStringLiteral("шт"), QStringLiteral("штука"), QStringLiteral("1")};
  unit.units.precision = 2;
  unit.units.additional.insert(QStringLiteral("уп"),
                               {QStringLiteral("уп"), QStringLiteral("упаковка"), QStringLiteral("10")});
  unit.units.additional.insert(QStringLiteral("кор"),
                               {QStringLiteral("кор"), QStringLiteral("коробка"), QStringLiteral("100")});
  unit.units.additional.insert(QStringLiteral("пал"),
                               {QStringLiteral("пал"), QStringLiteral("паллета"), QStringLiteral("1000")});
  return unit;
}

struct Saved {
  QString name;
  UnitData data;
};

class UnitDialogTest : public test::DialogHostTest {
 protected:
  test::ShownMessages messages;

  // The object name belongs to the FormTextField wrapper; the tests type into and read the line
  // edit inside it.
  QLineEdit* field(const char* d, const char* name) {
    auto* f = in<FormTextField>(d, name);
    return f ? f->edit() : nullptr;
  }
  // The rows as shown: for each, its name, full name and factor fields.
  struct RowView {
    QLineEdit* name;
    QLineEdit* fullName;
    QLineEdit* toBase;
    // Null when the row has no remove button, which is how the tests recognise a row that cannot
    // be removed.
    QToolButton* remove;
  };
  std::vector<RowView> rows(const char* d) {
    wait(10ms);  // new rows show on the next turn of the event loop
    std::vector<RowView> out;
    for (QWidget* row : in<QWidget>(d, "unitRows")->findChildren<QWidget*>(QStringLiteral("unitRow"))) {
      // findChildren returns hidden widgets too, so rows that are not on screen are left out of
      // the count.
      if (!row->isVisible()) continue;
      out.push_back({row->findChild<FormTextField*>(QStringLiteral("unitRowName"))->edit(),
                     row->findChild<FormTextField*>(QStringLiteral("unitRowFullName"))->edit(),
                     row->findChild<FormTextField*>(QStringLiteral("unitRowToBase"))->edit(),
                     row->findChild<QToolButton*>(QStringLiteral("unitRowRemove"))});
    }
    // The order of findChildren need not be the order on screen. Sorting by the vertical position
    // makes index 0 the top row and back() the lowest, which the tests rely on to reach a row they
    // have just added.
    std::sort(out.begin(), out.end(), [](const RowView& a, const RowView& b) {
      return a.name->mapToGlobal(QPoint()).y() < b.name->mapToGlobal(QPoint()).y();
    });
    return out;
  }
  FormButtonBase* save(const char* d) { return in<FormButtonBase>(d, "saveButton"); }

  std::vector<Saved> saved;
  bool answer = true;
  // There is no co_await here, so the call is recorded and answered without a suspension. A true
  // answer lets the dialog close and its task finish.
  UnitSaveCallback onSave = [this](QWidget* context, QString name, UnitData data) -> QCoro::Task<bool> {
    EXPECT_NE(context, nullptr);
    saved.push_back({name, data});
    co_return answer;
  };
};

TEST_F(UnitDialogTest, AnUnchangedUnitSavesItsRowsInOrder) {
  auto task = showUnitEditDialog(&window, onSave, boxes());
  const char* d = "unitEditDialog";
  const auto shown = rows(d);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].name->text(), QStringLiteral("уп"));
  EXPECT_EQ(shown[2].toBase->text(), QStringLiteral("1000"));
  EXPECT_EQ(field(d, "unitPrecision")->text(), QStringLiteral("2"));
  test::click(save(d));
  test::runTask(std::move(task));
  ASSERT_EQ(saved.size(), 1u);
  const UnitData& data = saved.front().data;
  EXPECT_EQ(saved.front().name, QStringLiteral("Штуки"));
  // Comparing lists makes the order count, not just the set of keys.
  EXPECT_EQ(data.additional.keys(), (QList<QString>{"уп", "кор", "пал"}));
  EXPECT_EQ(data.additional.value(QStringLiteral("кор")).toBase, QStringLiteral("100"));
  EXPECT_EQ(data.base.name, QStringLiteral("шт"));
  EXPECT_EQ(data.base.toBase, QStringLiteral("1"));
  EXPECT_EQ(data.precision, 2);
}

TEST_F(UnitDialogTest, RowsAndPrecisionAreReadByTheRules) {
  // The typed and saved rows hold name, full name and factor, in that order. The saved name is
  // also the expected key of the entry.
  struct Case {
    const char* name;
    const char* precision;
    std::vector<std::array<const char*, 3>> typedRows;
    qint64 savedPrecision;
    std::vector<std::array<const char*, 3>> savedRows;
  };
  // The large precision has twenty digits and exceeds the qint64 maximum of 9223372036854775807,
  // so it falls back to 3 like an empty field. In the repeated-name case " уп " is trimmed before
  // it is compared: it matches the first row, so three typed rows become two, with пачка and 5 in
  // first place.
  const Case cases[] = {
      {"empty precision saves 3", "", {}, 3, {}},
      {"precision 0 stays", "0", {}, 0, {}},
      {"too large precision saves 3", "99999999999999999999", {}, 3, {}},
      {"a repeated name keeps the first position and the last values",
       "2",
       {{"уп", "упаковка", "2"}, {"кор", "коробка", "20"}, {" уп ", "пачка", "5"}},
       2,
       {{"уп", "пачка", "5"}, {"кор", "коробка", "20"}}},
      {"a blank name drops the row, an empty factor stays",
       "1",
       {{"  ", "ничего", "3"}, {"л", "литр", ""}},
       1,
       {{"л", "литр", ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one fixture, so without this the second case would find two saves.
    saved.clear();
    auto task = showUnitCreateDialog(&window, QStringLiteral("Новая"), onSave);
    const char* d = "unitCreateDialog";
    type(field(d, "unitBaseName"), QStringLiteral("шт"));
    type(field(d, "unitPrecision"), QString::fromLatin1(c.precision));
    for (const auto& row : c.typedRows) {
      test::click(in<QToolButton>(d, "unitAddRowButton"));
      // Read again after each click, because rows() gives the event loop time to show the new row.
      const RowView added = rows(d).back();
      type(added.name, QString::fromUtf8(row[0]));
      type(added.fullName, QString::fromUtf8(row[1]));
      type(added.toBase, QString::fromUtf8(row[2]));
    }
    // Enter in a field submits the form, a different way in from the save button used elsewhere.
    pressEnter(field(d, "unitBaseName"));
    test::runTask(std::move(task));
    ASSERT_EQ(saved.size(), 1u);
    const UnitData& data = saved.front().data;
    EXPECT_EQ(data.precision, c.savedPrecision);
    // Stops the test on a mismatch, since the loop below indexes the entries by the expected
    // count.
    ASSERT_EQ(data.additional.size(), qsizetype(c.savedRows.size()));
    for (std::size_t i = 0; i < c.savedRows.size(); ++i) {
      const auto& [key, item] = data.additional.entries().at(qsizetype(i));
      EXPECT_EQ(key, QString::fromUtf8(c.savedRows[i][0]));
      EXPECT_EQ(item.name, QString::fromUtf8(c.savedRows[i][0]));
      EXPECT_EQ(item.fullName, QString::fromUtf8(c.savedRows[i][1]));
      EXPECT_EQ(item.toBase, QString::fromUtf8(c.savedRows[i][2]));
    }
  }
}

TEST_F(UnitDialogTest, ReadOnlyRowsCannotBeRemovedButTheUnitCanBeExtended) {
  UnitEditDialogOptions options;
  options.nameReadOnly = true;
  options.baseReadOnly = true;
  options.additionalReadOnly = true;
  Unit unit = boxes();
  // With the name cleared, the save below shows that the required-name check does not apply to a
  // read-only name.
  unit.name.clear();
  auto task = showUnitEditDialog(&window, onSave, unit, options);
  const char* d = "unitEditDialog";
  auto shown = rows(d);
  ASSERT_EQ(shown.size(), 3u);
  for (const RowView& row : shown) {
    EXPECT_EQ(row.remove, nullptr);
    EXPECT_FALSE(row.name->isEnabled());
    EXPECT_FALSE(row.toBase->isEnabled());
  }
  EXPECT_FALSE(field(d, "unitBaseName")->isEnabled());
  EXPECT_FALSE(field(d, "unitPrecision")->isEnabled());
  // additionalReadOnly locks only the rows the unit came with: a row added now is enabled and has
  // a remove button.
  test::click(in<QToolButton>(d, "unitAddRowButton"));
  shown = rows(d);
  ASSERT_EQ(shown.size(), 4u);
  ASSERT_NE(shown.back().remove, nullptr);
  EXPECT_TRUE(shown.back().name->isEnabled());
  type(shown.back().name, QStringLiteral("пал2"));
  type(shown.back().toBase, QStringLiteral("2000"));
  test::click(save(d));
  test::runTask(std::move(task));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front().name, QString()) << "a read-only name may stay empty";
  EXPECT_EQ(saved.front().data.additional.keys(), (QList<QString>{"уп", "кор", "пал", "пал2"}));
}

TEST_F(UnitDialogTest, MissingNamesAreRefusedAndAFalseAnswerKeepsTheInput) {
  // Holds the callback at its co_await, so the dialog can be examined while a save is still
  // pending.
  test::TaskGate gate;
  int calls = 0;
  UnitSaveCallback pending = [&](QWidget*, QString, UnitData) -> QCoro::Task<bool> {
    ++calls;
    co_await gate.wait();
    co_return false;
  };
  auto task = showUnitCreateDialog(&window, std::nullopt, pending);
  const char* d = "unitCreateDialog";
  type(field(d, "unitBaseName"), QStringLiteral("шт"));
  test::click(save(d));
  ASSERT_TRUE(
      test::waitUntil([&] { return messages.last() == tr_(QStringLiteral("admin_unit_name_required")); }));
  EXPECT_EQ(calls, 0) << "an editable name is required";

  type(field(d, "unitName"), QStringLiteral("Штуки"));
  test::click(save(d));
  ASSERT_EQ(calls, 1);
  EXPECT_FALSE(save(d)->isEnabled());
  // A disabled button does not by itself stop Enter, so this second way to submit is tried as
  // well. The short wait gives a wrong second call time to show up in the count.
  pressEnter(field(d, "unitName"));
  wait(20ms);
  EXPECT_EQ(calls, 1);
  gate.open();
  ASSERT_TRUE(test::waitUntil([&] { return save(d)->isEnabled(); }));
  EXPECT_TRUE(isOpen(d));
  EXPECT_EQ(field(d, "unitName")->text(), QStringLiteral("Штуки"));
  // Nothing was typed here: 3 is the value the create dialog starts with.
  EXPECT_EQ(field(d, "unitPrecision")->text(), QStringLiteral("3"));
  // The false answer left the dialog open, so it has to be cancelled before the task can finish.
  test::click(in<QWidget>(d, "cancelButton"));
  test::runTask(std::move(task));
}

TEST_F(UnitDialogTest, CopyClosesTheDialogFirstAndHandsOverText) {
  // Starts as true so that the check below also fails if the copy callback is never called.
  bool openWhenCopied = true;
  QString precision;
  QList<AdditionalUnitEntry> copied;
  QString copiedName;
  QString copiedBase;
  UnitEditDialogOptions options;
  // Makes the source rows read-only, so the copied rows show that the flag is cleared on the way
  // out.
  options.additionalReadOnly = true;
  options.onCopy = [&](QString name, QString baseName, QString, QString p, QList<AdditionalUnitEntry> rows) {
    copiedBase = baseName;
    openWhenCopied = isOpen("unitEditDialog");
    copiedName = name;
    precision = p;
    copied = rows;
  };
  auto task = showUnitEditDialog(&window, onSave, boxes(), options);
  const char* d = "unitEditDialog";
  // Replaces the 2 the field opened with; the callback gets the text trimmed, as 4.
  type(field(d, "unitPrecision"), QStringLiteral(" 4"));
  test::click(in<QWidget>(d, "unitCopyButton"));
  test::runTask(std::move(task));
  EXPECT_FALSE(openWhenCopied);
  EXPECT_EQ(copiedName, QStringLiteral("Штуки"));
  EXPECT_EQ(precision, QStringLiteral("4"));
  ASSERT_EQ(copied.size(), 3);
  EXPECT_FALSE(copied.front().readOnly) << "copied rows are editable";
  EXPECT_EQ(copied.at(1).toBaseController->text, QStringLiteral("100"));
  EXPECT_TRUE(saved.empty());

  // The copy opens a create dialog whose rows are all editable.
  copied[0].readOnly = true;
  UnitCreateDialogOptions createOptions;
  createOptions.initialBaseName = copiedBase;
  createOptions.initialPrecision = precision;
  createOptions.initialAdditional = copied;
  auto create = showUnitCreateDialog(&window, QStringLiteral("Копия"), onSave, createOptions);
  const auto shown = rows("unitCreateDialog");
  ASSERT_EQ(shown.size(), 3u);
  // This row was passed in marked read-only, yet it has a remove button: the create dialog does
  // not keep the flag.
  EXPECT_NE(shown.front().remove, nullptr);
  test::click(shown.front().remove);
  EXPECT_EQ(rows("unitCreateDialog").size(), 2u);
  test::click(save("unitCreateDialog"));
  test::runTask(std::move(create));
  ASSERT_EQ(saved.size(), 1u);
  EXPECT_EQ(saved.front().data.additional.keys(), (QList<QString>{"кор", "пал"}));
  EXPECT_EQ(saved.front().data.precision, 4);
}

}  // namespace
