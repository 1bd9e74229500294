/*
 * Draws the rows of a stock tree and turns mouse events on them into signals. Rows arrive as a
 * whole list through the model's setRows; the reset this causes refreshes the view and also starts
 * or stops the spinner timer. The delegate works out each column from the row's level and the
 * view's options, and the view tests clicks against the same rectangles, so what is drawn and what
 * reacts stay together. Nothing here changes a node: whoever handles a signal updates the tree and
 * calls setRows again.
 */
#include "helpers/widgets/stocks/stock_tree_view.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/palette.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/picker_list.h"

namespace {

const QColor kProviderOrange(0xFB, 0x8C, 0x00);

enum class StockIcon { organisation, provider, stock };

// Line icons of 20 px: a building for a stock without a path, a truck for a provider, a box else.
void paintStockIcon(QPainter* p, StockIcon icon, const QRectF& box, const QColor& color) {
  p->save();
  p->setPen(QPen(color, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  p->setBrush(Qt::NoBrush);
  // The shapes use fixed offsets from this corner and are not scaled, so a box of another size
  // would move an icon but not resize it.
  const qreal x = box.left(), y = box.top();
  switch (icon) {
    case StockIcon::organisation:
      p->drawRect(QRectF(x + 3, y + 5, 14, 13));
      // Four windows of 2 px: columns at x + 6 and x + 11, rows at y + 8 and y + 12.
      for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 2; ++col) p->drawRect(QRectF(x + 6 + col * 5, y + 8 + row * 4, 2, 2));
      p->drawLine(QPointF(x + 1, y + 5), QPointF(x + 19, y + 5));
      break;
    case StockIcon::provider:
      p->drawRect(QRectF(x + 1, y + 5, 11, 9));
      p->drawPolyline(QPolygonF({QPointF(x + 12, y + 8), QPointF(x + 16, y + 8), QPointF(x + 19, y + 11),
                                 QPointF(x + 19, y + 14), QPointF(x + 12, y + 14)}));
      p->drawEllipse(QPointF(x + 5, y + 16), 2, 2);
      p->drawEllipse(QPointF(x + 15, y + 16), 2, 2);
      break;
    case StockIcon::stock: {
      // The outline is a hexagon; the two strokes drawn after it meet at (10, 10) and split it
      // into the top and two sides of a box.
      QPainterPath path;
      path.moveTo(x + 10, y + 2);
      path.lineTo(x + 18, y + 6);
      path.lineTo(x + 18, y + 15);
      path.lineTo(x + 10, y + 19);
      path.lineTo(x + 2, y + 15);
      path.lineTo(x + 2, y + 6);
      path.closeSubpath();
      p->drawPath(path);
      p->drawPolyline(QPolygonF({QPointF(x + 2, y + 6), QPointF(x + 10, y + 10), QPointF(x + 18, y + 6)}));
      p->drawLine(QPointF(x + 10, y + 10), QPointF(x + 10, y + 19));
      break;
    }
  }
  p->restore();
}

void paintChevron(QPainter* p, const QRectF& box, bool down, const QColor& color) {
  p->save();
  p->setPen(QPen(color, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  const QPointF c = box.center();
  if (down) {
    p->drawPolyline(QPolygonF({c + QPointF(-4, -2), c + QPointF(0, 2), c + QPointF(4, -2)}));
  } else {
    p->drawPolyline(QPolygonF({c + QPointF(-2, -4), c + QPointF(2, 0), c + QPointF(-2, 4)}));
  }
  p->restore();
}

void paintCheckBox(QPainter* p, const QRectF& box, bool checked, const QColor& accent, const QColor& border) {
  p->save();
  // The mark is 16 px inside a control of 28 px, so the clickable area reaches 6 px beyond it on
  // each side.
  const QRectF square(box.center().x() - 8, box.center().y() - 8, 16, 16);
  if (checked) {
    p->setPen(Qt::NoPen);
    p->setBrush(accent);
    p->drawRoundedRect(square, 3, 3);
    p->setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p->drawPolyline(QPolygonF({square.center() + QPointF(-4, 0), square.center() + QPointF(-1, 3),
                               square.center() + QPointF(4, -3)}));
  } else {
    p->setPen(QPen(border, 1.6));
    p->setBrush(Qt::NoBrush);
    // Drawn 1 px further in: half of the 1.6 px pen falls outside the rectangle, and the outline
    // must not look larger than the filled square.
    p->drawRoundedRect(square.adjusted(1, 1, -1, -1), 3, 3);
  }
  p->restore();
}

// The fonts of a row's parts, from the view's.
QFont smallFontOf(const QFont& base) {
  QFont small = base;
  // A pixel size replaces whatever size the view's font has; the family is kept.
  small.setPixelSize(11);
  return small;
}
QFont badgeFontOf(const QFont& base) {
  QFont badge = smallFontOf(base);
  badge.setWeight(QFont::DemiBold);
  return badge;
}
QFont nameFontOf(const QFont& base, bool bold) {
  QFont name = base;
  name.setPixelSize(14);
  name.setWeight(bold ? QFont::Bold : QFont::Medium);
  return name;
}

}  // namespace

// ----- StockTreeModel

int StockTreeModel::rowCount(const QModelIndex& parent) const {
  // A flat list has rows only under the invalid root index; answering otherwise would give each
  // row children of its own.
  return parent.isValid() ? 0 : int(_rows.size());
}

QVariant StockTreeModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= _rows.size()) return {};
  // The delegate does not use this role: it reads the row itself through rows(), so a change here
  // does not alter what is painted.
  if (role == Qt::DisplayRole) return _rows.at(index.row()).node->stock.name;
  return {};
}

void StockTreeModel::setRows(QList<StockTreeRow> rows) {
  // A full reset invalidates earlier indexes and drops the view's current item. Its modelReset
  // signal is also what the view's spinner depends on, so a quieter update would leave the timer
  // in its old state.
  beginResetModel();
  _rows = std::move(rows);
  endResetModel();
}

bool StockTreeModel::anyLoading() const {
  // Only the rows handed in count: a node that is loading but has no row here does not keep the
  // spinner turning.
  for (const StockTreeRow& row : _rows)
    if (row.node->isLoading) return true;
  return false;
}

// ----- StockTreeDelegate

int StockTreeDelegate::nameLeft(int level) const {
  // Adds the columns before the name: 28 + 4 px for each control in use, then a 20 px icon and an
  // 8 px gap. At level 1 with both controls this is 32 + 32 + 32 + 28 = 124. It must agree with
  // the steps of x in paint().
  return indent(level) + (_options.expanders ? kControl + 4 : 0) + (_options.checkBoxes ? kControl + 4 : 0) +
         20 + 8;
}

int StockTreeDelegate::badgeWidth(const StockTreeNode& node, const QFont& font) const {
  // Zero also tells the callers that there is no badge, so they add no gap for it.
  if (!_options.providerBadge || !node.stock.isProvider) return 0;
  // The 12 px are 6 px of padding on either side of the centred text.
  return measuresFor(font).badge.horizontalAdvance(tr_(QStringLiteral("ws_stock_provider"))) + 12;
}

const StockTreeDelegate::Measures& StockTreeDelegate::measuresFor(const QFont& font) const {
  // Rebuilt only when the font differs from the last one. The returned reference holds until a
  // call with another font replaces the measures.
  if (!_measures || _measures->base != font)
    _measures.emplace(Measures{font, QFontMetrics(nameFontOf(font, true)), QFontMetrics(smallFontOf(font)),
                               QFontMetrics(badgeFontOf(font))});
  return *_measures;
}

int StockTreeDelegate::wholeRowWidth(const StockTreeRow& row, const QFont& font) const {
  const StockTreeNode& node = *row.node;
  // badgeWidth() below asks with the same font, so this reference stays valid through the sum.
  const Measures& measures = measuresFor(font);
  // Measures the name from look(), not the raw one, so that a blocked stock's suffix is counted
  // too.
  int width = nameLeft(node.level()) + measures.name.horizontalAdvance(look(row).name);
  if (const int badge = badgeWidth(node, font)) width += 8 + badge;
  if (node.level() == 0 && !node.stock.inn.isEmpty())
    width += 8 + measures.small.horizontalAdvance(node.stock.inn);
  return width + 8;
}

QRect StockTreeDelegate::expanderRect(const QRect& row, int level) const {
  if (!_options.expanders) return {};
  // QRect::center() rounds down, hence the + 1: in a row from y = 0 to 43 the centre is 21, and 21
  // - 14 + 1 = 8 leaves 8 px above and below the control.
  return QRect(row.left() + indent(level), row.center().y() - kControl / 2 + 1, kControl, kControl);
}

QRect StockTreeDelegate::checkBoxRect(const QRect& row, int level) const {
  if (!_options.checkBoxes) return {};
  // The expander's column is skipped by option, not by whether this row has children, so the check
  // boxes of one level line up.
  const int x = row.left() + indent(level) + (_options.expanders ? kControl + 4 : 0);
  return QRect(x, row.center().y() - kControl / 2 + 1, kControl, kControl);
}

StockTreeRowLook StockTreeDelegate::look(const StockTreeRow& row) const {
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  const Stock& stock = row.node->stock;
  // A name of any length is shown as one value on one line, as far as its row holds it.
  StockTreeRowLook out{
      .name = shownOneLine(stock.name),
      .nameColor = theme.onBackground,
      .iconColor = row.highlighted ? AppTheme::primaryColor() : withAlpha(theme.onBackground, 150),
      .bold = row.highlighted};
  // The blocked colours go on last and win over the highlight's icon colour, while the bold name
  // stays. The suffix is added after the name was bounded, so that bound cannot cut it off.
  if (_options.blockedMark && stock.isBlocked) {
    out.name += tr_(QStringLiteral("ws_stock_blocked_suffix"));
    out.nameColor = palette::kRed600;
    out.iconColor = palette::kRed600;
  }
  return out;
}

QSize StockTreeDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
  return QSize(option.rect.width(), kRowHeight);
}

void StockTreeDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const {
  const auto* model = qobject_cast<const StockTreeModel*>(index.model());
  // An index of another model, or one past the rows, paints nothing.
  if (!model || index.row() >= model->rows().size()) return;
  const StockTreeRow& row = model->rows().at(index.row());
  const StockTreeNode& node = *row.node;
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  const QColor primary = AppTheme::primaryColor();
  const QColor muted = withAlpha(theme.onBackground, 150);
  const QRect rect = option.rect;
  const int level = node.level();

  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  if (row.highlighted) p->fillRect(rect, withAlpha(primary, 26));
  p->setPen(QPen(withAlpha(theme.onBackground, 20), 1));
  // The half pixel centres the 1 px pen on the row's last pixel line; on a whole coordinate
  // antialiasing would smear it over two.
  p->drawLine(QPointF(rect.left(), rect.bottom() + 0.5), QPointF(rect.right(), rect.bottom() + 0.5));

  // x moves on by a full column even when its control is not drawn, as for a leaf's expander,
  // which keeps the icons of one level in line.
  int x = rect.left() + indent(level);
  if (_options.expanders) {
    const QRectF expander = expanderRect(rect, level);
    if (node.isLoading) {
      p->setPen(QPen(primary, 2, Qt::SolidLine, Qt::RoundCap));
      const QRectF arc(expander.center().x() - 7, expander.center().y() - 7, 14, 14);
      // Qt counts arc angles in sixteenths of a degree, counter-clockwise; the minus makes the
      // three-quarter arc turn clockwise as the angle grows.
      p->drawArc(arc, -_angle * 16, 270 * 16);
    } else if (node.hasChildren()) {
      paintChevron(p, expander, node.expanded, muted);
    }
    x += kControl + 4;
  }
  if (_options.checkBoxes) {
    if (row.checkBox) paintCheckBox(p, checkBoxRect(rect, level), row.checked, primary, muted);
    x += kControl + 4;
  }
  // The level is tested first, so a provider at the top level gets the building icon, though it
  // still gets the badge.
  const StockIcon icon = level == 0              ? StockIcon::organisation
                         : node.stock.isProvider ? StockIcon::provider
                                                 : StockIcon::stock;
  const StockTreeRowLook looks = look(row);
  paintStockIcon(p, icon, QRectF(x, rect.center().y() - 10, 20, 20), looks.iconColor);
  x = rect.left() + nameLeft(level);

  // Right to left: the provider badge, then the INN, and the name in what is left.
  int right = rect.right() - 8;
  const QFont small = smallFontOf(option.font);
  if (const int width = badgeWidth(node, option.font)) {
    const QRectF box(right - width, rect.center().y() - 9, width, 18);
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(kProviderOrange, 40));
    p->drawRoundedRect(box, 4, 4);
    p->setFont(badgeFontOf(option.font));
    p->setPen(kProviderOrange);
    p->drawText(box, Qt::AlignCenter, tr_(QStringLiteral("ws_stock_provider")));
    right -= width + 8;
  }
  if (level == 0 && !node.stock.inn.isEmpty()) {
    // The INN as the service sent it, at most half the row: a real one is a dozen digits.
    const QString inn = elidedToWidth(QFontMetrics(small), node.stock.inn, rect.width() / 2);
    const int width = QFontMetrics(small).horizontalAdvance(inn);
    p->setFont(small);
    p->setPen(muted);
    p->drawText(QRect(right - width, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignRight,
                inn);
    right -= width + 8;
  }
  const QFont nameFont = nameFontOf(option.font, looks.bold);
  p->setFont(nameFont);
  p->setPen(looks.nameColor);
  // In a narrow row the badge and the INN can push the right edge past the name's start; the clamp
  // then gives a width of 0, not a negative one.
  const int width = std::max(0, right - x);
  p->drawText(QRect(x, rect.top(), width, rect.height()), Qt::AlignVCenter | Qt::AlignLeft,
              elidedToWidth(QFontMetrics(nameFont), looks.name, width));
  p->restore();
}

