#pragma once

// Clicks on the grid of a GenericTable as a user makes them: on a cell of a field, or on one button
// of a row's action cell (PagedTableBox's layout of buttons).

#include <QPoint>
#include <QString>

#include <vector>

#include "helpers/widgets/table/paged_table_box.h"

class GenericTable;

namespace test {

// The grid column of a field; -1 when the table has none.
int tableFieldColumn(const GenericTable* table, const QString& field);
// The shown row whose value key is `key`; -1 when none is.
int tableRowOf(const GenericTable* table, const QString& key);
// Scrolls the cell into view and clicks its centre, or `offset` from its top left.
void clickTableCell(GenericTable* table, int row, const QString& field, QPoint offset = QPoint(-1, -1));
// The tooltip the grid shows when the pointer rests on the cell's centre (empty when none).
QString tableCellToolTip(GenericTable* table, int row, const QString& field);
// Clicks button `index` of the row's action cell laid out as `actions` (their gaps count).
void clickTableAction(GenericTable* table, int row, int index, const std::vector<PagedTableAction>& actions);

}  // namespace test
