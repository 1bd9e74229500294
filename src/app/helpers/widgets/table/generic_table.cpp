#include "helpers/widgets/table/generic_table.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <utility>

#include "core/dev_log.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/my_card.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/table/generic_table_grid.h"
#include "helpers/widgets/table/generic_table_model.h"
#include "helpers/widgets/table/generic_table_toolbar.h"
#include "helpers/widgets/table/table_viewport_paging.h"

using namespace generic_table_parts;

namespace {

constexpr int kSpinnerSize = 22;

// Runs the caller's refresh; its failures are the caller's to show, and never leave the button's slot.
QCoro::Task<> runRefresh(std::function<QCoro::Task<>()> refresh) {
  try {
    co_await refresh();
  } catch (const std::exception& error) {
    qCWarning(lcAppError) << "table refresh failed:" << error.what();
  } catch (...) {
    qCWarning(lcAppError) << "table refresh failed";
  }
}

QCoro::Task<> saveWidths(QString tableId, QMap<QString, double> widths) {
  try {
    co_await LocalStorage::setColumnWidths(std::move(tableId), std::move(widths));
  } catch (const std::exception& error) {
    qCWarning(lcUiKit) << "column widths not saved:" << error.what();
  }
}

int cardPaddingFor(int width) {
  return width >= 600 ? 20 : 6;
}

MyShadow cardShadow() {
  return MyShadow(MyShadowPosition::bottom, 0.5);
}

}  // namespace

int GenericTable::gridBottomInsetFor(int width) {
  return cardPaddingFor(width) + int(std::ceil(cardShadow().extentBottom()));
}

