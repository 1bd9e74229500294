#include "table_clicks.h"

#include <QTableView>
#include <QTest>

#include "helpers/widgets/generic_table.h"

namespace test {

int tableFieldColumn(const GenericTable* table, const QString& field) {
  const auto& columns = table->props().columns;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return int(i);
  return -1;
}

int tableRowOf(const GenericTable* table, const QString& key) {
  const auto& rows = table->gridRows();
  for (size_t i = 0; i < rows.size(); ++i)
    if (rows[i].valueKey() == key) return int(i);
  return -1;
}

void clickTableCell(GenericTable* table, int row, const QString& field, QPoint offset) {
  QTableView* grid = table->gridView();
  const QModelIndex index = grid->model()->index(row, tableFieldColumn(table, field));
  grid->scrollTo(index);
  const QRect rect = grid->visualRect(index);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    offset.x() < 0 ? rect.center() : rect.topLeft() + offset);
}

QString tableCellToolTip(GenericTable* table, int row, const QString& field) {
  QTableView* grid = table->gridView();
  const QModelIndex cell = grid->model()->index(row, tableFieldColumn(table, field));
  grid->scrollTo(cell);
  // What the grid's item delegate shows for a tooltip event there: the cell's tooltip under the pointer.
  return grid->indexAt(grid->visualRect(cell).center()).data(Qt::ToolTipRole).toString();
}

void clickTableAction(GenericTable* table, int row, int index, const std::vector<PagedTableAction>& actions) {
  QTableView* grid = table->gridView();
  const QModelIndex cell = grid->model()->index(row, tableFieldColumn(table, QStringLiteral("action")));
  grid->scrollTo(cell);
  const QRect rect = grid->visualRect(cell);
  const auto rects = PagedTableBox::actionButtonRects(actions, QRect(QPoint(4, 0), rect.size()));
  clickTableCell(table, row, QStringLiteral("action"), rects.at(std::size_t(index)).center());
}

}  // namespace test
