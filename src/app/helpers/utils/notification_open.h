#pragma once

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include "domain/entities/notification.h"
#include "helpers/widgets/inbox/broadcast_notification_dialog.h"

class QWidget;

// Opening what an inbox item points at: a broadcast in its viewer, a support issue in its card, else
// the notifications list.

// An administrators' broadcast: the type "admin_broadcast" or the entity type "notification_broadcast".
bool isBroadcastInboxTarget(const QString& entityType, const QString& type);

// The notification a decoded payload names: its seven texts, active, everything else empty.
AppNotification notificationFromOpenMap(const QMap<QString, QString>& payload);

// Where a notification opens its dialogs when no screen asks: the main window's navigator, once it
// is placed in the window; null before.
QWidget* notificationViewContext();

// Opens the broadcast in its viewer over `context` (the main window's navigator when none is given);
// without a usable context it opens "/app/notifications" instead. Completes when the viewer closes.
QCoro::Task<> openBroadcastNotification(AppNotification notification, QWidget* context = nullptr,
                                        BroadcastReadMark readMark = BroadcastReadMark::markRead);

// The full opening of a clicked OS notification's payload: the item is marked read (when it has an
// id; not awaited), then its broadcast or its issue's card opens, else "/app/notifications". A payload that
// cannot be read opens the list and marks nothing.
QCoro::Task<> openInboxNotificationTarget(QString payload);