GenericTable::GenericTable(GenericTableProps props, QWidget* parent)
    : QWidget(parent), _props(std::move(props)) {
  setObjectName(QStringLiteral("genericTable"));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(0, 0, 0, 0);

  // 1. The card and its column: header, toolbar, grid area.
  _cardContent = new QWidget;
  auto* column = new QVBoxLayout(_cardContent);
  column->setSpacing(0);
  MyCardOptions cardOptions;
  cardOptions.borderRadiusAll = 8;
  cardOptions.paddingAll = 0;
  cardOptions.shadow = cardShadow();
  auto* card = new MyCard(new PortraitImeScope(_cardContent), cardOptions, this);
  card->setObjectName(QStringLiteral("genericTableCard"));
  outer->addWidget(card);

  _headerGap = new QWidget(_cardContent);
  _headerGap->setFixedHeight(8);
  _headerGap->hide();
  column->addWidget(_headerGap);

  _toolbar = new QWidget(_cardContent);
  _toolbar->setObjectName(QStringLiteral("genericTableToolbar"));
  auto* toolbarRow = new QHBoxLayout(_toolbar);
  toolbarRow->setContentsMargins(0, 0, 0, 0);
  toolbarRow->setSpacing(8);
  auto* search = new GenericTableSearchBox(_toolbar);
  _search = search->edit;
  _searchEnd = search->end;
  _toolbarSpinner = search->spinner;
  _toolbarSpinner->setColor(spinnerColor());
  toolbarRow->addWidget(search, 1);
  _refresh = new QToolButton(_toolbar);
  _refresh->setObjectName(QStringLiteral("genericTableRefresh"));
  _refresh->setAutoRaise(true);
  _refresh->setIconSize(QSize(18, 18));
  _refresh->setFixedSize(36, 36);
  _refresh->setCursor(Qt::PointingHandCursor);
  toolbarRow->addWidget(_refresh, 0, Qt::AlignVCenter);
  column->addWidget(_toolbar);
  _toolbarGap = new QWidget(_cardContent);
  _toolbarGap->setFixedHeight(12);
  column->addWidget(_toolbarGap);

  connect(_search, &QLineEdit::textEdited, this, [this](const QString& text) {
    if (auto onFilter = _props.onFilterChanged) onFilter(text);
  });
  connect(_refresh, &QToolButton::clicked, this, [this] {
    if (auto refresh = _props.onRefresh) runRefresh(std::move(refresh));
  });

  // 2. The grid area: a spinner, the empty text, or the grid.
  _area = new QStackedWidget(_cardContent);
  _area->setObjectName(QStringLiteral("genericTableArea"));
  column->addWidget(_area, 1);

  _spinnerPage = new QWidget;
  _spinnerPage->setObjectName(QStringLiteral("genericTableSpinner"));
  auto* spinnerLayout = new QVBoxLayout(_spinnerPage);
  auto* spinner = new BusySpinner(kSpinnerSize, kSpinnerStroke, _spinnerPage);
  spinner->setColor(spinnerColor());
  spinnerLayout->addWidget(spinner, 0, Qt::AlignCenter);
  _area->addWidget(_spinnerPage);

  MyTextOptions emptyOptions;
  emptyOptions.fontWeight = 600;
  emptyOptions.textAlign = Qt::AlignCenter;
  _emptyPage = new QWidget;
  _emptyPage->setObjectName(QStringLiteral("genericTableEmpty"));
  auto* emptyLayout = new QVBoxLayout(_emptyPage);
  _emptyText = new MyText(QString(), MyTextType::bodyMedium, emptyOptions, _emptyPage);
  emptyLayout->addWidget(_emptyText, 0, Qt::AlignCenter);
  _area->addWidget(_emptyPage);

  _model = new GenericTableModel(this);
  _grid = new GenericTableView(this);
  _grid->setObjectName(QStringLiteral("genericTableGrid"));
  _grid->style = GenericTableGridStyle::current();
  _grid->setHorizontalHeader(new GenericTableHeader(_grid, this));
  _grid->setItemDelegate(new GenericTableDelegate(_grid, this));
  _grid->setModel(_model);
  _grid->setShowGrid(false);
  _grid->setFrameShape(QFrame::NoFrame);
  _grid->setSelectionMode(QAbstractItemView::NoSelection);
  _grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
  _grid->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
  _grid->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
  _grid->setWordWrap(false);
  _grid->setCornerButtonEnabled(false);
  _grid->setSortingEnabled(false);
  _grid->setMouseTracking(true);
  _grid->setTabKeyNavigation(false);
  QHeaderView* vertical = _grid->verticalHeader();
  vertical->hide();
  vertical->setSectionResizeMode(QHeaderView::Fixed);
  vertical->setMinimumSectionSize(1);
  _area->addWidget(_grid);
  connect(_grid->horizontalHeader(), &QHeaderView::sectionResized, this, &GenericTable::onSectionResized);
  connect(_model, &QAbstractItemModel::dataChanged, _grid->horizontalHeader(),
          [header = _grid->horizontalHeader()] { header->viewport()->update(); });

  _gridEmptyText = new MyText(QString(), MyTextType::bodyMedium, emptyOptions, _grid->viewport());
  _gridEmptyText->setObjectName(QStringLiteral("genericTableGridEmpty"));
  _gridEmptyText->setAttribute(Qt::WA_TransparentForMouseEvents);
  _gridEmptyText->hide();

  _loadingMore = makeLoadingMoreCard(_area);
  _loadingMore->hide();
  _area->installEventFilter(this);
  _grid->viewport()->installEventFilter(this);

  // 3. Timers: the quiet time after size changes, and coalesced saving of dragged widths.
  _metricsTimer = new QTimer(this);
  _metricsTimer->setSingleShot(true);
  _metricsTimer->setInterval(kTableMetricsQuietMs);
  connect(_metricsTimer, &QTimer::timeout, this, [this] {
    scheduleFillViewport();
    emit metricsSettled();
  });
  _widthSaveTimer = new QTimer(this);
  _widthSaveTimer->setSingleShot(true);
  _widthSaveTimer->setInterval(250);
  connect(_widthSaveTimer, &QTimer::timeout, this, &GenericTable::saveColumnWidths);

  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &GenericTable::restyle);

  // 4. The first build, as a rebuild from nothing.
  GenericTableProps initial = std::move(_props);
  _props = GenericTableProps{};
  _props.rowHeight = initial.rowHeight;
  rebuild(std::move(initial));
  restyle();
}

GenericTable::~GenericTable() {
  if (_widthSaveTimer->isActive()) saveColumnWidths();
  detachGrid();
}

QTableView* GenericTable::gridView() const {
  return _grid;
}

const std::vector<GenericTableRow>& GenericTable::gridRows() const {
  return _model->rows();
}

int GenericTable::loadedRowCount() const {
  return _model->rowCount();
}

GenericTableRow GenericTable::rowAt(int index) const {
  return _model->row(index);
}

QSize GenericTable::sizeHint() const {
  return {QWidget::sizeHint().width(), int(_props.fallbackHeight)};
}

