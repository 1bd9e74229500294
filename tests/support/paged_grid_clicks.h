#pragma once

// Reading and clicking the grid of a paged table as a user does: a row's cell text, a click in a cell
// (at its centre or at a point inside it) and on the n-th button of a row's action cell.

#include <QTableView>
#include <QTest>

#include <vector>

#include "helpers/widgets/paged_table_box.h"

namespace test {

// The display index of a column by field; -1 when there is none.
inline int pagedGridColumn(const PagedTableBox* box, const QString& field) {
  const auto& columns = box->table()->props().columns;
  for (size_t i = 0; i < columns.size(); ++i)
    if (columns[i].field == field) return int(i);
  return -1;
}

inline QString pagedGridCell(const PagedTableBox* box, int row, const QString& field) {
  return genericTableValueText(box->table()->gridRows().at(std::size_t(row)).value(field));
}

// A click in the cell: at its centre, or at `offset` from its top left corner.
inline void clickPagedGridCell(const PagedTableBox* box, int row, const QString& field,
                               QPoint offset = QPoint(-1, -1)) {
  QTableView* grid = box->table()->gridView();
  const QModelIndex index = grid->model()->index(row, pagedGridColumn(box, field));
  grid->scrollTo(index);
  const QRect rect = grid->visualRect(index);
  QTest::mouseClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier,
                    offset.x() < 0 ? rect.center() : rect.topLeft() + offset);
}

// A click on the n-th button (from 0) of the row's action cell, whose buttons stand `gap` apart.
inline void clickPagedGridAction(const PagedTableBox* box, int row, int n, int gap = 0) {
  QTableView* grid = box->table()->gridView();
  const QRect rect =
      grid->visualRect(grid->model()->index(row, pagedGridColumn(box, QStringLiteral("action"))));
  std::vector<PagedTableAction> buttons(std::size_t(n + 1));
  for (auto& button : buttons) button.gapAfter = gap;
  const auto rects = PagedTableBox::actionButtonRects(buttons, QRect(QPoint(4, 0), rect.size()));
  clickPagedGridCell(box, row, QStringLiteral("action"), rects.at(std::size_t(n)).center());
}

}  // namespace test
