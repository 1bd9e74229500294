#pragma once

#include <QColor>
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "helpers/widgets/table/checked_rows_cache.h"
#include "helpers/widgets/table/generic_table_row.h"

class QLineEdit;
class QPainter;
class QStackedWidget;
class QTableView;
class QTimer;
class QToolButton;
class BusySpinner;
class GenericTable;
class GenericTableModel;
class GenericTableView;
class MyText;

// What a cell renderer paints into: the cell's content box (inside its padding) and the row.
struct GenericTableCellPaint {
  QPainter* painter = nullptr;
  QRect rect;
  const GenericTableRow* row = nullptr;
  int rowIndex = -1;
  QVariant value;
  QFont font;
  QColor textColor;
  bool hovered = false;
};
using GenericTableCellRenderer = std::function<void(const GenericTableCellPaint& cell)>;

struct GenericTableColumn {
  QString title;
  QString field;  // unique within the table
  double width = 150;
  double minWidth = 80;
  std::optional<QMargins> titlePadding;
  std::optional<QMargins> cellPadding;
  GenericTableCellRenderer renderer;  // paints the cell instead of its value as text
  bool isCheckColumn = false;
  QString toolTip{};  // over every cell of the column: a painted control has no widget to carry one
  // The title's translation key: the column is never narrower than the title in any language, so a
  // switch of language cuts nothing.
  QString titleKey{};
  // The interface texts its cells show (translation keys, in `fitFont`, the cell font when absent):
  // the column is never narrower than the widest of them in any language.
  QStringList fitTextKeys{};
  std::optional<QFont> fitFont{};
  // Its share of the room the table has beyond its columns' widths, weighted by its width (0: none).
  double stretch = 1;

  // A plain text column.
  static GenericTableColumn text(const char* field, const QString& title, double width, double minWidth) {
    GenericTableColumn column;
    column.field = QString::fromLatin1(field);
    column.title = title;
    column.width = width;
    column.minWidth = minWidth;
    return column;
  }
};

// A plain read-only column titled by a translation key (no title for an empty key).
GenericTableColumn titledColumn(const QString& field, const QString& titleKey, double width, double minWidth);

// A change of check boxes by the user: one row, or every row through the header box.
struct GenericTableRowCheckedEvent {
  bool isAll = false;
  bool isChecked = false;
  int rowIndex = -1;                   // display index of the one row
  std::optional<GenericTableRow> row;  // the one row, with its new flag
};

// A click on a cell; `position` is relative to the cell's box, so a renderer's painted controls can
// be told apart.
struct GenericTableCellEvent {
  int rowIndex = -1;
  int columnIndex = -1;
  QString field;
  GenericTableRow row;
  QRect cellRect;
  QPoint position;
};

// Grid-fed tables: the table asks for pages itself, the first one without a last row.
struct GenericTablePageRequest {
  std::optional<GenericTableRow> lastRow;
};
struct GenericTablePage {
  std::vector<GenericTableRow> rows;
  bool isLastPage = true;
  // The caller's list was reloaded or searched again after this page was asked for: the page belongs
  // to rows no longer shown, and the table changes nothing for it.
  bool overtaken = false;
};
using GenericTableFetch = std::function<QCoro::Task<GenericTablePage>(GenericTablePageRequest request)>;