bool GenericTable::checkSupport() const {
  if (_props.onRowChecked) return true;
  return std::any_of(_props.columns.begin(), _props.columns.end(),
                     [](const auto& c) { return c.isCheckColumn; });
}

const GenericTableRows& GenericTable::rowsForDisplay(const GenericTableRows& rows, GenericTableRows& pinned) {
  if (!checkSupport()) return rows;
  _checked.updateFrom(rows);
  if (!_props.pinCheckedRowsOnTop || _checked.empty()) return rows;
  pinned = _checked.pinnedOrder(rows);
  return pinned;
}

void GenericTable::rebuild(GenericTableProps props) {
  GenericTableProps old = std::move(_props);
  _props = std::move(props);

  // 1. Columns, kept in place when only titles or renderers changed.
  syncGridColumns(old.columns);
  // Renderers and row colours are the caller's functions: what they paint may have changed.
  _model->setRowColor(_props.rowColorCallback);
  _grid->viewport()->update();
  if (old.rowHeight != _props.rowHeight || _grid->verticalHeader()->defaultSectionSize() != int(rowPitch())) {
    _grid->verticalHeader()->setDefaultSectionSize(int(rowPitch()));
    _grid->horizontalHeader()->setFixedHeight(int(_props.rowHeight));
  }

  // 2. and 3. The checked-row cache: a new reset token empties it, then the caller's flags decide.
  if (_props.selectionResetToken && _props.selectionResetToken != old.selectionResetToken) _checked.clear();
  // (Caller-fed tables update it while choosing the rows to display.)
  if (!checkSupport() || sourceFed()) {
    _checked.clear();
  } else if (gridFed()) {
    _checked.updateFrom(_props.rows);
  }

  // 4. and 5. The rows in the grid (kept when equal) and the area that shows them.
  if (!gridFed()) applyCallerRows();
  updateToolbar();
  updateArea();

  // 6. Paging: check the viewport once a page has arrived or loading has ended. A reload (or an
  // operation that reloads) may end with as many rows as before while the page it overtook was
  // dropped: paging goes on from the fresh rows.
  const bool loadEnded = (old.isLoadingMore && !_props.isLoadingMore) ||
                         (old.isLoading && !_props.isLoading) || (old.isBusy && !_props.isBusy);
  if (_props.onLoadMore && (loadEnded || old.rows.size() != _props.rows.size())) scheduleFillViewport();
}

void GenericTable::syncGridColumns(const std::vector<GenericTableColumn>& previous) {
  const auto& columns = _props.columns;
  const bool sameFields = !_gridColumns.empty() && columns.size() == previous.size() &&
                          std::equal(columns.begin(), columns.end(), previous.begin(),
                                     [](const auto& a, const auto& b) { return a.field == b.field; });
  _gridColumns = columns;
  std::vector<GenericTableModel::Column> modelColumns;
  modelColumns.reserve(columns.size());
  for (const auto& column : columns)
    modelColumns.push_back({column.field, column.title, column.isCheckColumn, column.toolTip});
  _model->setColumns(std::move(modelColumns));
  if (!sameFields && !columns.empty()) {
    // New columns: their own widths, then the widths the user left last time.
    applyColumnWidths(true);
  }
}

void GenericTable::applyColumnWidths(bool readSaved) {
  QMap<QString, double> saved;
  if (readSaved) saved = LocalStorage::getColumnWidths(_props.tableId);
  _ownWidths.assign(_gridColumns.size(), 0);
  _draggedWidths.assign(_gridColumns.size(), false);
  for (size_t i = 0; i < _gridColumns.size(); ++i) {
    const GenericTableColumn& column = _gridColumns[i];
    // A width saved before the texts were measured in every language may cut one: it gives way.
    const int least = fittedMinimum(int(i));
    double width = std::max(column.width, double(least));
    auto it = saved.constFind(column.field);
    if (it != saved.constEnd() && it.value() >= column.minWidth && it.value() >= least) width = it.value();
    _ownWidths[i] = int(std::lround(width));
  }
  layoutColumns();
}

