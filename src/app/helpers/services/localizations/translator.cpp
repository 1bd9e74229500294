#include "helpers/services/localizations/translator.h"

#include <QCoreApplication>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QSet>
#include <QStringList>
#include <QTimer>

#include <optional>
#include <utility>
#include <vector>

#include "core/dev_log.h"
#include "helpers/services/localizations/asset_json.h"
#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/qt_translations.h"
#include "helpers/services/storage/local_storage.h"

namespace {
using TranslationMap = QHash<QString, QString>;
// The texts of one key by language code. A key has texts for a few languages: a short list holds them in
// a fraction of what a hash table per key takes (about 2 MiB over the ~900 keys).
using Variants = std::vector<std::pair<QString, QString>>;
using VariantMap = QHash<QString, Variants>;

// Read in this order; a key defined again in a later file takes the later text.
const QStringList& groupFiles() {
  static const QStringList files{
      QStringLiteral("assets/lang/01_csv_tr.json"),        QStringLiteral("assets/lang/1_button_tr.json"),
      QStringLiteral("assets/lang/1_general_tr.json"),     QStringLiteral("assets/lang/1_auth_tr.json"),
      QStringLiteral("assets/lang/1_admin_tr.json"),       QStringLiteral("assets/lang/1_units_tr.json"),
      QStringLiteral("assets/lang/1_products_tr.json"),    QStringLiteral("assets/lang/1_profile_tr.json"),
      QStringLiteral("assets/lang/1_report_tr.json"),      QStringLiteral("assets/lang/tools_tr.json"),
      QStringLiteral("assets/lang/1_ws_features_tr.json"), QStringLiteral("assets/lang/1_support_tr.json"),
      QStringLiteral("assets/lang/1_inbox_tr.json"),       QStringLiteral("assets/lang/1_broadcasts_tr.json"),
  };
  return files;
}

const QString kMissingKeysRecord = QStringLiteral("test_tr");
// The record keeps the first keys met up to this many: more than the program has keys. Past it, a run
// meets names of outside data shaped like keys, which the record has no use for.
constexpr qsizetype kMaxRecordedKeys = 2000;

struct Maps {
  std::optional<TranslationMap> translations;
  std::optional<VariantMap> variants;
  // Keys whose entry has no text in the loaded language: the text stands in from English or is the key.
  QSet<QString> borrowed;
};

Maps& maps() {
  static Maps m;
  return m;
}

// The record of keys without a translation as the preference store holds it, read once from the store
// it belongs to, with the keys met since it was last written.
struct MissingKeysRecord {
  const QSettings* store = nullptr;
  QStringList keys;  // in the order met
  QSet<QString> known;
  bool writePending = false;
};

MissingKeysRecord& missingKeys() {
  static MissingKeysRecord record;
  return record;
}

void writeMissingKeys() {
  MissingKeysRecord& record = missingKeys();
  if (!record.writePending) return;
  record.writePending = false;
  // Only to the store the record was read from.
  if (LocalStorage::handle() == record.store) LocalStorage::setStringList(kMissingKeysRecord, record.keys);
}

QSet<QString>& fallenBack() {
  static QSet<QString> keys;
  return keys;
}

// One text per key in the language: an object entry gives its member for the language, else "en"; an
// array entry gives the element at the language's index; anything else gives the key itself. A key
// that did not get the language's own text goes into `borrowed`.
void flattenInto(TranslationMap& out, QSet<QString>& borrowed, const QJsonObject& file,
                 const Language& language) {
  for (auto it = file.begin(); it != file.end(); ++it) {
    const QString& key = it.key();
    const QJsonValue entry = it.value();
    std::optional<QString> text;
    bool ownText = false;
    if (entry.isObject()) {
      const QJsonObject byCode = entry.toObject();
      text = assetJsonText(byCode.value(language.code()));
      ownText = text.has_value();
      if (!text) text = assetJsonText(byCode.value(QStringLiteral("en")));
    } else if (entry.isArray()) {
      const QJsonArray byIndex = entry.toArray();
      if (language.index() >= 0 && language.index() < byIndex.size())
        text = assetJsonText(byIndex.at(language.index()));
      ownText = text.has_value();
    }
    out.insert(key, text.value_or(key));
    if (ownText) {
      borrowed.remove(key);
    } else {
      borrowed.insert(key);
    }
  }
}

QString variantText(const Variants& texts, const QString& languageCode) {
  for (const auto& [code, text] : texts) {
    if (code == languageCode) return text;
  }
  return {};
}

void collectVariantsInto(VariantMap& out, const QJsonObject& file) {
  for (auto it = file.begin(); it != file.end(); ++it) {
    if (!it.value().isObject()) continue;
    const QJsonObject byCode = it.value().toObject();
    Variants texts;
    for (auto member = byCode.begin(); member != byCode.end(); ++member) {
      if (const auto text = assetJsonText(member.value())) texts.emplace_back(member.key(), *text);
    }
    out.insert(it.key(), std::move(texts));
  }
}
}  // namespace

