/*
 * Checks the data behind the table without showing a widget. Rows are built with short helpers and
 * handed to three holders: a cache that remembers checked rows from one page to the next, a row
 * list whose copies share pages, and the item model the grid reads. Identity carries through all
 * of them: a row's key says which row it is, and comparing key, check and cells says whether it
 * changed. The model tests pass whole lists to setRows, then compare the kind of change it returns
 * with the signals Qt's spies counted.
 */
#include <QSignalSpy>

#include <gtest/gtest.h>

#include "helpers/widgets/table/checked_rows_cache.h"
#include "helpers/widgets/table/generic_table_model.h"
#include "helpers/widgets/table/generic_table_row.h"
#include "support/model_tester.h"

namespace {

// Without a key the row has to derive one from its cells, which is what the key tests rely on.
GenericTableRow row(std::vector<GenericTableRow::Cell> cells, std::optional<QString> key = std::nullopt,
                    bool checked = false) {
  return GenericTableRow(std::move(cells), std::move(key), checked);
}

// The id is given as an explicit key too, so these rows answer "value_key:1" and not "id:1".
GenericTableRow entity(int id, const QString& name, bool checked = false) {
  return row({{"id", id}, {"name", name}}, QString::number(id), checked);
}

// Keeps the order of the rows, so a comparison with its result checks the order as well as the
// members.
QStringList keysOf(const std::vector<GenericTableRow>& rows) {
  QStringList keys;
  for (const auto& r : rows) keys.append(r.key());
  return keys;
}

// A given key wins over every cell; after it come identifying cells such as id, then inn. A cell
// whose value is absent is passed over. With none of them the key is made of all cells sorted by
// field name, so {qty 4, name Bolt} gives "cells:name=Bolt;qty=4;" whatever order they were added
// in.
TEST(GenericTableRowTest, KeyRules) {
  struct Case {
    const char* name;
    GenericTableRow row;
    QString key;
  } cases[] = {
      {"value key wins", row({{"id", 7}}, QStringLiteral("42")), "value_key:42"},
      {"id cell", row({{"name", "Bolt"}, {"id", 7}}), "id:7"},
      {"inn cell", row({{"inn", 123}, {"name", "Acme"}}), "inn:123"},
      {"id before inn", row({{"inn", 123}, {"id", "a1"}}), "id:a1"},
      {"absent id falls through", row({{"id", QVariant()}, {"uuid", "u-1"}}), "uuid:u-1"},
      {"guid last", row({{"guid", "g"}, {"x", 1}}), "guid:g"},
      {"cells in field order", row({{"qty", 4}, {"name", "Bolt"}}), "cells:name=Bolt;qty=4;"},
      {"absent cell value", row({{"b", QVariant()}, {"a", "x"}}), "cells:a=x;b=null;"},
      {"upper case sorts first", row({{"b", 1}, {"B", 2}}), "cells:B=2;b=1;"},
      {"no cells", GenericTableRow(), "cells:"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.row.key().toStdString(), c.key.toStdString());
  }
  // Two rows with the same cells and no key are one row.
  EXPECT_EQ(row({{"name", "Bolt"}, {"qty", 4}}).key(), row({{"qty", 4}, {"name", "Bolt"}}).key());
}

// A matching key is not enough: a changed check, a changed value or one cell more makes the row
// different, while the order of the cells does not count.
TEST(GenericTableRowTest, SameRowComparesKeyCheckedAndCells) {
  const GenericTableRow a = entity(1, "Bolt");
  EXPECT_TRUE(a.sameRow(a.withChecked(false)));
  EXPECT_FALSE(a.sameRow(a.withChecked(true)));
  EXPECT_TRUE(a.sameRow(entity(1, "Bolt")));  // equal, not shared
  EXPECT_FALSE(a.sameRow(entity(1, "Nut")));
  EXPECT_FALSE(a.sameRow(entity(2, "Bolt")));
  EXPECT_FALSE(a.sameRow(row({{"id", 1}, {"name", "Bolt"}, {"qty", 3}}, QStringLiteral("1"))));
  EXPECT_TRUE(a.sameRow(row({{"name", "Bolt"}, {"id", 1}}, QStringLiteral("1"))));  // other cell order
}

// The cache keeps the order in which rows were first checked. A row leaves it only when a list
// holds that row unchecked; a list without the row says nothing about it.
TEST(CheckedRowsCacheTest, CallerFlagsDecideAndAbsentRowsStay) {
  CheckedRowsCache cache;
  cache.updateFrom({entity(1, "a", true), entity(2, "b"), entity(3, "c", true)});
  EXPECT_EQ(keysOf(cache.rows()), (QStringList{"value_key:1", "value_key:3"}));
  for (const auto& r : cache.rows()) EXPECT_TRUE(r.checked());

  // Page 2 does not hold row 1 or 3: they stay. Row 3 comes back unchecked: it goes.
  cache.updateFrom({entity(4, "d", true), entity(5, "e")});
  cache.updateFrom({entity(3, "c")});
  EXPECT_EQ(keysOf(cache.rows()), (QStringList{"value_key:1", "value_key:4"}));

  // A newer copy replaces the old one in its place.
  cache.put(entity(1, "renamed"));
  EXPECT_EQ(keysOf(cache.rows()), (QStringList{"value_key:1", "value_key:4"}));
  EXPECT_EQ(cache.rows().front().value(u"name").toString(), QStringLiteral("renamed"));
  EXPECT_TRUE(cache.rows().front().checked());

  // Pinned order: cached rows first, then the others in their order.
  const auto pinned = cache.pinnedOrder({entity(6, "f"), entity(4, "d", true), entity(7, "g")});
  // Row 1 comes first though the given list lacks it, and row 4 appears once, moved up from its
  // place between 6 and 7.
  EXPECT_EQ(keysOf(pinned), (QStringList{"value_key:1", "value_key:4", "value_key:6", "value_key:7"}));
}

// A copy must keep its own size and checks while the original grows, since a table may still be
// reading it.
TEST(GenericTableRowsTest, CopiesSharePagesAndGrowingLeavesCopiesAsTheyWere) {
  GenericTableRows held;
  held.append({entity(1, "a"), entity(2, "b")});
  const GenericTableRows given = held;  // what a rebuild hands the table
  held.append({entity(3, "c")});
  held.push_back(entity(4, "d"));
  held.push_back(entity(5, "e", true));  // the last page is held by nothing else: it grows in place
  EXPECT_EQ(held.checkedCount(), 1u);
  EXPECT_EQ(given.checkedCount(), 0u);

  EXPECT_EQ(keysOf(given.toVector()), (QStringList{"value_key:1", "value_key:2"}));
  EXPECT_EQ(held.size(), 5u);
  QStringList iterated;
  for (const auto& r : held) iterated.append(r.key());
  EXPECT_EQ(iterated, keysOf(held.toVector()));
  // Indexes run on across page borders: index 2 is the first row after the page shared with the
  // copy.
  for (size_t i = 0; i < held.size(); ++i)
    EXPECT_EQ(held[i].key(), QStringLiteral("value_key:%1").arg(i + 1));
  EXPECT_EQ(held.iteratorAt(3)->key(), QStringLiteral("value_key:4"));
  EXPECT_TRUE(held.iteratorAt(5) == held.end());

  // Counts the leading rows both lists hold in the same pages, here the two of the first page, and
  // gives the same answer from either side.
  EXPECT_EQ(held.sharedPrefix(given), 2u);
  EXPECT_EQ(given.sharedPrefix(held), 2u);
  EXPECT_EQ(held.sharedPrefix(held), 5u);
  // Equal rows in pages of their own are not shared: they are compared as rows.
  EXPECT_EQ(held.sharedPrefix(GenericTableRows(held.toVector())), 0u);
  EXPECT_EQ(GenericTableRows().sharedPrefix(held), 0u);
  EXPECT_TRUE(GenericTableRows(std::vector<GenericTableRow>{}).empty());
}

// Every change of the model also goes through Qt's model tester, which must find nothing wrong.
class GenericTableModelTest : public ::testing::Test {
 protected:
  // Column 0 is the id and column 1 the name; a test that needs a check column sets its own.
  void SetUp() override { model.setColumns({{"id", "Id"}, {"name", "Name"}}); }
  void TearDown() override { EXPECT_EQ(rules.reports(), QStringList()); }