int GenericTable::fittedMinimum(int column) const {
  const GenericTableColumn* c = columnAt(column);
  if (!c) return 0;
  if (c->isCheckColumn) return int(std::ceil(c->minWidth));
  const GenericTableGridStyle style = GenericTableGridStyle::current();
  // The width each text takes, in every language the interface speaks, inside the column's padding.
  const auto widest = [](const QFont& font, const QString& key, const QString& shown) {
    const QFontMetricsF metrics(font);
    double width = metrics.horizontalAdvance(shown);
    if (!key.isEmpty())
      for (const Language& language : Language::languages())
        width =
            std::max(width, metrics.horizontalAdvance(Translator::translateVariant(key, language.code())));
    return width;
  };
  const QMargins title = effectiveTitlePadding(column);
  double texts = widest(style.titleFont, c->titleKey, c->title) + title.left() + title.right();
  const QMargins cell = effectiveCellPadding(column);
  const QFont cellFont = c->fitFont.value_or(style.cellFont);
  for (const QString& key : c->fitTextKeys)
    texts = std::max(texts, widest(cellFont, key, QString()) + cell.left() + cell.right());
  // A pixel more for the texts: one exactly as wide as its box is drawn whole, and rounding never
  // cuts it.
  return std::max(int(std::ceil(c->minWidth)), int(std::ceil(texts)) + 1);
}

void GenericTable::layoutColumns() {
  if (_ownWidths.size() != _gridColumns.size()) return;
  std::vector<int> widths = _ownWidths;
  const int room = _grid->viewport()->width();
  const int used = std::accumulate(widths.begin(), widths.end(), 0);
  if (_props.fillWidth && room > used && _grid->isVisible()) {
    // The room left over goes to the columns that take a share, by their width: wide text columns
    // grow most, narrow ones little, and controls and dragged columns not at all.
    std::vector<double> weights(widths.size(), 0);
    for (size_t i = 0; i < widths.size(); ++i) {
      const GenericTableColumn& c = _gridColumns[i];
      if (c.isCheckColumn || isControlField(c.field) || _draggedWidths[i] || c.stretch <= 0) continue;
      weights[i] = c.stretch * widths[i];
    }
    const double total = std::accumulate(weights.begin(), weights.end(), 0.0);
    if (total > 0) {
      const int extra = room - used;
      int given = 0;
      int last = -1;
      for (size_t i = 0; i < widths.size(); ++i) {
        if (weights[i] <= 0) continue;
        const int share = int(std::floor(extra * weights[i] / total));
        widths[i] += share;
        given += share;
        last = int(i);
      }
      if (last >= 0) widths[size_t(last)] += extra - given;
    }
  }
  if (_grid->isVisible() && room > 0) keepActionsInSight(widths, room);
  _applyingWidths = true;
  QHeaderView* header = _grid->horizontalHeader();
  for (size_t i = 0; i < widths.size(); ++i)
    if (header->sectionSize(int(i)) != widths[i]) header->resizeSection(int(i), widths[i]);
  _applyingWidths = false;
}

// A row's buttons half under the scroll bar (the products' delete at the program's 1280 x 800) are
// reached only by scrolling sideways: the text columns before them give what they have over the width
// their texts need, in proportion to it, for as long as the buttons end past the room. Their own widths,
// the ones saved, stay; the columns after the buttons are reached by scrolling as before.
void GenericTable::keepActionsInSight(std::vector<int>& widths, int room) const {
  int actions = -1;
  for (size_t i = 0; i < _gridColumns.size(); ++i)
    if (_gridColumns[i].field == u"action") actions = int(i);
  if (actions < 0) return;
  const int end = std::accumulate(widths.begin(), widths.begin() + actions + 1, 0);
  if (end <= room) return;
  std::vector<int> spare(size_t(actions), 0);
  int total = 0;
  for (int i = 0; i < actions; ++i) {
    const GenericTableColumn& c = _gridColumns[size_t(i)];
    if (c.isCheckColumn || isControlField(c.field) || _draggedWidths[size_t(i)]) continue;
    spare[size_t(i)] = std::max(0, widths[size_t(i)] - fittedMinimum(i));
    total += spare[size_t(i)];
  }
  if (total <= 0) return;
  const int give = std::min(end - room, total);
  int given = 0;
  for (int i = 0; i < actions; ++i) {
    const int share = int(std::floor(double(give) * spare[size_t(i)] / total));
    widths[size_t(i)] -= share;
    spare[size_t(i)] -= share;
    given += share;
  }
  // What the rounding left, a pixel at a time from the columns that still have some over.
  for (int i = actions - 1; i >= 0 && given < give; --i) {
    const int more = std::min(give - given, spare[size_t(i)]);
    widths[size_t(i)] -= more;
    given += more;
  }
}

