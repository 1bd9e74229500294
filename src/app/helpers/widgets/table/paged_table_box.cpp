/*
 * Feeds a grid with rows page by page and leaves whatever differs between lists to virtual hooks.
 * rebuild() hands the grid its settings and callbacks; from then on the grid pulls pages through
 * fetchForGrid(), and its scroll, check and click events come back to the handlers here.
 * _gridLoaded gates this traffic: requests raised before the grid has loaded stay untaken until
 * onLoaded() lets honourRequests() run. Follow-up work is posted with a zero timer behind a
 * QPointer, so it runs after the current grid step and is dropped if the box has gone. Painting,
 * clicks and tooltips of the action column all place the buttons with actionButtonRects().
 */
#include "helpers/widgets/table/paged_table_box.h"

#include <QDateTime>
#include <QHelpEvent>
#include <QHideEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTableView>
#include <QTimer>
#include <QToolTip>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "controller/my_controller.h"
#include "controller/page_overtaken.h"
#include "core/dev_log.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/messages/app_tooltip_notifier.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/shown_date_time.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/table/table_viewport_paging.h"

namespace {

// At 40 ms a tick and one turn per second, each frame moves the arc on by about 14 degrees.
constexpr int kSpinnerTickMs = 40;
constexpr double kActionSpinnerStroke = 2.2;
// The action column keeps this padding on its own, so that painting, clicks and tooltips agree on
// where its buttons lie.
const QMargins kActionCellPadding(4, 0, 4, 0);

}  // namespace

PagedTableBox::PagedTableBox(QWidget* parent) : QWidget(parent) {
  setObjectName(QStringLiteral("pagedTableBox"));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);

  _filterDebounce = new QTimer(this);
  _filterDebounce->setSingleShot(true);
  _filterDebounce->setInterval(kSearchDebounceMs);
  connect(_filterDebounce, &QTimer::timeout, this, &PagedTableBox::applyFilter);

  // Single shot on purpose: paintBusySpinner() starts it again while a busy cell is being painted,
  // so the repainting ends by itself once none is in view.
  _spinnerTick = new QTimer(this);
  _spinnerTick->setSingleShot(true);
  _spinnerTick->setInterval(kSpinnerTickMs);
  connect(_spinnerTick, &QTimer::timeout, this, [this] {
    if (_table) _table->gridView()->viewport()->update();
  });
}

PagedTableBox::~PagedTableBox() {
  // The timers are children and are deleted by the base class only after this body has run; once
  // stopped, neither can fire in between.
  _filterDebounce->stop();
  _spinnerTick->stop();
}

QLineEdit* PagedTableBox::searchField() const {
  return _table ? _table->searchField() : nullptr;
}

