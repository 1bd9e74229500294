/*
 * Writes measurement units as JSON text, offers a file name for a saved unit and tests whether a
 * file's bytes are JSON at all. Both writers build their objects through _unitToJsonMap and share
 * one encoder, so a unit looks the same alone and in an array. The order of the assignments is the
 * order in the file.
 */
#include "helpers/utils/units_json.h"

#include "helpers/utils/csv_io.h"
#include "helpers/utils/files/save_bytes.h"

namespace {

std::string utf8(const QString& text) {
  return text.toStdString();
}

QByteArray encoded(const nlohmann::ordered_json& value) {
  // Two blanks per level, characters outside ASCII as they are; a text that is no valid UTF-8 cannot
  // come from a QString, but would be replaced rather than fail the save.
  const std::string text = value.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
  return QByteArray::fromStdString(text);
}

nlohmann::ordered_json itemObject(const UnitItem& item, bool withFactor) {
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["name"] = utf8(item.name);
  object["full_name"] = utf8(item.fullName);
  // The base unit is saved without a factor.
  if (withFactor) object["to_base"] = utf8(item.toBase);
  return object;
}

}  // namespace

nlohmann::ordered_json _unitToJsonMap(const Unit& unit) {
  // An object from the start, so a unit without additional units is saved with {} and not null.
  nlohmann::ordered_json additional = nlohmann::ordered_json::object();
  for (const auto& [key, item] : unit.units.additional.entries())
    additional[utf8(key)] = itemObject(item, true);
  nlohmann::ordered_json units = nlohmann::ordered_json::object();
  units["base"] = itemObject(unit.units.base, false);
  units["precision"] = unit.units.precision;
  units["additional"] = std::move(additional);
  nlohmann::ordered_json object = nlohmann::ordered_json::object();
  object["name"] = utf8(unit.name);
  object["units"] = std::move(units);
  return object;
}

QByteArray unitJsonBytes(const Unit& unit) {
  return encoded(_unitToJsonMap(unit));
}

QByteArray unitsJsonBytes(const QList<Unit>& units) {
  // An explicit array makes an empty list come out as [] and not null.
  nlohmann::ordered_json array = nlohmann::ordered_json::array();
  for (const Unit& unit : units) array.push_back(_unitToJsonMap(unit));
  return encoded(array);
}

QString unitJsonFileName(const QString& unitName) {
  QString name;
  name.reserve(unitName.size());
  for (const QChar c : unitName)
    if (c.category() != QChar::Other_Control) name.append(c);
  return plainSaveFileName(name, QStringLiteral("unit")) + QStringLiteral(".json");
}

bool isWellFormedJsonFile(const QByteArray& bytes) {
  if (!CsvIo::isStrictUtf8(bytes)) return false;
  // Parses without building a value or throwing; empty input and text after the value both give
  // false.
  return nlohmann::json::accept(bytes.constBegin(), bytes.constEnd());
}