// ----- StockTreeView

StockTreeView::StockTreeView(StockTreeViewOptions options, QWidget* parent)
    : QListView(parent),
      _options(options),
      _model(new StockTreeModel(this)),
      _delegate(new StockTreeDelegate(options, this)) {
  setModel(_model);
  setItemDelegate(_delegate);
  // Holds because sizeHint() gives the same height for each row; rows of differing heights would
  // have to drop this.
  setUniformItemSizes(true);
  setUpDelegateListView(this);
  viewport()->setCursor(Qt::PointingHandCursor);
  // The spinners of loading rows turn while there are any.
  _spin.setInterval(40);
  connect(&_spin, &QTimer::timeout, this, [this] {
    // 12 degrees every 40 ms is a full turn in 30 ticks, or 1.2 seconds.
    _angle = (_angle + 12) % 360;
    _delegate->setSpinnerAngle(_angle);
    viewport()->update();
  });
  // Loading is checked only on a reset. Changing a node's isLoading must therefore be followed by
  // setRows, both to start the spinner and to stop it.
  connect(_model, &QAbstractItemModel::modelReset, this,
          [this] { _model->anyLoading() ? _spin.start() : _spin.stop(); });
}

QRect StockTreeView::expanderRect(int row) const {
  if (row < 0 || row >= _model->rows().size()) return {};
  return _delegate->expanderRect(rowRect(row), _model->rows().at(row).node->level());
}