void PagedTableBox::rebuild() {
  // 1. A theme or language switch rebuilds every row after the frame: a row holds the colours and texts
  // of the moment it was made.
  const ThemeMode mode = ThemeCustomizer::instance().themeMode;
  const QString language = ThemeCustomizer::instance().currentLanguage.code();
  // On the first call no mode and no language are remembered yet, so nothing is posted.
  if ((_lastThemeMode && *_lastThemeMode != mode) ||
      (!_lastLanguage.isEmpty() && _lastLanguage != language)) {
    // Posted so that the rows are replaced after the new columns and settings below have reached
    // the table.
    QTimer::singleShot(0, this, [self = QPointer<PagedTableBox>(this)] {
      if (self) self->syncRowsToGrid();
    });
  }
  _lastThemeMode = mode;
  _lastLanguage = language;

  // 2. and 3. The table with its settings.
  if (!_counter) {
    // Made once and handed over again at each rebuild. It starts from _counterText, because
    // setCounterText() skips a text equal to that field and would otherwise leave the label
    // behind.
    MyTextOptions counterOptions;
    counterOptions.fontWeight = 600;
    _counter = new MyText(_counterText, MyTextType::bodySmall, counterOptions);
    _counter->setObjectName(QStringLiteral("pagedTableCounter"));
  }
  GenericTableProps props;
  props.tableId = tableId();
  props.columns = buildColumns();
  props.isLoading = false;
  props.isBusy = isToolbarBusy();
  props.searchHint = tr_("filter");
  props.emptyText = tr_("no_data");
  props.fallbackHeight = kFallbackHeight;
  props.onFilterChanged = [this](const QString& text) { onFilterChanged(text); };
  props.showToolbar = true;
  props.showRefresh = false;
  props.rowHeight = kRowHeight;
  props.onLoaded = [this](GenericTable& table) { onLoaded(table); };
  props.onRowChecked = [this](const GenericTableRowCheckedEvent& event) { onRowChecked(event); };
  props.onActiveCellChanged = [this](const GenericTableCellEvent& event) { onActiveCellChanged(event); };
  props.toolbarTrailing = _counter;
  props.fetchPage = [this](GenericTablePageRequest request) { return fetchForGrid(std::move(request)); };
  props.pinCheckedRowsOnTop = pinsCheckedRows();
  props.rowColorCallback = rowColors();
  props.selectionResetToken = selectionResetToken();
  // Only the first call creates the table and connects it. Later calls pass new settings to the
  // same object; connecting again would run each handler twice per signal.
  if (!_table) {
    _table = new GenericTable(std::move(props), this);
    layout()->addWidget(_table);
    connect(_table, &GenericTable::scrolled, this, &PagedTableBox::updateCounter);
    connect(_table, &GenericTable::pageLoaded, this, [this] {
      // The counter comes first, since listeners to pageShown() may read counterText().
      updateCounter();
      emit pageShown();
    });
    connect(_table, &GenericTable::metricsSettled, this, &PagedTableBox::onMetricsSettled);
    _table->gridView()->viewport()->installEventFilter(this);
  } else {
    _table->rebuild(std::move(props));
  }

  // The controller's requests, once the grid has loaded.
  honourRequests();
}

void PagedTableBox::honourRequests() {
  // Taking a request clears it, so none is taken while the grid can't act on it yet.
  if (!_gridLoaded) return;
  // A reload goes first and ends the call: it fetches from the first page again. A row sync raised
  // at the same time is not taken here and stays for the next call.
  if (takeReloadRequest()) {
    _table->restartInfiniteLoad();
    return;
  }
  if (takeRowSyncRequest()) {
    syncRowsToGrid();
    updateCounter();
  }
}

void PagedTableBox::onLoaded(GenericTable&) {
  // Only the first load posts the waiting requests; later calls just refresh the counter.
  const bool first = !_gridLoaded;
  _gridLoaded = true;
  // Requests raised before the grid loaded are honoured now, after the grid's own first load started.
  if (first) {
    QTimer::singleShot(0, this, [self = QPointer<PagedTableBox>(this)] {
      if (self) self->honourRequests();
    });
  }
  updateCounter();
}

QCoro::Task<GenericTablePage> PagedTableBox::fetchForGrid(GenericTablePageRequest request) {
  QPointer<PagedTableBox> self(this);
  // Without a last row the grid is asking for the first page, so the controller has to start its
  // list over.
  const bool reset = !request.lastRow;
  // Read before the wait, because the box may be gone by the time a failure has to be shown.
  const QString failureKey = pageFailureKey();
  GenericTablePage page;
  // Whatever fetchRows() throws is turned into an empty page here. A closing screen and a real
  // failure mark that page as the last one, which ends the paging; an overtaken load does not, as
  // more rows are on their way.
  try {
    auto fetch = fetchRows(reset);
    page = co_await std::move(fetch);
  } catch (const ControllerClosed&) {
    page = GenericTablePage{{}, true};  // the screen is closing: nothing to tell
  } catch (const PageOvertaken&) {
    page = GenericTablePage{{}, false, true};  // the list's newer load brings the rows
  } catch (...) {
    if (self) AppTooltipNotifier::instance().showErrorFromException(std::current_exception(), failureKey);
    page = GenericTablePage{{}, true};
  }
  if (self) {
    // The grid receives the rows only after co_return, so the counter waits one turn of the event
    // loop to include them.
    QTimer::singleShot(0, self.data(), [self] {
      if (self) self->updateCounter();
    });
  }
  co_return page;
}

// ----- Counter

