/*
 * Draws the grid and turns its mouse and show events into calls on the table. The view holds the
 * current style, which the header and the delegate read on each paint; both ask the table for the
 * column and its padding, and the model for values and check states. A click travels the other
 * way: the view or header decides that one took place and hands it to the table, which acts on it.
 * Nothing here changes a row or a check itself.
 */
#include "helpers/widgets/table/generic_table_grid.h"

#include <QGraphicsDropShadowEffect>
#include <QHash>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QVBoxLayout>

#include <cmath>

#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/theme_customizer.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/busy_spinner.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "helpers/widgets/table/generic_table.h"
#include "helpers/widgets/table/generic_table_model.h"

// The result is a snapshot that does not follow the theme, so after a change of theme it has to be
// taken again for the grid to show it.
GenericTableGridStyle GenericTableGridStyle::current() {
  GenericTableGridStyle s;
  s.dark = ThemeCustomizer::instance().themeMode == ThemeMode::dark;
  s.background = s.dark ? QColor::fromRgb(0x2B3035) : QColor(Qt::white);
  s.text = AdminTheme::theme().contentTheme.onBackground;
  // The text colour at 28/255 over the background, as one opaque colour: lines are then plain fills.
  const double a = 28.0 / 255;
  // Each channel is mixed on its own: black text on a white background gives 255 * (1 - 28/255) =
  // 227, a light grey.
  s.line = QColor::fromRgbF(float(s.text.redF() * a + s.background.redF() * (1 - a)),
                            float(s.text.greenF() * a + s.background.greenF() * (1 - a)),
                            float(s.text.blueF() * a + s.background.blueF() * (1 - a)));
  s.title = AppTheme::primaryColor();
  // Both tints are nearly transparent, so a row's own colour still shows through when the row is
  // checked.
  s.checkedTint = s.dark ? QColor(255, 255, 255, 18) : QColor(0, 0, 0, 12);
  s.checkBorder = AppTheme::primaryColor();
  s.cellFont = QFont(MyTextStyle::fontFamily());
  s.cellFont.setPixelSize(14);
  // Copied after the pixel size is set, so titles and cells share family and size and differ in
  // weight only.
  s.titleFont = s.cellFont;
  s.titleFont.setWeight(QFont::DemiBold);
  return s;
}

namespace generic_table_parts {

// The match is exact and case-sensitive on the column's field, so a column of controls under
// another field is not recognised.
bool isControlField(const QString& field) {
  return field == u"check" || field == u"action" || field == u"documents";
}

QColor accentBlue() {
  return AppTheme::primaryColor();
}

QColor spinnerColor() {
  return withAlpha(accentBlue(), 170);
}

}  // namespace generic_table_parts