// Everything a caller gives the table. The caller changes the table by rebuilding it with new props.
struct GenericTableProps {
  QString tableId;  // saved column widths, "ws_journal_table_v2"
  std::vector<GenericTableColumn> columns;
  // Caller-fed rows. Keep the list between rebuilds and add each next page to it (append): the table
  // then takes the new page without going over the rows it already has.
  GenericTableRows rows;
  // Rows read from the caller's own form instead of `rows`, for a caller-fed table whose rows are many:
  // the table holds no row of its own. With check boxes the source keeps the checks and the order of
  // the checked rows (see GenericTableRowSource); the table keeps none.
  std::shared_ptr<const GenericTableRowSource> rowSource;
  double fallbackHeight = 600;
  bool isLoading = false;
  bool isBusy = false;
  QString searchHint;
  QString emptyText;
  std::function<void(const QString& text)> onFilterChanged;
  std::function<QCoro::Task<>()> onRefresh;
  std::function<void()> onLoadMore;
  bool hasMore = false;
  std::optional<QString> filterText;  // the caller's search text, when it keeps one
  bool isLoadingMore = false;
  bool showToolbar = true;
  bool showRefresh = false;
  double rowHeight = 48;
  std::function<void(GenericTable& table)> onLoaded;
  std::function<void(const GenericTableRowCheckedEvent& event)> onRowChecked;
  std::function<void(const GenericTableCellEvent& event)> onActiveCellChanged;
  std::function<std::optional<QColor>(const GenericTableRow& row, int rowIndex)> rowColorCallback;
  QPointer<QWidget> toolbarTrailing;  // the table takes ownership
  QPointer<QWidget> header;           // the table takes ownership
  GenericTableFetch fetchPage;        // makes the table grid-fed
  std::optional<int> selectionResetToken;
  bool pinCheckedRowsOnTop = true;
  // The columns share the room the grid has beyond their widths, so no blank strip is left at the right
  // while a text is cut; without it every column keeps its width.
  bool fillWidth = true;
};

// The one data table of the application: a card with a search toolbar over a grid of read-only rows,
// with loading and empty states, check boxes whose rows stay checked across pages and searches
// (optionally pinned on top), clickable rows, and column widths remembered per table.
//
// It owns no data. Caller-fed tables get their rows with every rebuild and ask for the next page
// through onLoadMore near the end of the scroll range or while the rows do not fill the view; grid-fed
// tables load pages through fetchPage themselves. Rows are drawn, never made into widgets; every row
// has the same height, so a table of 100,000 rows scrolls as lightly as one of 20.
class GenericTable : public QWidget {
  Q_OBJECT
 public:
  explicit GenericTable(GenericTableProps props, QWidget* parent = nullptr);
  ~GenericTable() override;

  // The caller's rebuild with new props.
  void rebuild(GenericTableProps props);
  const GenericTableProps& props() const { return _props; }

  // How far the grid's lower edge (its horizontal scroll bar's) stands above the table's own at a width
  // of the table: the card's padding, 20 from a width of 600 and 6 below, and its shadow.
  static int gridBottomInsetFor(int width);

  // The grid and the rows it shows (in display order); none of a row source's.
  QTableView* gridView() const;
  const std::vector<GenericTableRow>& gridRows() const;
  int loadedRowCount() const;
  // The row shown at the index (< loadedRowCount()), a row source's made of its cells.
  GenericTableRow rowAt(int index) const;
  // The distance from one row to the next.
  double rowPitch() const { return _props.rowHeight + 1; }
  bool isGridMounted() const { return _mounted; }
  QLineEdit* searchField() const { return _search; }

  // The rows the table believes are checked, in the order they were checked; none of a row source's,
  // whose caller keeps them.
  std::vector<GenericTableRow> checkedRows() const { return _checked.rows(); }

  // Grid-fed tables: a page has been asked for and not yet put into the grid.
  bool isFetchingPage() const { return _fetching; }
  // Grid-fed tables: scroll to the top and load again from the first page.
  void restartInfiniteLoad();
  // Grid-fed tables: puts these rows in place of the grid's rows, with the paging going on from these
  // rows, or ended when `isLastPage`.
  void replaceGridRows(const GenericTableRows& rows, bool isLastPage);

  QSize sizeHint() const override;

 signals:
  // The grid scrolled vertically.
  void scrolled();
  // Grid-fed: a page was put into the grid and laid out.
  void pageLoaded();
  // The table's size has been still for a moment after a change.
  void metricsSettled();