void PagedTableBox::updateCounter() {
  // The total as the service states it, whatever its size; a negative one counts nothing.
  const qint64 total = std::max<qint64>(totalCount(), 0);
  // Without rows in the grid the first number is 0 even when the total is known: a total of 57
  // gives "0 / 57".
  if (!_gridLoaded || !_table || _table->loadedRowCount() == 0) {
    setCounterText(QStringLiteral("0 / %1").arg(total));
    return;
  }
  // A list that counts its shown rows itself takes precedence over the scroll position.
  if (const std::optional<int> shown = counterShownCount()) {
    setCounterText(tableRowCounterText(*shown, total));
    return;
  }
  setCounterText(gridFedRowCounterText(_table, total));
}

void PagedTableBox::setCounterText(const QString& text) {
  // updateCounter() runs on each scroll signal, so an unchanged text ends here without touching
  // the label.
  if (text == _counterText) return;
  _counterText = text;
  if (_counter) _counter->setText(text);
}

// ----- Search

void PagedTableBox::onFilterChanged(const QString& text) {
  _filterText = text;
  // Starting a running timer restarts it: typing "abc" with less than 320 ms between the keys
  // leads to one applyFilter() with the whole text.
  _filterDebounce->start();
}

void PagedTableBox::applyFilter() {
  // The controller must know the new text before the grid restarts, because the restart asks
  // fetchRows() for a first page. Before the grid has loaded, only the text is handed over.
  resetSearch(searchTextOf(_filterText));
  if (_gridLoaded) _table->restartInfiniteLoad();
}

// ----- Check boxes and clicks

void PagedTableBox::onRowChecked(const GenericTableRowCheckedEvent& event) {
  // The check-all box is settled here as a whole, so setRowSelected() is not called for it as
  // well.
  if (event.isAll) {
    if (event.isChecked) {
      selectAllShown();
    } else {
      deselectAllShown();
    }
    return;
  }
  if (event.row) setRowSelected(*event.row, event.isChecked);
}

// An override replaces the whole set and should keep "check": without it, a click on a check box
// would also run the row action. The "action" field is dealt with before this set is consulted.
QSet<QString> PagedTableBox::ownClickFields() const {
  return {QStringLiteral("check"), QStringLiteral("action")};
}

void PagedTableBox::onOwnCellClicked(const GenericTableCellEvent&) {}

// A row without a value key gives an empty text, which onActiveCellChanged() takes as having no
// row action.
QString PagedTableBox::clickKey(const GenericTableRow& row) const {
  return row.valueKey().value_or(QString());
}

void PagedTableBox::onActiveCellChanged(const GenericTableCellEvent& event) {
  if (!_gridLoaded || !_table) return;
  if (event.columnIndex < 0 || event.columnIndex >= int(_table->props().columns.size())) return;
  if (event.rowIndex < 0 || event.rowIndex >= _table->loadedRowCount()) return;
  if (event.field == u"action") {
    const QString key = genericTableValueText(event.row.value(u"action"));
    // An empty key and the text "null" both mean that the row has no actions; the tooltip and the
    // renderer apply the same test.
    if (key.isEmpty() || key == u"null") return;
    const PagedTableActionCell cell = actionCell(key);
    if (!cell.draw || cell.busy) return;
    // The event's position is relative to the cell, so only the size of the cell's rectangle is
    // used and its corner is moved to (0, 0).
    const QRect content = actionContentRect(QRect(QPoint(0, 0), event.cellRect.size()));
    const std::vector<QRect> rects = actionButtonRects(cell.actions, content);
    for (size_t i = 0; i < rects.size(); ++i) {
      if (rects[i].contains(event.position) && cell.actions[i].onClick) {
        // The cell is a local copy, so the handler may rebuild the table while it runs. Nothing of
        // the event is used after it.
        cell.actions[i].onClick();
        return;
      }
    }
    // A click beside the buttons ends here and does not fall through to the row action.
    return;
  }
  if (ownClickFields().contains(event.field)) {
    // A check box reports its change through onRowChecked(), so its click needs nothing more.
    if (event.field != u"check") onOwnCellClicked(event);
    return;
  }
  const QString key = clickKey(event.row);
  if (key.isEmpty()) return;
  activateRow(key);
}

// ----- Re-sync, metrics

void PagedTableBox::syncRowsToGrid() {
  if (!_gridLoaded || !_table) return;
  // The shown list is the controller's as it stands, so paging goes on from it: after a reload that
  // is the fresh first page, even when the grid had reached the last page before.
  _table->replaceGridRows(shownRows(), !hasMorePages());
  updateCounter();
}