const GenericTableColumn* GenericTable::columnAt(int column) const {
  if (column < 0 || size_t(column) >= _gridColumns.size()) return nullptr;
  return &_gridColumns[size_t(column)];
}

namespace {
// The first column keeps 12 px from the card's edge; the others 4 px on each side. A column's own
// padding stays when it already keeps at least that much on the left.
QMargins edgeInset(const std::optional<QMargins>& own, int column) {
  const QMargins wanted = column == 0 ? QMargins(12, 0, 4, 0) : QMargins(4, 0, 4, 0);
  return own && own->left() >= wanted.left() ? *own : wanted;
}
}  // namespace

QMargins GenericTable::effectiveCellPadding(int column) const {
  const GenericTableColumn* c = columnAt(column);
  return edgeInset(c ? c->cellPadding : std::nullopt, column);
}

QMargins GenericTable::effectiveTitlePadding(int column) const {
  const GenericTableColumn* c = columnAt(column);
  return edgeInset(c ? c->titlePadding : std::nullopt, column);
}

bool GenericTable::isClickableColumn(int column) const {
  const GenericTableColumn* c = columnAt(column);
  return c && _props.onActiveCellChanged && !c->isCheckColumn && !isControlField(c->field);
}

void GenericTable::applyCallerRows() {
  if (sourceFed()) {
    putRows([&] { return _model->setRowSource(_props.rowSource); });
    return;
  }
  GenericTableRows pinned;
  applyRows(rowsForDisplay(_props.rows, pinned));
}

void GenericTable::applyRows(const GenericTableRows& rows) {
  putRows([&] { return _model->setRows(rows); });
}

template <typename Put>
void GenericTable::putRows(Put put) {
  QScrollBar* vertical = _grid->verticalScrollBar();
  QScrollBar* horizontal = _grid->horizontalScrollBar();
  const int top = vertical->value();
  const int left = horizontal->value();
  if (put() == GenericTableModel::Change::replaced) {
    // Replaced rows keep the place the user scrolled to, as far as the new rows reach.
    _grid->layoutNow();
    vertical->setValue(std::min(top, vertical->maximum()));
    horizontal->setValue(std::min(left, horizontal->maximum()));
  }
}

void GenericTable::updateArea() {
  QWidget* page = _grid;
  if (!gridFed() && _model->rowCount() == 0) page = _props.isLoading ? _spinnerPage : _emptyPage;
  if (page != _grid && _area->currentWidget() == _grid) detachGrid();
  if (_emptyText->text() != _props.emptyText) {
    _emptyText->setText(_props.emptyText);
    _gridEmptyText->setText(_props.emptyText);
  }
  _area->setCurrentWidget(page);
  if (gridFed()) {
    updateGridFedOverlay();
  } else {
    _gridEmptyText->hide();
    _loadingMore->setVisible(_props.isLoadingMore && page == _grid);
  }
  placeOverlays();
}

void GenericTable::placeOverlays() {
  if (_loadingMore->isVisible()) {
    _loadingMore->adjustSize();
    _loadingMore->move((_area->width() - _loadingMore->width()) / 2,
                       (_area->height() - _loadingMore->height()) / 2);
    _loadingMore->raise();
  }
  if (_gridEmptyText->isVisible()) {
    _gridEmptyText->adjustSize();
    const QSize size = _grid->viewport()->size();
    _gridEmptyText->move((size.width() - _gridEmptyText->width()) / 2,
                         (size.height() - _gridEmptyText->height()) / 2);
  }
}

bool GenericTable::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && (watched == _area || watched == _grid->viewport())) placeOverlays();
  if (watched == _grid->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
    layoutColumns();
  return QWidget::eventFilter(watched, event);
}

void GenericTable::updateGridFedOverlay() {
  _loadingMore->setVisible(_fetching);
  _gridEmptyText->setVisible(_loadStarted && !_fetching && _model->rowCount() == 0);
  placeOverlays();
}

void GenericTable::updateToolbar() {
  _toolbar->setVisible(_props.showToolbar);
  _toolbarGap->setVisible(_props.showToolbar);
  if (_search->placeholderText() != _props.searchHint) _search->setPlaceholderText(_props.searchHint);
  if (_props.filterText && *_props.filterText != _search->text()) _search->setText(*_props.filterText);
  const bool busy = _props.isLoading || _props.isBusy;
  _toolbarSpinner->setVisible(busy);
  _refresh->setVisible(_props.showRefresh);
  _refresh->setEnabled(!busy);
  setTrailing(_props.toolbarTrailing);
  setHeaderWidget(_props.header);
}

