#include "helpers/widgets/kit/tile_list_view.h"

#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/picker_list.h"

namespace {

constexpr int kPadX = 12;
constexpr int kPadY = 8;
constexpr int kIcon = 22;
constexpr int kCheck = 20;
constexpr int kSpacing = 14;
constexpr int kLineGap = 2;
constexpr int kPillGap = 8;
// The list's own margin at its right, beside the scroll bar.
constexpr int kRightMargin = 6;
// A pill holds a short code; one the service sends unknown is shown as it came, up to this.
constexpr qsizetype kMaxPillLength = 64;

const QColor kAccent(0x1E, 0x88, 0xE5);
const QByteArray kCheckGlyph = "<path d='M5 12l5 5 9-10'/>";

QFont titleFont(const QFont& base, QFont::Weight weight) {
  QFont font = base;
  font.setWeight(weight);
  return font;
}
QFont subtitleFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(12);
  return font;
}
QFont pillFont(const QFont& base) {
  QFont font = base;
  font.setPixelSize(12);
  font.setWeight(QFont::Bold);
  return font;
}

// The text as a layout takes it: a line break of the text is a line separator there.
QString laidOutText(QString text) {
  return text.replace(u'\n', QChar::LineSeparator);
}

// The text laid out in lines of `width`, breaking between words and inside a word longer than a line;
// answers the height of its lines.
int layOut(QTextLayout& layout, int width) {
  QTextOption option;
  option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
  layout.setTextOption(option);
  layout.setCacheEnabled(true);
  qreal height = 0;
  layout.beginLayout();
  for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
    line.setLineWidth(std::max(1, width));
    line.setPosition(QPointF(0, height));
    height += line.height();
  }
  layout.endLayout();
  return int(std::ceil(height));
}

QSize pillSize(const QFontMetrics& metrics, const QString& text) {
  return QSize(metrics.horizontalAdvance(text) + 2 * 10 + 2, metrics.height() + 2 * 2 + 2);
}

// Where the parts of a tile lie in a rectangle of its width: the texts' boxes and the tile's height.
struct TileBoxes {
  QRect pill;
  int titleLeft = 0;
  int titleWidth = 0;
  int subtitleWidth = 0;
  int textLeft = 0;
};

TileBoxes boxesFor(const TileRow& row, const QRect& tile, const QFont& font) {
  TileBoxes boxes;
  boxes.textLeft = tile.left() + kPadX + kIcon + kSpacing;
  const int right = tile.right() + 1 - kPadX - (row.selected ? kCheck + kSpacing : 0);
  boxes.subtitleWidth = std::max(1, right - boxes.textLeft);
  boxes.titleLeft = boxes.textLeft;
  if (!row.pill.isEmpty()) {
    const QSize size = pillSize(QFontMetrics(pillFont(font)), row.pill);
    boxes.pill = QRect(QPoint(boxes.textLeft, 0), size);
    boxes.titleLeft += size.width() + kPillGap;
  }
  boxes.titleWidth = std::max(1, right - boxes.titleLeft);
  return boxes;
}

}  // namespace

// ----- TileListModel

int TileListModel::rowCount(const QModelIndex& parent) const {
  return parent.isValid() ? 0 : int(_rows.size());
}

QVariant TileListModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid() || index.row() >= int(_rows.size())) return {};
  const TileRow& row = _rows[std::size_t(index.row())];
  if (role == KeyRole) return row.key;
  if (role == Qt::DisplayRole) {
    QString first = row.pill.isEmpty() ? row.title : row.pill + u' ' + row.title;
    return row.subtitle.isEmpty() ? first : first + u'\n' + row.subtitle;
  }
  return {};
}

void TileListModel::setRows(std::vector<TileRow> rows) {
  beginResetModel();
  _rows = std::move(rows);
  _byKey.clear();
  for (std::size_t i = 0; i < _rows.size(); ++i) {
    TileRow& row = _rows[i];
    row.title = shownOutsideText(row.title, kShownValueBound);
    row.subtitle = shownOutsideText(row.subtitle, kShownValueBound);
    row.pill = shownOneLine(row.pill, kMaxPillLength);
    _byKey.insert(row.key, int(i));
  }
  endResetModel();
}

int TileListModel::rowOf(const QString& key) const {
  return _byKey.value(key, -1);
}

// ----- TileListDelegate

TileListDelegate::TileListDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

int TileListDelegate::layoutWidth(const QStyleOptionViewItem& option) {
  // A tile spans the viewport; the option of a size hint carries no rectangle. The texts leave room for
  // the scroll bar whether it shows or not: a long list's bar then never measures every tile again.
  const auto* view = qobject_cast<const QAbstractScrollArea*>(option.widget);
  if (!view) return option.rect.width();
  const int bar = view->verticalScrollBar()->isVisibleTo(view)
                      ? 0
                      : view->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, view);
  return std::max(1, view->viewport()->width() - bar);
}

QSize TileListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
  const auto* model = qobject_cast<const TileListModel*>(index.model());
  if (!model || index.row() >= int(model->rows().size())) return {};
  const int width = layoutWidth(option);
  const auto known = _heights.constFind(index.row());
  if (known != _heights.constEnd() && known->width == width) return QSize(width, known->height);

  const TileRow& row = model->rows()[std::size_t(index.row())];
  const TileBoxes boxes = boxesFor(row, QRect(0, 0, width, 0), option.font);
  QTextLayout title(laidOutText(row.title), titleFont(option.font, row.titleWeight));
  int texts = std::max(layOut(title, boxes.titleWidth), boxes.pill.height());
  if (!row.subtitle.isEmpty()) {
    QTextLayout subtitle(laidOutText(row.subtitle), subtitleFont(option.font));
    texts += kLineGap + layOut(subtitle, boxes.subtitleWidth);
  }
  const int height = kPadY + std::max(std::max(kIcon, row.selected ? kCheck : 0), texts) + kPadY + kGap;
  _heights.insert(index.row(), Measured{width, height});
  return QSize(width, height);
}

