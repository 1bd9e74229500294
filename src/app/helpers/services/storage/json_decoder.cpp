/*
 * Parses the text once, on construction, and then answers lookups of members as text. Malformed
 * text or a top-level array leaves the object unset, so each lookup gives nothing instead of
 * raising an error.
 */
#include "helpers/services/storage/json_decoder.h"

#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

JSONDecoder::JSONDecoder(const QString& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) return;
  if (document.isObject()) {
    _jsonObject = document.object();
  } else if (document.isArray()) {
    _jsonList = document.array();
  }
}

std::optional<QString> JSONDecoder::getStringOrNull(const QString& key) const {
  if (!_jsonObject) return std::nullopt;
  const auto it = _jsonObject->constFind(key);
  if (it == _jsonObject->constEnd()) return std::nullopt;
  const QJsonValue value = it.value();
  QString text;
  switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      return std::nullopt;
    case QJsonValue::String:
      text = value.toString();
      break;
    case QJsonValue::Bool:
      text = value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
      break;
    case QJsonValue::Double:
      // The number takes its text from QVariant: 3 reads "3" and 1.5 reads "1.5".
      text = value.toVariant().toString();
      break;
    case QJsonValue::Array:
      // Nested values come back as JSON without spaces: [1, 2] reads "[1,2]".
      text = QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
      break;
    case QJsonValue::Object:
      text = QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
      break;
  }
  // Tested after the switch to catch a string that spells null. An empty string is not caught and
  // is returned as it is.
  if (text.compare(QLatin1String("null"), Qt::CaseInsensitive) == 0) return std::nullopt;
  return text;
}