void GenericTable::setTrailing(QWidget* trailing) {
  if (trailing == _trailing) return;
  if (_trailing) _trailing->deleteLater();
  _trailing = trailing;
  if (trailing) {
    trailing->setParent(_searchEnd);
    static_cast<QHBoxLayout*>(_searchEnd->layout())->addWidget(trailing, 0, Qt::AlignVCenter);
    trailing->show();
  }
}

void GenericTable::setHeaderWidget(QWidget* header) {
  if (header == _header) return;
  if (_header) _header->deleteLater();
  _header = header;
  if (header) {
    header->setParent(_cardContent);
    static_cast<QVBoxLayout*>(_cardContent->layout())->insertWidget(0, header);
    header->show();
  }
  _headerGap->setVisible(bool(header));
}

void GenericTable::restyle() {
  _grid->style = GenericTableGridStyle::current();
  QPalette palette = _grid->palette();
  palette.setColor(QPalette::Base, _grid->style.background);
  palette.setColor(QPalette::Window, _grid->style.background);
  palette.setColor(QPalette::Text, _grid->style.text);
  _grid->setPalette(palette);
  _grid->setFont(_grid->style.cellFont);
  _grid->horizontalHeader()->viewport()->update();
  _grid->viewport()->update();
  static_cast<GenericTableSearchBox*>(_searchEnd->parentWidget())->restyle();
  _refresh->setIcon(refreshIcon(withAlpha(AdminTheme::theme().contentTheme.onBackground, 200)));
  _refresh->setToolTip(tr_("refresh"));
}

void GenericTable::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const int padding = cardPaddingFor(width());
  _cardContent->layout()->setContentsMargins(padding, padding, padding, padding);
  _metricsTimer->start();
}

// ----- Mounting the grid

void GenericTable::onGridShown() {
  detachGrid();
  const int generation = _mountGeneration;
  if (auto onLoaded = _props.onLoaded) onLoaded(*this);
  QTimer::singleShot(0, this, [this, generation] {
    if (generation != _mountGeneration || !_grid->isVisible()) return;
    _mounted = true;
    connect(_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &GenericTable::onScroll,
            Qt::UniqueConnection);
    saveColumnWidths();
    if (gridFed() && !_loadStarted) {
      restartInfiniteLoad();
      return;
    }
    repinCheckedRows();
    scheduleFillViewport();
  });
}

void GenericTable::detachGrid() {
  disconnect(_grid->verticalScrollBar(), &QScrollBar::valueChanged, this, &GenericTable::onScroll);
  _mounted = false;
  ++_mountGeneration;
}

// ----- Column widths

void GenericTable::onSectionResized(int column, int, int newSize) {
  if (_applyingWidths) return;
  const GenericTableColumn* c = columnAt(column);
  if (!c) return;
  const int least = fittedMinimum(column);
  if (newSize < least) {
    _applyingWidths = true;
    _grid->horizontalHeader()->resizeSection(column, least);
    _applyingWidths = false;
  }
  // The user's width is the column's own from now on; the others take up the room it leaves.
  if (size_t(column) < _ownWidths.size()) {
    _ownWidths[size_t(column)] = std::max(newSize, least);
    _draggedWidths[size_t(column)] = true;
    layoutColumns();
  }
  if (_mounted) scheduleColumnWidthSave();
}

void GenericTable::scheduleColumnWidthSave() {
  _widthSaveTimer->start();
}

void GenericTable::saveColumnWidths() {
  _widthSaveTimer->stop();
  if (_gridColumns.empty()) return;
  // The columns' own widths: a share of today's window is no width of theirs.
  QMap<QString, double> widths;
  const QHeaderView* header = _grid->horizontalHeader();
  for (size_t i = 0; i < _gridColumns.size(); ++i)
    widths.insert(_gridColumns[i].field, i < _ownWidths.size() ? _ownWidths[i] : header->sectionSize(int(i)));
  saveWidths(_props.tableId, std::move(widths));
}

// ----- Checked rows

