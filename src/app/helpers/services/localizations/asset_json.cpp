/*
 * Reads JSON assets strictly at the top level and leniently below it: text that holds no object
 * throws an error naming the path, while a single value becomes text or nothing.
 */
#include "helpers/services/localizations/asset_json.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>
#include <QVariant>

#include <stdexcept>

QJsonObject parseAssetJsonObject(const QString& path, const QString& text) {
  QJsonParseError error{};
  const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
  if (error.error != QJsonParseError::NoError) {
    // The offset counts bytes of the UTF-8 text, so each "é" before the error moves it one past
    // the character position.
    throw std::runtime_error(
        QStringLiteral("%1: %2 at offset %3").arg(path, error.errorString()).arg(error.offset).toStdString());
  }
  // Valid JSON such as [1, 2] gets this far and is refused here.
  if (!document.isObject()) {
    throw std::runtime_error(QStringLiteral("%1: not a JSON object").arg(path).toStdString());
  }
  return document.object();
}

// A missing key (Undefined) and an explicit null both give nothing, while an empty string stays a
// text.
std::optional<QString> assetJsonText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Null:
    case QJsonValue::Undefined:
      return std::nullopt;
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double:
      return value.toVariant().toString();
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
  }
  return std::nullopt;
}