void PagedTableBox::onMetricsSettled() {
  QTimer::singleShot(0, this, [self = QPointer<PagedTableBox>(this)] {
    if (!self || !self->_table) return;
    // The grid lays out rows lazily: lay it out now so that the scroll range is that of its rows.
    self->_table->gridView()->doItemsLayout();
    self->updateCounter();
    // In a taller window the loaded rows may leave no scroll range, and then no scrolling could
    // ask for the next page. This test needs the layout done above, as it reads the scroll bar's
    // maximum.
    if (self->_gridLoaded)
      fillInfinityViewportIfNeeded(self->hasMorePages(), self->_table->gridView(), self->_table);
  });
}

// ----- Columns and cells

GenericTableColumn PagedTableBox::column(const QString& field, const QString& titleKey, double width,
                                         double minWidth) {
  return titledColumn(field, titleKey, width, minWidth);
}

GenericTableColumn PagedTableBox::checkColumn() {
  GenericTableColumn c;
  c.field = QStringLiteral("check");
  c.width = 80;
  c.minWidth = 80;
  c.isCheckColumn = true;
  return c;
}

// Buttons run left to right and are centred vertically. Two 30 px buttons with a gapAfter of 4 in
// a content box at x = 4, 47 px high, lie at x = 4 and x = 4 + 30 + 4 = 38, both at y = (47 - 30)
// / 2 = 8 below its top.
std::vector<QRect> PagedTableBox::actionButtonRects(const std::vector<PagedTableAction>& actions,
                                                    const QRect& cell) {
  std::vector<QRect> rects;
  int x = cell.left();
  for (const PagedTableAction& action : actions) {
    const int size = action.buttonSize();
    rects.emplace_back(x, cell.top() + (cell.height() - size) / 2, size, size);
    x += size + action.gapAfter;
  }
  return rects;
}

// A cell of 100 × 48 at (0, 0) leaves a box of 92 × 47 at (4, 0).
QRect PagedTableBox::actionContentRect(const QRect& cellRect) {
  // The last pixel row of a cell is the line between rows.
  return cellRect.adjusted(0, 0, 0, -1).marginsRemoved(kActionCellPadding);
}

bool PagedTableBox::overActionCell(const QPoint& viewportPos) const {
  if (!_table) return false;
  const QModelIndex index = _table->gridView()->indexAt(viewportPos);
  const auto& columns = _table->props().columns;
  return index.isValid() && index.column() >= 0 && index.column() < int(columns.size()) &&
         columns[size_t(index.column())].field == u"action";
}

QString PagedTableBox::actionTooltipAt(const QPoint& viewportPos) {
  if (!_gridLoaded || !_table) return {};
  QTableView* grid = _table->gridView();
  const QModelIndex index = grid->indexAt(viewportPos);
  if (!index.isValid() || index.row() >= _table->loadedRowCount()) return {};
  const auto& columns = _table->props().columns;
  if (index.column() < 0 || index.column() >= int(columns.size())) return {};
  if (columns[size_t(index.column())].field != u"action") return {};
  const QString key = genericTableValueText(_table->gridRows()[size_t(index.row())].value(u"action"));
  if (key.isEmpty() || key == u"null") return {};
  const PagedTableActionCell cell = actionCell(key);
  if (!cell.draw || cell.busy) return {};
  // Unlike a click event, the pointer position here is in viewport coordinates, and so is
  // visualRect(); neither is shifted.
  const std::vector<QRect> rects =
      actionButtonRects(cell.actions, actionContentRect(grid->visualRect(index)));
  for (size_t i = 0; i < rects.size(); ++i) {
    if (rects[i].contains(viewportPos)) return cell.actions[i].tooltip;
  }
  return {};
}

void PagedTableBox::hideEvent(QHideEvent* event) {
  QWidget::hideEvent(event);
  // A minimised window hides its widgets too; only a screen going out of sight stops the work.
  if (!event->spontaneous()) stopSelectAll();
}

