/*
 * Paints a notification's read state into table cells. The two renderers return lambdas that hold
 * no state: both read the row's "unread" value at paint time, so a changed row needs only a
 * repaint. The row tint is handed out as a colour and not painted here.
 */
#include "helpers/widgets/inbox/notification_status_badge.h"
#include "helpers/utils/bounded_text.h"

#include <QFontMetrics>
#include <QPainter>

void paintNotificationStatusBadge(QPainter& painter, const QRect& cell, const QString& label, bool unread) {
  const QColor color = unread ? kNotificationUnreadBlue : kNotificationReadGrey;
  QColor fill = color;
  fill.setAlpha(28);
  QFont font = painter.font();
  font.setPixelSize(12);
  font.setWeight(QFont::DemiBold);
  const QFontMetrics metrics(font);
  // The box is 14 wider than the text, while the text may take the box less 12, so an uncut label
  // has 2 to spare: an advance of 40 gives a box of 54 and a limit of 42. In a cell 30 wide the
  // box is 30 and the label is cut to 18.
  const int width = metrics.horizontalAdvance(label) + 14;
  const int height = metrics.height() + 4;
  const QRect box(cell.left(), cell.center().y() - height / 2, std::min(width, cell.width()), height);
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(box), 6, 6);
  painter.setPen(color);
  painter.setFont(font);
  painter.drawText(box, Qt::AlignCenter | Qt::TextSingleLine,
                   elidedToWidth(metrics, label, std::max(0, box.width() - 12)));
  painter.restore();
}

GenericTableCellRenderer notificationStatusCellRenderer() {
  return [](const GenericTableCellPaint& cell) {
    if (!cell.painter || !cell.row) return;
    // The badge derives its font from the painter's, changing only size and weight, so the cell's
    // font must be set first.
    cell.painter->setFont(cell.font);
    paintNotificationStatusBadge(*cell.painter, cell.rect, cell.value.toString(),
                                 cell.row->value(u"unread").toBool());
  };
}

GenericTableCellRenderer notificationTitleCellRenderer() {
  return [](const GenericTableCellPaint& cell) {
    if (!cell.painter || !cell.row) return;
    QFont font = cell.font;
    // The weighted font both measures and draws, since bold text runs wider than medium.
    font.setWeight(cell.row->value(u"unread").toBool() ? QFont::Bold : QFont::Medium);
    cell.painter->save();
    cell.painter->setFont(font);
    cell.painter->setPen(cell.textColor);
    const QString text = cell.value.toString();
    cell.painter->drawText(cell.rect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                           elidedToWidth(QFontMetrics(font), text, cell.rect.width()));
    cell.painter->restore();
  };
}

std::optional<QColor> notificationRowTint(bool unread) {
  if (!unread) return std::nullopt;
  QColor tint = kNotificationUnreadBlue;
  tint.setAlpha(36);
  return tint;
}