namespace {

using namespace generic_table_parts;

constexpr int kLoadingMoreSpinnerSize = 28;

// Draws a 16 px check box with its top-left corner at the origin.
void drawCheckBox(QPainter& painter, Qt::CheckState state, const QColor& color) {
  const QRectF box(0, 0, 16, 16);
  painter.setRenderHint(QPainter::Antialiasing);
  if (state == Qt::Unchecked) {
    painter.setPen(QPen(color, 1.5));
    painter.setBrush(Qt::NoBrush);
    // The inset is half the 1.5 pen: the stroke runs along the middle of its path, and without the
    // inset its outer half would fall outside the 16 px pixmap and be cut off.
    painter.drawRoundedRect(box.adjusted(0.75, 0.75, -0.75, -0.75), 2, 2);
    return;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(color);
  painter.drawRoundedRect(box, 2, 2);
  QPen mark(Qt::white, 2);
  mark.setCapStyle(Qt::RoundCap);
  mark.setJoinStyle(Qt::RoundJoin);
  painter.setPen(mark);
  if (state == Qt::Checked) {
    // For a QRectF, right() and bottom() are 16 here, so the mark runs from (4, 8) through (7,
    // 11.5) to (12.5, 4.5).
    QPainterPath path;
    path.moveTo(box.left() + 4, box.center().y());
    path.lineTo(box.left() + 7, box.bottom() - 4.5);
    path.lineTo(box.right() - 3.5, box.top() + 4.5);
    painter.drawPath(path);
  } else {
    painter.drawLine(QPointF(box.left() + 4, box.center().y()), QPointF(box.right() - 4, box.center().y()));
  }
}

// Every row shows a check box: each look is drawn once and then copied, since drawing curves on every
// row and every scroll step costs far more than copying pixels.
void paintCheckBox(QPainter& painter, const QRectF& cell, Qt::CheckState state,
                   const GenericTableGridStyle& style) {
  static QHash<QString, QPixmap> cache;
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
  // Whatever changes the pixels must be part of the key: state, colour and screen scale. A look
  // that came to depend on something else would otherwise be served from an old entry.
  const QString key = QStringLiteral("%1/%2/%3").arg(int(state)).arg(style.checkBorder.rgba()).arg(ratio);
  auto it = cache.find(key);
  if (it == cache.end()) {
    // Drawn in device pixels to stay sharp: at a ratio of 2 the pixmap is 32 by 32 pixels and
    // still covers 16 by 16 in the cell.
    QPixmap pixmap(QSize(16, 16) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter pixmapPainter(&pixmap);
    drawCheckBox(pixmapPainter, state, style.checkBorder);
    pixmapPainter.end();
    it = cache.insert(key, pixmap);
  }
  // Rounding keeps the copy off half pixels, which would blur it: in a cell 41 wide starting at 0,
  // 20.5 - 8 = 12.5 becomes 13.
  painter.drawPixmap(QPointF(std::round(cell.center().x() - 8), std::round(cell.center().y() - 8)),
                     it.value());
}

// The floating card shown over the grid while a next page loads.
class LoadingMoreCard : public QWidget {
 public:
  explicit LoadingMoreCard(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("genericTableLoadingMore"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    auto* spinner = new BusySpinner(kLoadingMoreSpinnerSize, kSpinnerStroke, this);
    spinner->setColor(spinnerColor());
    layout->addWidget(spinner);
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(12);
    shadow->setOffset(0, 2);
    shadow->setColor(QColor(0, 0, 0, 40));
    setGraphicsEffect(shadow);
    // The card lies over the rows, so mouse events pass through it to the grid beneath.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    adjustSize();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The colour is read on every paint, so a change of theme shows at the next one.
    painter.setBrush(withAlpha(AdminTheme::theme().contentTheme.background, 210));
    painter.drawRoundedRect(QRectF(rect()), 12, 12);
  }
};

}  // namespace

QWidget* generic_table_parts::makeLoadingMoreCard(QWidget* parent) {
  return new LoadingMoreCard(parent);
}

GenericTableView::GenericTableView(GenericTable* table) : QTableView(table), _table(table) {}

void GenericTableView::showEvent(QShowEvent* event) {
  QTableView::showEvent(event);
  // Spontaneous show events come from the window system, as when a minimised window is restored;
  // the grid was not newly shown by the application then, and the table is not told.
  if (!event->spontaneous()) _table->onGridShown();
}
void GenericTableView::mouseMoveEvent(QMouseEvent* event) {
  QTableView::mouseMoveEvent(event);
  const QModelIndex index = indexAt(event->position().toPoint());
  if (index.isValid() && _table->isClickableColumn(index.column())) {
    viewport()->setCursor(Qt::PointingHandCursor);
  } else {
    viewport()->unsetCursor();
  }
}
void GenericTableView::mousePressEvent(QMouseEvent* event) {
  // Kept as a persistent index: it follows its cell when rows are inserted or removed above it,
  // and turns invalid when the model is reset, so that the release then counts as no click.
  _pressIndex = indexAt(event->position().toPoint());
  QTableView::mousePressEvent(event);
}
void GenericTableView::mouseReleaseEvent(QMouseEvent* event) {
  const QPoint pos = event->position().toPoint();
  const QModelIndex index = indexAt(pos);
  // Pressing in one cell and releasing in another is no click, nor is a release outside the cells,
  // where the index is invalid.
  const bool click = event->button() == Qt::LeftButton && index.isValid() && index == _pressIndex;
  _pressIndex = QPersistentModelIndex();
  QTableView::mouseReleaseEvent(event);
  // Called last, with the press forgotten and the base class done, so whatever the caller does in
  // answer cannot disturb the view's handling of the release.
  if (click) _table->handleCellClicked(index, pos);
}
// Two quick clicks arrive as press, release, double click, release. The first release clears the
// pressed cell, so without recording it again here the second release would match nothing.
void GenericTableView::mouseDoubleClickEvent(QMouseEvent* event) {
  // A second click is a click of its own.
  mousePressEvent(event);
}
void GenericTableView::keyPressEvent(QKeyEvent* event) {
  // Enter is swallowed: it neither activates a cell nor travels on to a parent widget.
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    return;
  }
  QTableView::keyPressEvent(event);
}

GenericTableHeader::GenericTableHeader(GenericTableView* view, GenericTable* table)
    : QHeaderView(Qt::Horizontal, view), _view(view), _table(table) {
  setSectionsClickable(true);
  setHighlightSections(false);
  setSectionResizeMode(QHeaderView::Interactive);
  setMinimumSectionSize(16);
  setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
}

void GenericTableHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const {
  const GenericTableGridStyle& style = _view->style;
  painter->fillRect(rect, style.background);
  // For a QRect, bottom() is the last pixel row inside it, so the line stays within the section.
  painter->fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), style.line);
  const GenericTableColumn* column = _table->columnAt(logicalIndex);
  if (!column) return;
  if (column->isCheckColumn) {
    // The state is read while painting, so the box is as current as the header's last repaint.
    paintCheckBox(*painter, rect, _table->_model->allCheckedState(), style);
    return;
  }
  const QRect box = rect.marginsRemoved(_table->effectiveTitlePadding(logicalIndex));
  painter->setFont(style.titleFont);
  painter->setPen(style.title);
  painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                    elidedToWidth(QFontMetrics(style.titleFont), column->title, box.width()));
}
void GenericTableHeader::mouseReleaseEvent(QMouseEvent* event) {
  const int section = logicalIndexAt(event->position().toPoint());
  // Read before the base class handles the release, which ends a resize. The split cursor marks a
  // section's edge, so dragging the check column's border does not toggle every row.
  const bool resizing = cursor().shape() == Qt::SplitHCursor;
  QHeaderView::mouseReleaseEvent(event);
  if (resizing || event->button() != Qt::LeftButton) return;
  const GenericTableColumn* column = _table->columnAt(section);
  if (column && column->isCheckColumn) {
    // A partly checked table becomes fully checked: with 3 of 10 rows checked the click checks
    // all, and the next one unchecks all.
    _table->handleAllChecked(_table->_model->allCheckedState() != Qt::Checked);
  }
}

