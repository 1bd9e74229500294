#pragma once

#include <QList>
#include <QString>

#include <functional>

#include "domain/entities/notification.h"

// The client-side view of an inbox shared by the notifications list and the administrators' inbox.

// The items with every unread one that `wasMarkedRead` names given the current time as read time.
// When none changes, the very list given comes back (callers compare by identity to skip a repaint).
QList<AppNotification> applyLocallyReadNotifications(
    const QList<AppNotification>& items, const std::function<bool(const QString& id)>& wasMarkedRead);

// The items kept by the search field and the unread-only filter, in order: with a query (trimmed,
// lower-cased), those whose title, body or recipient e-mail contains it or whose read state answers to
// it (notificationStatusMatchesQuery).
QList<AppNotification> filterNotificationItems(const QList<AppNotification>& items, const QString& query,
                                               bool onlyUnread);

// Whether a trimmed, lower-cased query names the notification's read state: part of a status word in
// Russian or English, or of its label key. "read" finds no unread item although "unread" contains it.
bool notificationStatusMatchesQuery(const AppNotification& notification, const QString& query);

// The translated label of the read state.
QString notificationStatusLabel(const AppNotification& notification);
