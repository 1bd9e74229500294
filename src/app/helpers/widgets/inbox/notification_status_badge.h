#pragma once

#include <QColor>
#include <QRect>
#include <QString>

#include <optional>

#include "helpers/widgets/table/generic_table.h"

class QPainter;

// The read state of a notification in a table: a small rounded label, blue for unread and grey for
// read, and the blue tint of an unread row.

inline const QColor kNotificationUnreadBlue{0x1E, 0x88, 0xE5};
inline const QColor kNotificationReadGrey{0x75, 0x75, 0x75};

// Paints the label at the left of `cell`, centred vertically.
void paintNotificationStatusBadge(QPainter& painter, const QRect& cell, const QString& label, bool unread);

// A cell renderer for a column whose value is the status label; the row's "unread" cell (a boolean)
// chooses the colours.
GenericTableCellRenderer notificationStatusCellRenderer();

// A cell renderer for a notification's title: plain text, elided, bold while the row's "unread" cell
// holds and medium once read.
GenericTableCellRenderer notificationTitleCellRenderer();

// The tint of an unread row (blue at alpha 36); none for a read one.
std::optional<QColor> notificationRowTint(bool unread);