void GenericTable::handleRowChecked(int rowIndex, bool checked) {
  if (!checkSupport() || rowIndex < 0 || rowIndex >= _model->rowCount()) return;
  const GenericTableRow row = _model->row(rowIndex).withChecked(checked);
  if (sourceFed()) {
    // The caller's source holds the check: it comes with the caller's rebuild.
    if (auto onChecked = _props.onRowChecked) onChecked({false, checked, rowIndex, row});
    return;
  }
  _model->setRowChecked(rowIndex, checked);
  if (checked) {
    _checked.put(row);
  } else {
    _checked.remove(row.key());
  }
  repinCheckedRows();
  if (auto onChecked = _props.onRowChecked) onChecked({false, checked, rowIndex, row});
}

void GenericTable::handleAllChecked(bool checked) {
  if (!checkSupport()) return;
  if (sourceFed()) {
    if (auto onChecked = _props.onRowChecked) onChecked({true, checked, -1, std::nullopt});
    return;
  }
  if (checked) {
    if (gridFed()) {
      for (const auto& row : _model->rows()) _checked.put(row);
    } else {
      GenericTableRows pinned;
      for (const auto& row : rowsForDisplay(_props.rows, pinned)) _checked.put(row);
    }
  } else {
    _checked.clear();
  }
  _model->setAllChecked(checked);
  repinCheckedRows();
  if (auto onChecked = _props.onRowChecked) onChecked({true, checked, -1, std::nullopt});
}

void GenericTable::repinCheckedRows() {
  if (!_props.pinCheckedRowsOnTop || _repinning || !checkSupport() || sourceFed() ||
      _area->currentWidget() != _grid)
    return;
  const auto& current = _model->rows();
  if (current.size() <= 1 && _checked.empty()) return;
  if (_props.rows.empty() && current.size() >= 2) return;
  _repinning = true;
  const GenericTableRows currentRows(current);
  GenericTableRows pinned;
  const GenericTableRows& desired = rowsForDisplay(currentRows, pinned);
  const bool sameOrder = desired.size() == current.size() &&
                         std::equal(desired.begin(), desired.end(), current.begin(),
                                    [](const auto& a, const auto& b) { return a.key() == b.key(); });
  if (!sameOrder) applyRows(desired);  // a new order is never the grid's own list
  _repinning = false;
}

void GenericTable::handleCellClicked(const QModelIndex& index, const QPoint& viewportPos) {
  const GenericTableColumn* column = columnAt(index.column());
  if (!column || index.row() >= _model->rowCount()) return;
  if (column->isCheckColumn) {
    handleRowChecked(index.row(), !_model->rowChecked(index.row()));
    return;
  }
  auto onActive = _props.onActiveCellChanged;
  if (!onActive) return;
  const QRect cellRect = _grid->visualRect(index);
  GenericTableCellEvent event{index.row(),   index.column(),
                              column->field, _model->row(index.row()),
                              cellRect,      viewportPos - cellRect.topLeft()};
  // No cell stays current, so the next click on the same cell is a change again.
  _grid->setCurrentIndex(QModelIndex());
  onActive(event);
}

// ----- Paging

bool GenericTable::mayLoadMore() const {
  return !gridFed() && _props.onLoadMore && _props.hasMore && !_props.isLoading && !_props.isLoadingMore;
}

void GenericTable::onScroll() {
  QPointer<GenericTable> self(this);
  emit scrolled();
  if (!self) return;
  if (gridFed()) {
    const auto position = tableScrollPosition(_grid);
    if (position && position->pixels >= position->maxScrollExtent) fetchNextPage();
    return;
  }
  if (!mayLoadMore()) return;
  const auto position = tableScrollPosition(_grid);
  // A copy: the caller may rebuild the table (and so replace the callback) from within it.
  if (position && tableNearScrollEnd(*position)) std::function<void()>(_props.onLoadMore)();
}

void GenericTable::scheduleFillViewport() {
  QTimer::singleShot(0, this, &GenericTable::fillViewportIfNeeded);
}

void GenericTable::fillViewportIfNeeded() {
  if (!mayLoadMore()) return;
  // No row of the caller's to show (its filters keep none of the pages loaded so far): the empty text
  // stands in for the grid, which fills nothing, and the pages after may hold rows.
  if (_model->rowCount() == 0) {
    std::function<void()>(_props.onLoadMore)();
    return;
  }
  if (!_mounted) return;
  _grid->layoutNow();
  // The user may already stand at the end of the rows, where no scrolling would ask again: a page whose
  // rows the caller's filters all hid leaves the scroll bar where it was, at its end.
  const auto position = tableScrollPosition(_grid);
  const bool atEnd =
      position && position->maxScrollExtent > 0 && position->pixels >= position->maxScrollExtent;
  if (atEnd || tableViewportNeedsMoreRows(_grid)) std::function<void()>(_props.onLoadMore)();
}