  // Both ends are included, and each call makes new rows, so two equal ranges share no pages and
  // can only be matched by comparing rows.
  static std::vector<GenericTableRow> range(int from, int to) {
    std::vector<GenericTableRow> rows;
    for (int i = from; i <= to; ++i) rows.push_back(entity(i, QStringLiteral("row %1").arg(i)));
    return rows;
  }

  GenericTableModel model;
  // Declared after the model because it takes the model's address and must be destroyed before it.
  ModelRulesCheck rules{&model};
};

// Each step should cost the view as little as possible: a reset is left for lists that do not
// match row by row, as it would make the view start afresh.
TEST_F(GenericTableModelTest, PutsRowsInPlaceWithTheLeastChange) {
  QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
  QSignalSpy removes(&model, &QAbstractItemModel::rowsRemoved);
  QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
  using Change = GenericTableModel::Change;

  EXPECT_EQ(model.setRows(range(1, 3)), Change::appended);
  EXPECT_EQ(model.setRows(range(1, 3)), Change::none);  // a new list of equal rows
  EXPECT_EQ(model.setRows(range(1, 5)), Change::appended);
  // Two inserts for three calls, as the equal list emitted nothing. Arguments 1 and 2 of the
  // signal are the first and last new row: growing from 3 rows to 5 gives 3 and 4.
  ASSERT_EQ(inserts.size(), 2);
  EXPECT_EQ(inserts[1][1].toInt(), 3);
  EXPECT_EQ(inserts[1][2].toInt(), 4);

  auto renamed = range(1, 5);
  renamed[3] = entity(4, "renamed");
  EXPECT_EQ(model.setRows(renamed), Change::updated);
  ASSERT_EQ(changes.size(), 1);
  EXPECT_EQ(changes[0][0].toModelIndex().row(), 3);
  EXPECT_EQ(changes[0][1].toModelIndex().row(), 3);
  EXPECT_EQ(model.data(model.index(3, 1), Qt::DisplayRole).toString(), QStringLiteral("renamed"));

  EXPECT_EQ(model.setRows(range(1, 2)), Change::removedTail);
  EXPECT_EQ(removes.size(), 1);
  EXPECT_EQ(resets.size(), 0);

  // Rows 1 and 2 give way to 5 and 6: the size is the same but no key matches, so the model resets
  // instead of reporting updates.
  EXPECT_EQ(model.setRows(range(5, 6)), Change::replaced);
  EXPECT_EQ(resets.size(), 1);
  EXPECT_EQ(model.rowCount(), 2);
}

// The model may pass quickly over pages it already holds, but not once a check made in the grid
// has altered its rows.
TEST_F(GenericTableModelTest, AListThatGrewByAPageAppendsThePageAndChecksMadeInTheGridAreNotSkipped) {
  using Change = GenericTableModel::Change;
  QSignalSpy inserts(&model, &QAbstractItemModel::rowsInserted);
  GenericTableRows held(range(1, 3));
  EXPECT_EQ(model.setRows(held), Change::appended);
  held.append(range(4, 5));
  EXPECT_EQ(model.setRows(held), Change::appended);
  ASSERT_EQ(inserts.size(), 2);
  EXPECT_EQ(inserts[1][1].toInt(), 3);
  EXPECT_EQ(inserts[1][2].toInt(), 4);
  EXPECT_EQ(model.setRows(held), Change::none);

  // A check made in the grid: the same list given again brings the caller's flag back.
  model.setRowChecked(1, true);
  // The list is the very one given before, so its pages alone show no difference; the model has to
  // notice its own changed flag and undo it.
  EXPECT_EQ(model.setRows(held), Change::updated);
  EXPECT_FALSE(model.row(1).checked());
  model.setAllChecked(true);
  EXPECT_EQ(model.setRows(held), Change::updated);
  EXPECT_EQ(model.allCheckedState(), Qt::Unchecked);
}

// Cells are looked up by field, not by position, and a row that lacks the field gives an invalid
// value rather than its neighbour's.
TEST_F(GenericTableModelTest, FindsCellsByFieldWhateverTheirOrder) {
  model.setRows({row({{"name", "first"}, {"id", 1}}, QStringLiteral("1")),
                 row({{"id", 2}, {"name", "second"}}, QStringLiteral("2")),
                 row({{"id", 3}}, QStringLiteral("3"))});
  EXPECT_EQ(model.data(model.index(0, 1), Qt::DisplayRole).toString(), QStringLiteral("first"));
  EXPECT_EQ(model.data(model.index(1, 1), Qt::DisplayRole).toString(), QStringLiteral("second"));
  EXPECT_FALSE(model.data(model.index(2, 1), Qt::DisplayRole).isValid());
  EXPECT_EQ(model.data(model.index(1, 0), Qt::DisplayRole).toInt(), 2);
}

TEST_F(GenericTableModelTest, ChecksRowsAndKnowsWhetherAllAreChecked) {
  // The third value marks the check column, which takes index 0 and leaves the name at index 1.
  model.setColumns({{"check", "", true}, {"name", "Name"}});
  model.setRows(range(1, 3));
  EXPECT_EQ(model.allCheckedState(), Qt::Unchecked);
  model.setRowChecked(1, true);
  EXPECT_EQ(model.data(model.index(1, 0), Qt::CheckStateRole).toInt(), Qt::Checked);
  EXPECT_EQ(model.allCheckedState(), Qt::PartiallyChecked);
  model.setAllChecked(true);
  EXPECT_EQ(model.allCheckedState(), Qt::Checked);
  model.setRows(range(1, 4));                         // an unchecked row joins
  EXPECT_EQ(model.allCheckedState(), Qt::Unchecked);  // the first three came back unchecked too
  // Only the check column offers a box to the user; the name column beside it must not.
  EXPECT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsUserCheckable);
  EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsUserCheckable);
}

}  // namespace