GenericTableDelegate::GenericTableDelegate(GenericTableView* view, GenericTable* table)
    : QStyledItemDelegate(view), _view(view), _table(table) {}

void GenericTableDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
  const GenericTableGridStyle& style = _view->style;
  const GenericTableModel& model = *_table->_model;
  const int rowIndex = index.row();
  const bool checked = model.rowChecked(rowIndex);
  const QRect cell = option.rect.adjusted(0, 0, 0, -1);  // the last pixel row is the line between rows

  const QVariant background = model.data(index, Qt::BackgroundRole);
  painter->fillRect(option.rect, style.background);
  // The order of the layers matters: the opaque background first, the row's colour on it, then the
  // translucent tint, and the line on the last pixel row, which the two colours leave free.
  if (background.isValid()) painter->fillRect(cell, background.value<QColor>());
  if (checked) painter->fillRect(cell, style.checkedTint);
  painter->fillRect(QRect(option.rect.left(), option.rect.bottom(), option.rect.width(), 1), style.line);

  const GenericTableColumn* column = _table->columnAt(index.column());
  if (!column) return;
  if (column->isCheckColumn) {
    paintCheckBox(*painter, cell, checked ? Qt::Checked : Qt::Unchecked, style);
    return;
  }
  const QRect box = cell.marginsRemoved(_table->effectiveCellPadding(index.column()));
  const QVariant value = model.cellValue(rowIndex, index.column());
  if (column->renderer) {
    // The whole row only for a renderer: a source's row is made of every cell.
    const GenericTableRow row = model.row(rowIndex);
    painter->save();
    // The clip keeps a renderer off neighbouring cells and the line; save and restore undo
    // whatever it does to the painter, which the next cells share.
    painter->setClipRect(cell);
    painter->setFont(style.cellFont);
    painter->setPen(style.text);
    // The renderer gets a pointer to a local row, valid during this call only, so it must not be
    // kept.
    column->renderer(GenericTableCellPaint{painter, box, &row, rowIndex, value, style.cellFont, style.text,
                                           bool(option.state & QStyle::State_MouseOver)});
    painter->restore();
    return;
  }
  if (!value.isValid() || value.isNull()) return;
  painter->setFont(style.cellFont);
  painter->setPen(style.text);
  painter->drawText(box, Qt::AlignLeft | Qt::AlignVCenter,
                    elidedToWidth(option.fontMetrics, value.toString(), box.width()));
}

QSize GenericTableDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
  // Rows have one fixed height; nothing is measured.
  return {0, int(_table->props().rowHeight)};
}
