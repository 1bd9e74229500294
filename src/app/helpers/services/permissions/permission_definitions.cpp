/*
 * Loads a JSON asset of permission texts into a table by bit and language, and answers lookups
 * from it. ensureLoaded reads, parses and fills the table, then checks the parsed JSON if asked to
 * be strict, and sets _loaded last. bitText works on the table alone and never triggers a load, so
 * callers have to await ensureLoaded beforehand.
 */
#include "helpers/services/permissions/permission_definitions.h"

#include <nlohmann/json.hpp>

#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/theme/theme_customizer.h"

namespace {
using Json = nlohmann::ordered_json;

// A missing member and one that is not a string both give an empty text, so the non-strict load
// never fails on them.
QString textMember(const Json& object, const char* name) {
  const auto it = object.find(name);
  if (it == object.end() || !it->is_string()) return QString();
  return QString::fromStdString(it->get<std::string>());
}
// Text of spaces only counts as blank here, although textMember would keep it.
bool isNonBlankText(const Json& object, const char* name) {
  const auto it = object.find(name);
  return it != object.end() && it->is_string() &&
         !QString::fromStdString(it->get<std::string>()).trimmed().isEmpty();
}

// Every key a bit number, each with non-empty English and Russian texts; the first violation, key by
// key in file order, is the one reported.
void validateStrictStructure(const Json& map) {
  // A missing or unparsable file arrives here as an empty object too, so a strict load reports it
  // with this message.
  if (map.empty()) throw PermissionFormatError("acl_perm.json is empty");
  for (const auto& [key, value] : map.items()) {
    bool numeric = false;
    // The whole key must parse: "12" passes, "12a" does not.
    QString::fromStdString(key).toLongLong(&numeric);
    if (!numeric) throw PermissionFormatError("ACL key must be numeric bit value: " + key);
    if (!value.is_object()) throw PermissionFormatError("ACL bit " + key + " must be an object");
    for (const char* language : {"en", "ru"}) {
      const auto entry = value.find(language);
      if (entry == value.end() || !entry->is_object()) {
        throw PermissionFormatError("ACL bit " + key + " must contain \"" + language + "\" object");
      }
      for (const char* member : {"name", "description"}) {
        if (!isNonBlankText(*entry, member)) {
          throw PermissionFormatError("ACL bit " + key + " locale \"" + language +
                                      "\" must contain non-empty \"" + member + "\"");
        }
      }
    }
  }
}
}  // namespace

QCoro::Task<> PermissionDefinitions::ensureLoaded(bool strict) {
  if (_loaded) co_return;
  // 1. The file as a JSON object; anything else counts as no texts.
  const std::optional<QString> text = co_await AssetTextCache::loadString(_assetPath);
  // Another caller may have finished loading during the await; its texts are kept rather than
  // rebuilt.
  if (_loaded) co_return;
  Json map = Json::object();
  if (text) {
    // With exceptions off, malformed input yields a discarded value, which is not an object, so
    // map stays empty.
    Json decoded = Json::parse(text->toStdString(), nullptr, /*allow_exceptions=*/false);
    if (decoded.is_object()) map = std::move(decoded);
  }
  // 2. The texts by bit and language.
  _texts.clear();
  for (const auto& [key, value] : map.items()) {
    if (!value.is_object()) continue;
    QHash<QString, PermissionText>& languages = _texts[QString::fromStdString(key)];
    for (const auto& [language, entry] : value.items()) {
      if (!entry.is_object()) continue;
      languages.insert(QString::fromStdString(language),
                       PermissionText{textMember(entry, "name"), textMember(entry, "description")});
    }
  }
  // 3. The system permissions must be complete.
  if (strict) validateStrictStructure(map);
  // Not reached when the check throws: the flag stays false and the next call clears and refills
  // the table.
  _loaded = true;
}

std::optional<PermissionText> PermissionDefinitions::bitText(qint64 bit, const QString& language) const {
  // Keys are compared as text, so bit 3 matches the key "3".
  const auto entry = _texts.constFind(QString::number(bit));
  if (entry == _texts.constEnd()) return std::nullopt;
  for (const QString& code : {language, QStringLiteral("en")}) {
    const auto text = entry->constFind(code);
    if (text == entry->constEnd()) continue;
    // One non-empty member is enough to settle on a language: an entry with only a name is
    // returned with an empty description, not completed from English.
    if (!text->name.isEmpty() || !text->description.isEmpty()) return *text;
  }
  return std::nullopt;
}

void PermissionDefinitions::resetForTesting() {
  _texts.clear();
  _loaded = false;
}

QString currentPermissionLanguage() {
  // Lower case because the lookup compares codes exactly with the file's language keys.
  return ThemeCustomizer::instance().currentLanguage.code().toLower();
}