QCoro::Task<bool> Translator::changeLanguage(const Language& languageRef) {
  const Language language = languageRef;  // the caller's object may be gone after the first suspension

  // 1. The loadable group files, each read into the asset cache once.
  QList<QPair<QString, QString>> loaded;  // path, text
  for (const QString& path : groupFiles()) {
    if (std::optional<QString> text = co_await AssetTextCache::loadString(path)) loaded.append({path, *text});
  }
  if (loaded.isEmpty()) {
    qCWarning(lcApp).noquote() << "No translation files found by pattern *_tr.json in assets/lang/.";
    co_return false;
  }

  // 2. Build the new maps aside; lookups meanwhile keep seeing the previous language whole.
  TranslationMap translations;
  VariantMap variants;
  QSet<QString> borrowed;
  try {
    for (const auto& [path, text] : loaded) {
      const QJsonObject file = parseAssetJsonObject(path, text);
      flattenInto(translations, borrowed, file, language);
      collectVariantsInto(variants, file);
    }
  } catch (const std::exception& error) {
    qCWarning(lcApp).noquote() << "Could not load translations:" << error.what();
    co_return false;
  }

  // 3. Swap both in one step.
  maps().translations = std::move(translations);
  maps().variants = std::move(variants);
  maps().borrowed = std::move(borrowed);
  co_return true;
}

QString Translator::translate(const QString& key, const TranslationParams& params) {
  if (!isKey(key)) return key;
  const auto& translations = maps().translations;
  QString text;
  if (translations) {
    const auto it = translations->constFind(key);
    if (it == translations->constEnd()) {
      text = autoTranslate(key);
    } else {
      text = *it;
      if (!maps().borrowed.isEmpty() && maps().borrowed.contains(key)) fallenBack().insert(key);
    }
  } else {
    text = autoTranslate(key);
  }
  for (const auto& [name, value] : params) {
    text.replace(QLatin1Char('{') + name + QLatin1Char('}'), value);
  }
  return text;
}

QString Translator::autoTranslate(const QString& key) {
  if (!isKey(key)) return key;
  at(key);
  fallenBack().insert(key);
  const QStringList parts = key.split(QLatin1Char('_'));
  QStringList words;
  words.reserve(parts.size());
  for (const QString& part : parts) {
    if (part.isEmpty()) return key;
    words.append(part.left(1).toUpper() + part.mid(1));
  }
  return words.join(QLatin1Char(' '));
}

QString Translator::translateVariant(const QString& key, const QString& languageCode) {
  if (const auto& variants = maps().variants) {
    if (const auto it = variants->constFind(key); it != variants->constEnd()) {
      const QString inLanguage = variantText(*it, languageCode);
      if (!inLanguage.isEmpty()) return inLanguage;
      const QString english = variantText(*it, QStringLiteral("en"));
      if (!english.isEmpty()) return english;
    }
  }
  return translate(key);
}

// The list is read from the preference store once; a new key is added to it in memory, and the keys met in
// one turn of the event loop are written together at its end (and when the program quits): a screen of a
// thousand names costs one write, not a thousand reads, searches and writes of the whole list.
void Translator::at(const QString& key) {
  MissingKeysRecord& record = missingKeys();
  const QSettings* store = LocalStorage::handle();
  if (store == nullptr) return;
  if (record.store != store) {
    writeMissingKeys();
    record = MissingKeysRecord();
    record.store = store;
    record.keys = LocalStorage::getStringList(kMissingKeysRecord).value_or(QStringList());
    record.known = QSet<QString>(record.keys.cbegin(), record.keys.cend());
  }
  if (record.keys.size() >= kMaxRecordedKeys || record.known.contains(key)) return;
  record.keys.append(key);
  record.known.insert(key);
  if (record.writePending) return;
  record.writePending = true;
  QCoreApplication* app = QCoreApplication::instance();
  if (app == nullptr) {
    writeMissingKeys();
    return;
  }
  static const bool flushedOnQuit = [app] {
    QObject::connect(app, &QCoreApplication::aboutToQuit, app, &writeMissingKeys);
    return true;
  }();
  (void)flushedOnQuit;
  QTimer::singleShot(0, app, &writeMissingKeys);
}

bool Translator::hasText(const QString& key) {
  return maps().translations && maps().translations->contains(key);
}

bool Translator::isKey(const QString& text) {
  if (text.isEmpty()) return false;
  for (const QChar c : text) {
    const char16_t u = c.unicode();
    const bool allowed = (u >= u'a' && u <= u'z') || (u >= u'0' && u <= u'9') || u == u'_' || u == u'.';
    if (!allowed) return false;
  }
  return true;
}

QStringList Translator::fallenBackKeys() {
  QStringList keys(fallenBack().cbegin(), fallenBack().cend());
  keys.sort();
  return keys;
}

void Translator::clearFallenBackKeys() {
  fallenBack().clear();
}

void Translator::resetForTesting() {
  writeMissingKeys();
  missingKeys() = MissingKeysRecord{};
  maps() = Maps{};
  fallenBack().clear();
  QtTranslations::apply(Language::english());
}
