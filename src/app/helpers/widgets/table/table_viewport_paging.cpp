/*
 * Turns a view's vertical scroll bar into a position in pixels and derives from it whether more
 * rows are wanted and which row the counter names as the last visible one. A hidden or unsized
 * view has no position, and each helper chooses its own answer for that case.
 */
#include "helpers/widgets/table/table_viewport_paging.h"

#include <QAbstractScrollArea>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <cmath>

#include "helpers/widgets/table/generic_table.h"

std::optional<TableScrollPosition> tableScrollPosition(const QAbstractScrollArea* view) {
  if (!view || !view->isVisible()) return std::nullopt;
  const QWidget* viewport = view->viewport();
  if (!viewport || viewport->height() <= 0) return std::nullopt;
  const QScrollBar* bar = view->verticalScrollBar();
  return TableScrollPosition{double(bar->value()), double(bar->maximum()), double(viewport->height())};
}

bool tableNearScrollEnd(const TableScrollPosition& position) {
  const double remaining = std::max(0.0, position.maxScrollExtent - position.pixels);
  return remaining <= kTableLoadMoreDistance;
}

bool tableViewportNeedsMoreRows(const QAbstractScrollArea* view) {
  const auto position = tableScrollPosition(view);
  // A maximum of 0 leaves nothing to scroll, so scrolling alone could not bring the next page.
  return position && position->maxScrollExtent <= 0;
}

void requestInfinityScrollFill(GenericTable* table) {
  if (table) table->restartInfiniteLoad();
}

void fillInfinityViewportIfNeeded(bool hasMore, const QAbstractScrollArea* view, GenericTable* table) {
  if (hasMore && tableViewportNeedsMoreRows(view)) requestInfinityScrollFill(table);
}

int tableLastVisibleRow(const std::optional<TableScrollPosition>& position, double rowPitch, int loadedRows) {
  if (loadedRows <= 0) return 0;
  if (!position || rowPitch <= 0) return loadedRows;
  // An offset of 100 in a view 500 px high with 48 px rows gives 600 / 48 = 12.5, so the
  // half-visible row 13 counts. With only 9 rows loaded the clamp makes it 9.
  const int last = int(std::ceil((position->pixels + position->viewportDimension) / rowPitch));
  return std::clamp(last, 1, loadedRows);
}

QString tableRowCounterText(int shown, qint64 total) {
  return QStringLiteral("%1 / %2").arg(shown).arg(total);
}

QString gridFedRowCounterText(const GenericTable* table, qint64 total) {
  if (!table) return tableRowCounterText(0, total);
  const int loaded = table->loadedRowCount();
  return tableRowCounterText(
      tableLastVisibleRow(tableScrollPosition(table->gridView()), table->rowPitch(), loaded), total);
}
