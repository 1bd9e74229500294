#pragma once

#include <QJsonObject>
#include <QString>

#include <optional>

class QJsonValue;

// The shipped JSON asset files (translations, message catalogs) as their readers take them.

// The object that an asset file's text holds. Throws std::runtime_error naming the path when the text
// is not JSON or not a JSON object.
QJsonObject parseAssetJsonObject(const QString& path, const QString& text);

// A JSON value in text form: texts as they are, booleans as "true" and "false", numbers in their
// shortest form, arrays and objects as compact JSON; nothing for null or an absent value, which count
// as missing.
std::optional<QString> assetJsonText(const QJsonValue& value);
