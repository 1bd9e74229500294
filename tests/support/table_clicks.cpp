#include "table_clicks.h"

#include <QCoreApplication>
#include <QHelpEvent>
#include <QTableView>
#include <QTest>
#include <QToolTip>

#include "helpers/widgets/table/generic_table.h"
#include "support/run_task.h"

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
  // A tooltip still fading out from an earlier probe would read as this cell's.
  QToolTip::hideText();
  waitUntil([] { return !QToolTip::isVisible(); });
  // The pointer rests on the cell's centre: the viewport gets the tooltip event the window would send,
  // through every filter installed on it, and what shows is what the user reads.
  const QPoint at = grid->visualRect(cell).center();
  QHelpEvent rest(QEvent::ToolTip, at, grid->viewport()->mapToGlobal(at));
  QCoreApplication::sendEvent(grid->viewport(), &rest);
  return QToolTip::isVisible() ? QToolTip::text() : QString();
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
