/*
 * Picks the text form of a JSON value by its type; arrays and objects go through QJsonDocument,
 * which does the serialising.
 */
#include "helpers/utils/json_text.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

QString jsonValueText(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::String:
      return value.toString();
    case QJsonValue::Bool:
      return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Double: {
      const double number = value.toDouble();
      const qint64 whole = qint64(number);
      // A number that survives the trip through qint64 is printed whole, 5.0 as "5". Others get 17
      // significant digits, enough to read the same double back: 0.1 becomes
      // "0.10000000000000001".
      return double(whole) == number ? QString::number(whole) : QString::number(number, 'g', 17);
    }
    case QJsonValue::Array:
      return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
      return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    default:
      return {};
  }
}
