#include "helpers/utils/os_notification_payload.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <nlohmann/json.hpp>

#include "domain/entities/notification.h"
#include "helpers/utils/json_text.h"

namespace {

const char* const kPayloadKeys[] = {"id", "entity_id", "entity_type", "type", "audience", "title", "body"};

}  // namespace

QString encodeOsNotificationPayload(const AppNotification& notification) {
  // Written member by member: the order of the members is part of the format.
  const QString values[] = {notification.id,   notification.entityId, notification.entityType,
                            notification.type, notification.audience, notification.title,
                            notification.body};
  nlohmann::ordered_json payload = nlohmann::ordered_json::object();
  for (std::size_t i = 0; i < std::size(kPayloadKeys); ++i)
    payload[kPayloadKeys[i]] = values[i].toStdString();
  return QString::fromStdString(payload.dump());
}

QMap<QString, QString> decodeOsNotificationPayload(const QString& payload) {
  if (payload.trimmed().isEmpty()) return {};
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(payload.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError || !document.isObject()) return {};
  const QJsonObject object = document.object();
  QMap<QString, QString> members;
  for (const char* key : kPayloadKeys) {
    const QString name = QString::fromLatin1(key);
    members.insert(name, jsonValueText(object.value(name)));
  }
  return members;
}

qint64 osNotificationIntegerId(const QString& notificationId) {
  // The 31-fold polynomial over the UTF-16 code units: the same id gives the same number in every run
  // (Qt's own hash is seeded per process).
  quint32 hash = 0;
  for (const QChar unit : notificationId) hash = hash * 31u + unit.unicode();
  return static_cast<qint64>(hash & 0x7fffffffu);
}
