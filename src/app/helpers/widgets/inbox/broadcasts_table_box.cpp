#include "helpers/widgets/inbox/broadcasts_table_box.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

#include "helpers/utils/bounded_text.h"
#include "helpers/utils/broadcast_labels.h"
#include "helpers/utils/issue_labels.h"

namespace {

constexpr int kBadgePixelSize = 12;
constexpr int kBadgeHeight = 24;

QString sendAtText(const std::optional<MicroDateTime>& value) {
  return formatIssueDate(value ? std::optional<QDateTime>(value->toQDateTime()) : std::nullopt);
}

// The status label in the status colour on a faint rounded box of the same colour, at the cell's start.
void paintStatusBadge(const GenericTableCellPaint& cell) {
  const QString label = cell.value.toString();
  if (label.isEmpty()) return;
  const QString status = cell.row ? cell.row->value(u"status_value").toString() : QString();
  const QColor color = BroadcastsTableBox::statusColor(status);
  const BroadcastsTableBox::StatusBadge badge = BroadcastsTableBox::statusBadge(label, cell.font, cell.rect);
  const int padding = BroadcastsTableBox::statusBadgePaddingX;
  QPainter& painter = *cell.painter;
  painter.save();
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = color;
  fill.setAlpha(28);
  painter.setPen(Qt::NoPen);
  painter.setBrush(fill);
  painter.drawRoundedRect(QRectF(badge.box), 6, 6);
  painter.setFont(badge.font);
  painter.setPen(color);
  painter.drawText(badge.box.adjusted(padding, 0, -padding, 0), Qt::AlignLeft | Qt::AlignVCenter, badge.text);
  painter.restore();
}

}  // namespace

BroadcastsTableBox::BroadcastsTableBox(BroadcastListController* controller,
                                       std::function<void(const NotificationBroadcast&)> open,
                                       QWidget* parent)
    : LoadedListTableBox(controller, std::move(open), parent) {
  setObjectName(QStringLiteral("broadcastsTable"));
  rebuild();
}

BroadcastsTableBox::StatusBadge BroadcastsTableBox::statusBadge(const QString& label, const QFont& cellFont,
                                                                const QRect& cell) {
  StatusBadge badge;
  badge.font = cellFont;
  badge.font.setPixelSize(kBadgePixelSize);
  badge.font.setWeight(QFont::DemiBold);
  // Measured unrounded: a label whose width has a fraction would not fit into its rounded-down width
  // and came out elided in a cell with plenty of room. Only what the cell can show is measured: a status
  // of the service's own may be of any length, and the cell is painted again and again.
  const QFontMetricsF metrics(badge.font);
  badge.text = elidedToWidth(metrics, label, std::max(0, cell.width() - 2 * statusBadgePaddingX));
  const int textWidth = int(std::ceil(metrics.horizontalAdvance(badge.text)));
  const int width =
      badge.text == label ? std::min(cell.width(), textWidth + 2 * statusBadgePaddingX) : cell.width();
  badge.box = QRect(cell.left(), cell.center().y() - kBadgeHeight / 2, width, kBadgeHeight);
  return badge;
}

QColor BroadcastsTableBox::statusColor(const QString& status) {
  if (status == u"pending") return QColor(0xFF, 0xB7, 0x4D);
  if (status == u"sent") return QColor(0x2E, 0x7D, 0x32);
  if (status == u"canceled") return QColor(0xDC, 0x35, 0x45);
  return QColor(0x75, 0x75, 0x75);
}

std::vector<GenericTableColumn> BroadcastsTableBox::columns() {
  GenericTableColumn status = column(QStringLiteral("status"), QStringLiteral("status"), 140, 110);
  status.renderer = paintStatusBadge;
  GenericTableColumn target =
      column(QStringLiteral("target"), QStringLiteral("admin_broadcast_target"), 160, 120);
  for (const char* each : {"ids", "roots", "admins", "users", "all"})
    target.fitTextKeys << QStringLiteral("admin_broadcast_target_") + QLatin1String(each);
  return {checkColumn(),
          column(QStringLiteral("title"), QStringLiteral("admin_broadcast_col_title"), 280, 160),
          status,
          target,
          column(QStringLiteral("platforms"), QStringLiteral("admin_broadcast_col_platforms"), 200, 140),
          column(QStringLiteral("version"), QStringLiteral("admin_broadcast_col_version"), 120, 90),
          column(QStringLiteral("send_at"), QStringLiteral("admin_broadcast_col_send_at"), 160, 120),
          column(QStringLiteral("recipients"), QStringLiteral("admin_broadcast_col_recipients"), 120, 90),
          column(QStringLiteral("author"), QStringLiteral("admin_broadcast_col_author"), 200, 140)};
}

GenericTableRow BroadcastsTableBox::rowOf(const NotificationBroadcast& item) const {
  const QString dash = QStringLiteral("—");
  return GenericTableRow(
      {{QStringLiteral("check"), QVariant()},
       {QStringLiteral("title"), item.localeTitle(currentUiLanguage())},
       {QStringLiteral("status"), broadcastStatusLabel(item.status)},
       {QStringLiteral("status_value"), item.status},
       {QStringLiteral("target"), broadcastTargetLabel(item.target)},
       {QStringLiteral("platforms"), broadcastPlatformsLabel(item.platforms)},
       {QStringLiteral("version"), broadcastVersionLabel(item.version)},
       {QStringLiteral("send_at"), sendAtText(item.sendAt)},
       {QStringLiteral("recipients"), item.recipientCount >= 1 ? QString::number(item.recipientCount) : dash},
       {QStringLiteral("author"), item.createdByEmail.isEmpty() ? dash : item.createdByEmail}},
      item.id);
}