void TileListDelegate::paint(QPainter* p, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
  const auto* model = qobject_cast<const TileListModel*>(index.model());
  if (!model || index.row() >= int(model->rows().size())) return;
  const TileRow& row = model->rows()[std::size_t(index.row())];
  const ContentTheme& theme = AdminTheme::theme().contentTheme;
  const QRect tile = option.rect.adjusted(0, 0, 0, -kGap);
  const qreal ratio = p->device() ? p->device()->devicePixelRatioF() : 1.0;

  p->save();
  p->setRenderHint(QPainter::Antialiasing);
  p->setClipRect(tile);
  const bool hovered = option.state & QStyle::State_MouseOver;
  if (row.selected || hovered) {
    p->setPen(Qt::NoPen);
    p->setBrush(withAlpha(kAccent, row.selected ? 40 : 28));
    p->drawRoundedRect(QRectF(tile), 8, 8);
  }
  p->drawPixmap(QPoint(tile.left() + kPadX, tile.center().y() - kIcon / 2 + 1),
                strokeIconPixmap(row.glyph, row.iconColor, kIcon, ratio));
  if (row.selected)
    p->drawPixmap(QPoint(tile.right() + 1 - kPadX - kCheck, tile.center().y() - kCheck / 2 + 1),
                  strokeIconPixmap(kCheckGlyph, kAccent, kCheck, ratio));

  // The texts, centred as one block beside the icon, laid out in the width their height was measured in.
  const TileBoxes boxes =
      boxesFor(row, QRect(tile.left(), tile.top(), layoutWidth(option), tile.height()), option.font);
  QTextLayout title(laidOutText(row.title), titleFont(option.font, row.titleWeight));
  const int titleHeight = layOut(title, boxes.titleWidth);
  std::optional<QTextLayout> subtitle;
  int block = std::max(titleHeight, boxes.pill.height());
  if (!row.subtitle.isEmpty()) {
    subtitle.emplace(laidOutText(row.subtitle), subtitleFont(option.font));
    block += kLineGap + layOut(*subtitle, boxes.subtitleWidth);
  }
  int y = tile.top() + std::max(kPadY, (tile.height() - block) / 2);
  const int firstLine = std::max(titleHeight > 0 ? int(title.lineAt(0).height()) : 0, boxes.pill.height());
  if (!row.pill.isEmpty()) {
    const QRect pill(boxes.pill.left(), y + (firstLine - boxes.pill.height()) / 2, boxes.pill.width(),
                     boxes.pill.height());
    p->setPen(QPen(withAlpha(row.pillColor, 80), 1));
    p->setBrush(withAlpha(row.pillColor, 25));
    p->drawRoundedRect(QRectF(pill).adjusted(0.5, 0.5, -0.5, -0.5), 10, 10);
    p->setFont(pillFont(option.font));
    p->setPen(row.pillColor);
    p->drawText(pill, Qt::AlignCenter, row.pill);
  }
  p->setPen(theme.onBackground);
  const int titleTop = y + (titleHeight > 0 ? (firstLine - int(title.lineAt(0).height())) / 2 : 0);
  title.draw(p, QPointF(boxes.titleLeft, titleTop));
  y += std::max(titleHeight, boxes.pill.height());
  if (subtitle) {
    p->setPen(withAlpha(row.subtitleColor.value_or(theme.onBackground), 160));
    subtitle->draw(p, QPointF(boxes.textLeft, y + kLineGap));
  }
  p->restore();
}

// ----- TileListView

TileListView::TileListView(QWidget* parent)
    : QListView(parent), _model(new TileListModel(this)), _delegate(new TileListDelegate(this)) {
  setModel(_model);
  setItemDelegate(_delegate);
  setUpDelegateListView(this);
  // Rows are measured a batch at a time between the window's events, the first batch before the list
  // shows: every height of 20,000 rows at once (their texts laid out to their width) held the window
  // for a second, and again at every search and every new width.
  setLayoutMode(QListView::Batched);
  setBatchSize(kRowsMeasuredAtOnce);
  setMouseTracking(true);
  viewport()->setAttribute(Qt::WA_Hover);
  setViewportMargins(0, 0, kRightMargin, 0);
  connect(_model, &QAbstractItemModel::modelReset, this, [this] { _delegate->forgetHeights(); });
  connect(this, &QListView::clicked, this, [this](const QModelIndex& index) {
    if (_clickable && index.isValid()) emit rowClicked(index.row());
  });
}

void TileListView::setRows(std::vector<TileRow> rows) {
  _model->setRows(std::move(rows));
}

void TileListView::setClickable(bool clickable) {
  _clickable = clickable;
  viewport()->setCursor(clickable ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

int TileListView::lastVisibleRow() const {
  const int total = _model->rowCount();
  if (total == 0) return 0;
  const QModelIndex last = indexAt(QPoint(1, viewport()->height() - 1));
  return last.isValid() ? std::clamp(last.row() + 1, 1, total) : total;
}
