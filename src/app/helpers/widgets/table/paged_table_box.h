#pragma once

#include <QByteArray>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QWidget>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/table/generic_table.h"

class MyText;
class QTimer;

// One small icon button of a row's action cell.
struct PagedTableAction {
  QString name;      // "edit", "delete", ...: how tests tell the buttons apart
  QByteArray glyph;  // outline elements on a 24 × 24 grid (see strokeIcon)
  QColor color;      // the icon's colour; the button's background is the same colour, faint
  int gapAfter = 0;  // extra space after the button
  std::function<void()> onClick;
  QString tooltip{};  // shown while the pointer rests on the button; none when empty
  // The look: the icon's size and the padding around it make the button's square; the background's
  // alpha is fixed when given, else faint and a little stronger under the pointer.
  int iconSize = 18;
  int padding = 6;
  std::optional<int> backgroundAlpha{};

  int buttonSize() const { return iconSize + 2 * padding; }
};

// What the action cell of one row shows: nothing (no such item), a busy spinner, or its buttons.
struct PagedTableActionCell {
  bool draw = false;
  bool busy = false;
  std::vector<PagedTableAction> actions;
};

// The paged tables of the lists (catalogues, journal, administration lists): a GenericTable that asks
// its list controller for pages of rows as the grid scrolls. The box keeps the counter of shown and
// total rows, debounces the search text (320 ms), mirrors the check boxes into the controller's
// selection, turns a click on a row into the row's main action, honours the controller's requests to
// reload from the first page or to re-sync the shown rows once the grid has loaded, fills a grown
// window again (200 ms after the window settles), rebuilds its rows after a theme switch and draws an
// action cell of small icon buttons with a busy spinner.
//
// A member names its table, columns and controller operations by overriding the hooks below, and
// calls rebuild() at the end of its constructor. The screen calls rebuild() whenever the controller
// repaints the table part.
class PagedTableBox : public QWidget {
  Q_OBJECT
 public:
  static constexpr int kSearchDebounceMs = 320;
  static constexpr int kMetricsDebounceMs = 200;
  static constexpr int kRowHeight = 48;
  static constexpr double kFallbackHeight = 600;
  static constexpr int kActionButtonSize = 30;
  static constexpr int kActionSpinnerSize = 18;

  explicit PagedTableBox(QWidget* parent = nullptr);
  ~PagedTableBox() override;

  // The screen's rebuild: new columns and settings for the table, the controller's requests honoured.
  void rebuild();

  GenericTable* table() const { return _table; }
  QLineEdit* searchField() const;
  // "shown / total", as the toolbar shows it.
  QString counterText() const { return _counterText; }
  bool isGridLoaded() const { return _gridLoaded; }

  // Recomputes the counter from the scroll position.
  void updateCounter();
  // Replaces the grid's rows by rows of the controller's shown list.
  void syncRowsToGrid();

  // Local time as "2024-03-05 07:08:09" (the year unpadded, the rest two digits); "-" when absent.
  static QString formatDateTime(const std::optional<QDateTime>& value);
  // Where the buttons of an action cell lie, left to right, inside the cell's content box.
  static std::vector<QRect> actionButtonRects(const std::vector<PagedTableAction>& actions,
                                              const QRect& cell);
  // The content box of the "action" cell at that grid index (viewport coordinates).
  static QRect actionContentRect(const QRect& cellRect);
  // The tooltip of the action button under a viewport point, empty when there is none.
  QString actionTooltipAt(const QPoint& viewportPos);

 signals:
  // A page was put into the grid, the counter is up to date.
  void pageShown();

