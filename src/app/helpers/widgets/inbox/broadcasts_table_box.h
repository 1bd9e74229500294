#pragma once

#include <QColor>
#include <QFont>
#include <QRect>
#include <QString>

#include <functional>

#include "controller/apps/admin/broadcast_list_controller.h"
#include "helpers/widgets/table/loaded_list_table_box.h"

// The administrators' broadcasts: title, status badge, audience, platforms, version, send time,
// recipients and author of every broadcast the controller's filters keep. A click on a row outside the
// check column opens the broadcast.
class BroadcastsTableBox : public LoadedListTableBox<NotificationBroadcast> {
 public:
  static inline const QString tableIdText = QStringLiteral("admin_broadcasts_table_v2");

  BroadcastsTableBox(BroadcastListController* controller,
                     std::function<void(const NotificationBroadcast&)> open, QWidget* parent = nullptr);

  // The colour of a status badge: amber, green, red, else grey.
  static QColor statusColor(const QString& status);

  // How a status badge is drawn in a cell: its font, its box at the cell's start and the text it shows
  // (elided only when the cell is narrower than the whole label).
  struct StatusBadge {
    QFont font;
    QRect box;
    QString text;
  };
  static StatusBadge statusBadge(const QString& label, const QFont& cellFont, const QRect& cell);
  static constexpr int statusBadgePaddingX = 8;

 protected:
  QString tableId() const override { return tableIdText; }
  std::vector<GenericTableColumn> columns() override;
  GenericTableRow rowOf(const NotificationBroadcast& item) const override;
  QString keyOf(const NotificationBroadcast& item) const override { return item.id; }
};