// ----- Grid-fed loading

void GenericTable::restartInfiniteLoad() {
  if (!gridFed()) return;
  ++_loadGeneration;
  _loadStarted = true;
  _lastPageReached = false;
  _fetching = false;
  _fillAfterOvertaken = true;
  _grid->scrollToTop();
  fetchPage({}, _loadGeneration);
}

void GenericTable::replaceGridRows(const GenericTableRows& rows, bool isLastPage) {
  if (!gridFed()) return;
  applyRows(rows);
  // The rows are the caller's list as it stands: paging goes on from them (a reload may have brought
  // the list back to its first page after the last one had been reached). A page still on its way
  // is the caller's to drop or to take, and its answer then says again whether more follow.
  _lastPageReached = isLastPage;
  _fillAfterOvertaken = true;
  updateGridFedOverlay();
  // What the cells draw comes from the caller's state, which changed with these rows.
  _grid->viewport()->update();
  scheduleGridFill(_loadGeneration);
}

void GenericTable::scheduleGridFill(int generation) {
  QTimer::singleShot(0, this, [this, generation] {
    if (generation != _loadGeneration || _fetching || _lastPageReached || !_mounted) return;
    _grid->layoutNow();
    // The user may already stand at the end of the new rows, where no scrolling would ask again.
    const auto position = tableScrollPosition(_grid);
    const bool atEnd = position && position->pixels >= position->maxScrollExtent;
    if (atEnd || tableViewportNeedsMoreRows(_grid)) fetchNextPage();
  });
}

void GenericTable::fetchNextPage() {
  if (!gridFed() || !_loadStarted || _fetching || _lastPageReached || _model->rowCount() == 0) return;
  fetchPage({_model->rows().back()}, _loadGeneration);
}

QCoro::Task<> GenericTable::fetchPage(GenericTablePageRequest request, int generation) {
  QPointer<GenericTable> self(this);
  const bool first = !request.lastRow;
  GenericTableFetch fetch = _props.fetchPage;  // kept alive while its task runs
  _fetching = true;
  updateGridFedOverlay();
  GenericTablePage page;
  try {
    page = co_await fetch(std::move(request));
  } catch (const std::exception& error) {
    qCWarning(lcAppError) << "table page not loaded:" << error.what();
    if (self && generation == _loadGeneration) {
      _fetching = false;
      updateGridFedOverlay();
    }
    co_return;
  } catch (...) {
    if (self && generation == _loadGeneration) {
      _fetching = false;
      updateGridFedOverlay();
    }
    co_return;
  }
  if (!self || generation != _loadGeneration) co_return;

  _fetching = false;
  if (page.overtaken) {
    // The caller's rows were replaced meanwhile; its own re-sync brings the rows and the paging. When
    // that re-sync came first, it could not ask for more while this page was on its way: check once.
    updateGridFedOverlay();
    if (std::exchange(_fillAfterOvertaken, false)) scheduleGridFill(generation);
    co_return;
  }
  // A page without rows ends the paging of this load, whatever it claims: asking again would get the
  // same empty page, without end.
  _lastPageReached = page.isLastPage || page.rows.empty();
  _fillAfterOvertaken = true;
  if (first) {
    applyRows(page.rows);
    _grid->scrollToTop();
  } else {
    _model->appendRows(std::move(page.rows));
  }
  updateGridFedOverlay();
  // The cells draw from the caller's state, which the page changed even where the rows look the same.
  _grid->viewport()->update();

  // After the frame: tell the caller, then keep loading while the rows do not fill the view.
  QTimer::singleShot(0, this, [this, generation] {
    if (generation != _loadGeneration) return;
    QPointer<GenericTable> alive(this);
    emit pageLoaded();
    if (!alive || _lastPageReached || !_mounted) return;
    _grid->layoutNow();
    if (tableViewportNeedsMoreRows(_grid)) fetchNextPage();
  });
}

GenericTableColumn titledColumn(const QString& field, const QString& titleKey, double width,
                                double minWidth) {
  GenericTableColumn c;
  c.field = field;
  c.title = titleKey.isEmpty() ? QString() : tr_(titleKey);
  c.titleKey = titleKey;
  c.width = width;
  c.minWidth = minWidth;
  return c;
}