QRect StockTreeView::checkBoxRect(int row) const {
  // A row without a check box gives an empty rectangle, which contains no point, so a click in
  // that gap counts as a click on the row.
  if (row < 0 || row >= _model->rows().size() || !_model->rows().at(row).checkBox) return {};
  return _delegate->checkBoxRect(rowRect(row), _model->rows().at(row).node->level());
}

int StockTreeView::wholeRowWidth(const StockTreeRow& row) const {
  return _delegate->wholeRowWidth(row, font());
}

StockTreeRowLook StockTreeView::rowLook(int row) const {
  if (row < 0 || row >= _model->rows().size()) return {};
  return _delegate->look(_model->rows().at(row));
}

int StockTreeView::leftButtonRow(const QMouseEvent* event) const {
  if (event->button() != Qt::LeftButton) return -1;
  const QModelIndex index = indexAt(event->position().toPoint());
  return index.isValid() ? index.row() : -1;
}

void StockTreeView::mouseReleaseEvent(QMouseEvent* event) {
  // The base class goes first and the row is looked up afterwards, since handlers of the base
  // class's signals may replace the rows. For the same reason each branch below emits as its last
  // act: a slot may call setRows, after which the row number and the node reference no longer
  // hold.
  QListView::mouseReleaseEvent(event);
  const int row = leftButtonRow(event);
  if (row < 0) return;
  const StockTreeNode& node = *_model->rows().at(row).node;
  const QPoint at = event->position().toPoint();
  if (_options.expanders && expanderRect(row).contains(at)) {
    // An expander shows only for a node with children that is not loading.
    if (!node.isLoading && node.hasChildren()) emit expanderClicked(row);
    // A click in the expander column of a leaf or a loading row ends here without a signal; it
    // does not select the row.
    return;
  }
  if (_options.checkBoxes && checkBoxRect(row).contains(at)) {
    emit checkBoxClicked(row);
    return;
  }
  emit rowClicked(row);
}

void StockTreeView::mouseDoubleClickEvent(QMouseEvent* event) {
  // Qt delivers a double click as press, release, double click, release. The row has thus already
  // sent rowClicked once before rowDoubleClicked, and sends it again if the view still receives
  // the last release.
  QListView::mouseDoubleClickEvent(event);
  const int row = leftButtonRow(event);
  if (row < 0) return;
  const QPoint at = event->position().toPoint();
  if ((_options.expanders && expanderRect(row).contains(at)) ||
      (_options.checkBoxes && checkBoxRect(row).contains(at)))
    return;
  emit rowDoubleClicked(row);
}
