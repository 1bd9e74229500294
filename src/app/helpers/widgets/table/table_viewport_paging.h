#pragma once

#include <QString>

#include <optional>

class QAbstractScrollArea;
class GenericTable;

// Distance from the end of the scroll range within which a table asks for its next page.
inline constexpr double kTableLoadMoreDistance = 240;
// Quiet time after the last change of the window's size before the viewport is checked again.
inline constexpr int kTableMetricsQuietMs = 200;

// The vertical scroll state of a laid-out view, in pixels.
struct TableScrollPosition {
  double pixels = 0;
  double maxScrollExtent = 0;
  double viewportDimension = 0;
};

// The vertical position of a view that is shown and laid out; nothing otherwise (no attached position).
std::optional<TableScrollPosition> tableScrollPosition(const QAbstractScrollArea* view);

// Within kTableLoadMoreDistance of the end (the distance itself included).
bool tableNearScrollEnd(const TableScrollPosition& position);

// The rows do not overflow the visible area: false without a view or position.
bool tableViewportNeedsMoreRows(const QAbstractScrollArea* view);

// Makes a grid-fed table load again from its first page, which then fills the viewport.
void requestInfinityScrollFill(GenericTable* table);
// Restarts a grid-fed table's loader when more pages exist and its rows no longer fill the view.
void fillInfinityViewportIfNeeded(bool hasMore, const QAbstractScrollArea* view, GenericTable* table);

// The last visible row of a grid-fed table for its counter: ceil((offset + viewport) / row pitch), within
// [1, loaded rows]; the loaded row count without a position; 0 without rows.
int tableLastVisibleRow(const std::optional<TableScrollPosition>& position, double rowPitch, int loadedRows);
// "N / total".
QString tableRowCounterText(int shown, qint64 total);
// The counter of a grid-fed table; "0 / total" without a table.
QString gridFedRowCounterText(const GenericTable* table, qint64 total);
