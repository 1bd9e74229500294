/*
 * Writes measurement units as JSON, proposes a file name for one and checks picked bytes before
 * import. Both encoders share the same object builder and serialiser, so a unit has the same
 * members alone or in an array. The import check looks at encoding and syntax only, not at those
 * members.
 */
#include "helpers/utils/unit_json_file.h"

#include <QStringDecoder>

#include <nlohmann/json.hpp>

namespace unit_json {
namespace {

using Json = nlohmann::ordered_json;

std::string utf8(const QString& text) {
  return text.toStdString();
}

// The ordered JSON type keeps insertion order, so the order of these assignments is the member
// order in the file.
Json objectOf(const NamedUnit& unit) {
  Json additional = Json::object();
  for (const auto& [key, item] : unit.units.additional)
    additional[utf8(key)] =
        Json{{"name", utf8(item.name)}, {"full_name", utf8(item.fullName)}, {"to_base", utf8(item.toBase)}};
  Json units = Json::object();
  units["base"] = Json{{"name", utf8(unit.units.base.name)}, {"full_name", utf8(unit.units.base.fullName)}};
  units["precision"] = unit.units.precision;
  units["additional"] = std::move(additional);
  Json object = Json::object();
  object["name"] = utf8(unit.name);
  object["units"] = std::move(units);
  return object;
}

QByteArray bytesOf(const Json& json) {
  // A name with a lone surrogate cannot be UTF-8: it is written as U+FFFD instead of failing the save.
  const std::string text = json.dump(2, ' ', false, Json::error_handler_t::replace);
  return QByteArray(text.data(), qsizetype(text.size()));
}

}  // namespace

QByteArray encodeOne(const NamedUnit& unit) {
  return bytesOf(objectOf(unit));
}

QByteArray encodeMany(const QList<NamedUnit>& units) {
  // Made an array explicitly, so that an empty list gives "[]" and not "null".
  Json array = Json::array();
  for (const NamedUnit& unit : units) array.push_back(objectOf(unit));
  return bytesOf(array);
}

QString fileNameFor(const QString& unitName) {
  QString plain = unitName.trimmed();
  plain.replace(QStringLiteral(".."), QStringLiteral("_"));
  for (QChar& c : plain)
    if (c == u'/' || c == u'\\' || c.category() == QChar::Other_Control) c = u'_';
  // Runs after the replacements above: "../m" becomes "_/m", then "__m", and ".m" becomes "_m"
  // here.
  if (plain.startsWith(u'.')) plain[0] = u'_';
  if (plain.isEmpty()) plain = QStringLiteral("unit");
  return plain + QStringLiteral(".json");
}

bool isImportable(const QByteArray& bytes) {
  QStringDecoder decoder(QStringDecoder::Utf8);
  // Qt decodes lazily: storing the result in a QString runs the decoder, so the error flag means
  // something only afterwards.
  const QString text = decoder.decode(bytes);
  if (decoder.hasError()) return false;
  return Json::accept(bytes.constBegin(), bytes.constEnd());
}

}  // namespace unit_json