 protected:
  // ----- What a member says about itself.
  virtual QString tableId() const = 0;
  virtual std::vector<GenericTableColumn> buildColumns() = 0;
  // The controller's next page (the first one after a reset) as rows; failures propagate, and a page
  // the controller's newer load overtook ends with PageOvertaken.
  virtual QCoro::Task<GenericTablePage> fetchRows(bool reset) = 0;
  // The fallback key shown when a page fails.
  virtual QString pageFailureKey() const = 0;
  virtual void resetSearch(const QString& trimmedText) = 0;
  // The search text handed to resetSearch: the typed text trimmed, unless a member's list searches
  // the text exactly as typed.
  virtual QString searchTextOf(const QString& typed) const { return typed.trimmed(); }
  virtual void selectAllShown() = 0;
  virtual void deselectAllShown() = 0;
  // The box went out of sight (its screen was left or covered): a select-all on its way stops there.
  virtual void stopSelectAll() {}
  // A row's check box changed; rows without a usable key are the member's to ignore.
  virtual void setRowSelected(const GenericTableRow& row, bool checked) = 0;
  // The row action of a click on a data cell (the key is not empty); unknown keys do nothing.
  virtual void activateRow(const QString& key) = 0;
  // The controller's shown list as rows, for a re-sync.
  virtual GenericTableRows shownRows() = 0;
  virtual qint64 totalCount() const = 0;
  virtual bool hasMorePages() const = 0;
  // The controller's requests; each is cleared when taken.
  virtual bool takeReloadRequest() = 0;
  virtual bool takeRowSyncRequest() = 0;
  // The small spinner of the search field.
  virtual bool isToolbarBusy() const { return false; }
  // The action cell of the row with this key.
  virtual PagedTableActionCell actionCell(const QString& key) = 0;
  // The first number of the counter when the list counts its shown rows itself; by default the last
  // visible row.
  virtual std::optional<int> counterShownCount() const { return std::nullopt; }
  // The table's row colours (none by default), whether checked rows move to the top (they do by
  // default), and the list's selection version: a new value makes the table forget its check marks.
  virtual std::function<std::optional<QColor>(const GenericTableRow&, int)> rowColors() { return {}; }
  virtual bool pinsCheckedRows() const { return true; }
  virtual std::optional<int> selectionResetToken() const { return std::nullopt; }
  // Columns whose cells have their own handling: a click there is not the row action.
  virtual QSet<QString> ownClickFields() const;
  // A click in one of ownClickFields() other than "check" and "action".
  virtual void onOwnCellClicked(const GenericTableCellEvent& event);
  // The key a click reads from a row: its value key; the member may fall back to a cell.
  virtual QString clickKey(const GenericTableRow& row) const;

  // ----- For members.
  // A plain read-only column.
  static GenericTableColumn column(const QString& field, const QString& titleKey, double width,
                                   double minWidth);
  // The check column ("check", 80 wide).
  static GenericTableColumn checkColumn();
  // The "action" column: draws actionCell() of the cell's key.
  GenericTableColumn actionColumn(double width, double minWidth);
  // Paints a turning 18 px spinner at the left of `rect` and keeps the grid repainting while shown.
  void paintBusySpinner(QPainter* painter, const QRect& rect) const;
  // Runs a page fetch as the family does: rows, or the failure shown and an empty last page.
  QCoro::Task<GenericTablePage> fetchForGrid(GenericTablePageRequest request);

 private:
  void onFilterChanged(const QString& text);
  void applyFilter();
  void onLoaded(GenericTable& table);
  void onRowChecked(const GenericTableRowCheckedEvent& event);
  void onActiveCellChanged(const GenericTableCellEvent& event);
  void onMetricsSettled();
  void honourRequests();
  void setCounterText(const QString& text);
  bool eventFilter(QObject* watched, QEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  bool overActionCell(const QPoint& viewportPos) const;

  GenericTable* _table = nullptr;
  MyText* _counter = nullptr;
  QString _counterText = QStringLiteral("0 / 0");
  QString _filterText;
  bool _gridLoaded = false;
  std::optional<ThemeMode> _lastThemeMode;
  QString _lastLanguage;
  QTimer* _filterDebounce = nullptr;
  QTimer* _spinnerTick = nullptr;
};
