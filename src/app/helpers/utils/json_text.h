#pragma once

#include <QJsonValue>
#include <QString>

// A JSON value as text: texts as they are, numbers and booleans as JSON writes them, arrays and objects
// in their compact JSON form, null and undefined as an empty text.
QString jsonValueText(const QJsonValue& value);