bool PagedTableBox::eventFilter(QObject* watched, QEvent* event) {
  // The action cell draws its buttons itself, so its tooltips are the box's; every other cell keeps
  // the tooltip its column gives, which the grid shows on its own.
  if (event->type() == QEvent::ToolTip && _table && watched == _table->gridView()->viewport()) {
    auto* help = static_cast<QHelpEvent*>(event);
    if (!overActionCell(help->pos())) return QWidget::eventFilter(watched, event);
    const QString tip = actionTooltipAt(help->pos());
    if (tip.isEmpty()) {
      // Beside the buttons an older tip is taken down. The event is ignored but still consumed by
      // the return below, so the grid doesn't answer it with a tooltip of its own.
      QToolTip::hideText();
      event->ignore();
    } else {
      QToolTip::showText(help->globalPos(), tip, _table->gridView()->viewport());
    }
    return true;
  }
  return QWidget::eventFilter(watched, event);
}

GenericTableColumn PagedTableBox::actionColumn(double width, double minWidth) {
  GenericTableColumn c = column(QStringLiteral("action"), QStringLiteral("action"), width, minWidth);
  c.cellPadding = kActionCellPadding;
  QPointer<PagedTableBox> self(this);
  // The renderer is kept in the table's column settings, hence the guarded pointer. It asks
  // actionCell() again at each paint, so a row that turns busy shows it at the next repaint
  // without its row being replaced.
  c.renderer = [self](const GenericTableCellPaint& cell) {
    if (!self) return;
    const QString key = genericTableValueText(cell.value);
    if (key.isEmpty() || key == u"null") return;
    const PagedTableActionCell action = self->actionCell(key);
    if (!action.draw) return;
    if (action.busy) {
      self->paintBusySpinner(cell.painter, cell.rect);
      return;
    }
    const std::vector<QRect> rects = actionButtonRects(action.actions, cell.rect);
    QPainter& painter = *cell.painter;
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    // The icon is made for the device's pixel ratio, so that it stays sharp on a scaled screen.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    for (size_t i = 0; i < rects.size(); ++i) {
      const PagedTableAction& button = action.actions[i];
      QColor background = button.color;
      background.setAlpha(button.backgroundAlpha.value_or(cell.hovered ? 40 : 24));
      painter.setPen(Qt::NoPen);
      painter.setBrush(background);
      // The default square keeps a 2 px margin inside its slot; a padded one fills it.
      const bool framed = !button.backgroundAlpha;
      painter.drawRoundedRect(
          QRectF(rects[i]).adjusted(framed ? 2 : 0, framed ? 2 : 0, framed ? -2 : 0, framed ? -2 : 0), 6, 6);
      const int iconSize = button.iconSize;
      const QPixmap icon = strokeIconPixmap(button.glyph, button.color, iconSize, ratio);
      const QPoint at(rects[i].left() + (rects[i].width() - iconSize) / 2,
                      rects[i].top() + (rects[i].height() - iconSize) / 2);
      painter.drawPixmap(at, icon);
    }
    painter.restore();
  };
  return c;
}

void PagedTableBox::paintBusySpinner(QPainter* painter, const QRect& rect) const {
  // The arc's box is inset by the stroke width, 18 - 2 × 2.2 = 13.6 px square, because half of the
  // pen's width falls outside the arc's line and has to stay within the 18 px.
  const QRectF box(
      rect.left() + kActionSpinnerStroke, rect.center().y() - kActionSpinnerSize / 2.0 + kActionSpinnerStroke,
      kActionSpinnerSize - 2 * kActionSpinnerStroke, kActionSpinnerSize - 2 * kActionSpinnerStroke);
  const qint64 now = QDateTime::currentMSecsSinceEpoch();
  // The angle follows the clock: 250 ms into a second gives 90 degrees. All busy rows read the
  // same clock and so turn in step.
  const int start = int((now % 1000) * 360 / 1000);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  QPen pen(QColor(0x3B, 0x82, 0xF6), kActionSpinnerStroke, Qt::SolidLine, Qt::RoundCap);
  painter->setPen(pen);
  // drawArc() counts in sixteenths of a degree and anticlockwise, so the negated start makes the
  // spinner turn clockwise; 270 degrees leave a quarter open.
  painter->drawArc(box, -start * 16, 270 * 16);
  painter->restore();
  if (!_spinnerTick->isActive()) _spinnerTick->start();
}

QString PagedTableBox::formatDateTime(const std::optional<QDateTime>& value) {
  return shownDateTime(value, DateTimeForm::isoSeconds);
}
