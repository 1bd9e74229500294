#pragma once

#include <QMap>
#include <QString>

struct AppNotification;

// The text that travels with every OS notification and comes back when the user clicks it: a JSON
// object of texts with the members "id", "entity_id", "entity_type", "type", "audience", "title" and
// "body", in this order (title and body as stored, markdown included).

// The payload of the notification.
QString encodeOsNotificationPayload(const AppNotification& notification);

// The seven members of a payload, each as text ("" when missing); an empty map for a blank text, a
// text that is not JSON and JSON that is not an object.
QMap<QString, QString> decodeOsNotificationPayload(const QString& payload);

// The integer under which the notification is posted: a hash of its id that does not change between
// runs, masked to 31 bits (never negative).
qint64 osNotificationIntegerId(const QString& notificationId);
