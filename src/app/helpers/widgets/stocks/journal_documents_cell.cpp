/*
 * Paints a journal entry's document icon and count straight into a table cell, with no widget
 * behind it. One size calculation serves both the caller asking how much room the cell needs and
 * the painting itself, so the returned click box matches the measured size. The colour depends
 * only on whether the count is above zero.
 */
#include "helpers/widgets/stocks/journal_documents_cell.h"

#include <QFontMetrics>
#include <QPainter>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/widgets/kit/my_text_style.h"

namespace {

constexpr int kIconSize = 14;
constexpr int kGap = 4;
constexpr int kPadding = 4;

const QByteArray kCellDocumentGlyph = QByteArrayLiteral(
    "<path d='M14 3H7a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V8z'/>"
    "<path d='M14 3v5h5'/><path d='M9 13h6'/><path d='M9 17h6'/>");

QFont countFont() {
  QFont font(MyTextStyle::fontFamily());
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  return font;
}

}  // namespace

// Without documents this is 14 + 2 × 4 = 22 wide and 24 high. The count is measured in the same
// font that paint() draws with, so change both together.
QSize JournalDocumentsCell::contentSize(int documentCount) {
  int width = kIconSize + 2 * kPadding;
  if (documentCount > 0)
    width += kGap + QFontMetrics(countFont()).horizontalAdvance(QString::number(documentCount));
  return {width, kIconSize + 2 * kPadding + 2};
}

QString JournalDocumentsCell::toolTip() {
  return tr_("ws_document_title");
}

QColor JournalDocumentsCell::colorFor(int documentCount) {
  return documentCount > 0 ? QColor(0x21, 0x96, 0xF3) : QColor(0x70, 0x80, 0x90);
}

QRect JournalDocumentsCell::paint(QPainter* painter, const QRect& rect, int documentCount, bool hovered) {
  const QSize size = contentSize(documentCount);
  const QRect box(rect.left(), rect.center().y() - size.height() / 2, size.width(), size.height());
  const QColor color = colorFor(documentCount);
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (hovered) {
    QColor highlight = color;
    highlight.setAlpha(28);
    painter->setPen(Qt::NoPen);
    painter->setBrush(highlight);
    painter->drawRoundedRect(box, 4, 4);
  }
  // The pixmap is requested at the device's pixel ratio so the icon stays sharp on scaled screens.
  const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
  // QRect::center() rounds down for an even height, hence the + 1: a box from 9 to 32 has its
  // centre at 20, so the icon covers 14 to 27, with 5 pixels free on either side.
  const int iconTop = box.center().y() - kIconSize / 2 + 1;
  painter->drawPixmap(QPoint(box.left() + kPadding, iconTop),
                      strokeIconPixmap(kCellDocumentGlyph, color, kIconSize, ratio));
  if (documentCount > 0) {
    painter->setFont(countFont());
    painter->setPen(color);
    const QRect text(box.left() + kPadding + kIconSize + kGap, box.top(), box.width(), box.height());
    painter->drawText(text, int(Qt::AlignLeft | Qt::AlignVCenter), QString::number(documentCount));
  }
  painter->restore();
  return box;
}