 protected:
  void resizeEvent(QResizeEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void placeOverlays();
  friend class GenericTableView;
  friend class GenericTableHeader;
  friend class GenericTableDelegate;

  bool checkSupport() const;
  bool gridFed() const { return bool(_props.fetchPage); }
  bool sourceFed() const { return !gridFed() && _props.rowSource; }
  // The rows as shown: the given ones, or (when checked rows are pinned) a new order kept in `pinned`.
  const GenericTableRows& rowsForDisplay(const GenericTableRows& rows, GenericTableRows& pinned);

  void syncGridColumns(const std::vector<GenericTableColumn>& previous);
  void applyColumnWidths(bool readSaved);
  // The least width of the column: its minimum, and room for its title and its cells' interface texts
  // in every language.
  int fittedMinimum(int column) const;
  // The sections: each column's own width, and with fillWidth a share of the room left over; the row's
  // actions kept in sight (keepActionsInSight).
  void layoutColumns();
  // Columns wider than the room: the text columns before the row's action buttons give width, each down
  // to its fitted minimum, until the buttons end inside the room.
  void keepActionsInSight(std::vector<int>& widths, int room) const;
  QMargins effectiveCellPadding(int column) const;
  QMargins effectiveTitlePadding(int column) const;
  bool isClickableColumn(int column) const;
  const GenericTableColumn* columnAt(int column) const;

  void applyRows(const GenericTableRows& rows);
  // The caller's rows into the grid: its source when it gives one, else its rows as shown.
  void applyCallerRows();
  // Puts rows into the model through `put`; replaced rows keep the scroll position as far as they reach.
  template <typename Put>
  void putRows(Put put);
  void updateArea();
  void updateToolbar();
  void setTrailing(QWidget* trailing);
  void setHeaderWidget(QWidget* header);
  void restyle();

  void onGridShown();
  void detachGrid();
  void scheduleColumnWidthSave();
  void saveColumnWidths();
  void onSectionResized(int column, int oldSize, int newSize);

  void handleRowChecked(int rowIndex, bool checked);
  void handleAllChecked(bool checked);
  void repinCheckedRows();
  void handleCellClicked(const QModelIndex& index, const QPoint& viewportPos);

  void onScroll();
  void scheduleFillViewport();
  void fillViewportIfNeeded();
  bool mayLoadMore() const;

  void fetchNextPage();
  // After the frame, while this load lasts: the next page when the rows do not fill the view.
  void scheduleGridFill(int generation);
  QCoro::Task<> fetchPage(GenericTablePageRequest request, int generation);
  void updateGridFedOverlay();

  GenericTableProps _props;
  CheckedRowsCache _checked;
  bool _repinning = false;
  bool _mounted = false;
  int _mountGeneration = 0;
  bool _applyingWidths = false;
  std::vector<GenericTableColumn> _gridColumns;
  // Per column: the width it has of its own (given, saved or dragged), before any share of the room,
  // and whether the user dragged it (it then keeps exactly that width).
  std::vector<int> _ownWidths;
  std::vector<bool> _draggedWidths;

  // Grid-fed loading.
  int _loadGeneration = 0;
  bool _fetching = false;
  bool _lastPageReached = false;
  bool _loadStarted = false;
  // One viewport check is due after an overtaken page, until rows come again (no loop while the caller
  // keeps refusing during its reload).
  bool _fillAfterOvertaken = true;

  GenericTableModel* _model = nullptr;
  GenericTableView* _grid = nullptr;
  QWidget* _cardContent = nullptr;
  QWidget* _toolbar = nullptr;
  QLineEdit* _search = nullptr;
  QWidget* _searchEnd = nullptr;
  BusySpinner* _toolbarSpinner = nullptr;
  QToolButton* _refresh = nullptr;
  QPointer<QWidget> _trailing;
  QPointer<QWidget> _header;
  QWidget* _headerGap = nullptr;
  QWidget* _toolbarGap = nullptr;
  QStackedWidget* _area = nullptr;
  QWidget* _spinnerPage = nullptr;
  QWidget* _emptyPage = nullptr;
  MyText* _emptyText = nullptr;
  MyText* _gridEmptyText = nullptr;
  QWidget* _loadingMore = nullptr;
  QTimer* _metricsTimer = nullptr;
  QTimer* _widthSaveTimer = nullptr;
};
