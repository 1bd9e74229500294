#include "helpers/services/messages/app_message_catalog.h"

#include "core/app_paths.h"
#include "core/dev_log.h"
#include "helpers/services/localizations/language.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <stdexcept>

namespace {

const QString kErrorDirectory = QStringLiteral("assets/errors/");
const QString kErrorSuffix = QStringLiteral("_err.json");
const QString kEventDirectory = QStringLiteral("assets/event/");
const QString kEventSuffix = QStringLiteral("_event.json");

// Used when the asset directory cannot be listed.
const QStringList kFallbackErrorFiles = {
    QStringLiteral("assets/errors/common_err.json"),    QStringLiteral("assets/errors/auth_err.json"),
    QStringLiteral("assets/errors/user_err.json"),      QStringLiteral("assets/errors/root_err.json"),
    QStringLiteral("assets/errors/documents_err.json"), QStringLiteral("assets/errors/issues_err.json"),
};
const QStringList kFallbackEventFiles = {
    QStringLiteral("assets/event/auth_event.json"),
    QStringLiteral("assets/event/issues_event.json"),
};

AppMessageCatalog::AssetManifest& manifestOverride() {
  static AppMessageCatalog::AssetManifest manifest;
  return manifest;
}

// The shipped asset files under `directory`, as asset paths. The asset directory itself must be there:
// without it the program was installed without its data, which is worth a log line.
QStringList listAssetDirectory(const QString& directory) {
  const QDir base(AppPaths::assetBase());
  const QFileInfo root(base.filePath(QStringLiteral("assets")));
  if (!root.isDir()) throw std::runtime_error(("no asset directory at " + root.filePath()).toStdString());
  if (!root.isReadable()) throw std::runtime_error(("cannot read " + root.filePath()).toStdString());

  QStringList paths;
  QDirIterator it(base.filePath(directory), QDir::Files, QDirIterator::Subdirectories);
  while (it.hasNext()) paths.append(base.relativeFilePath(it.next()));
  return paths;
}

std::optional<QByteArray> readAsset(const QString& assetPath) {
  QFile file(AppPaths::assetPath(assetPath));
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  return file.readAll();
}

// Asset texts already read during one load, so that a fallback file probed while listing is not read
// a second time.
using TextCache = QHash<QString, QByteArray>;

QStringList filesByPattern(const QString& directory, const QStringList& fallbacks, const QString& suffix,
                           TextCache& cache) {
  QStringList files;
  try {
    const AppMessageCatalog::AssetManifest& manifest = manifestOverride();
    const QStringList listed = manifest ? manifest(directory) : listAssetDirectory(directory);
    for (const QString& path : listed) {
      if (path.startsWith(directory) && path.endsWith(suffix)) files.append(path);
    }
  } catch (const std::exception& e) {
    qCWarning(lcAppMsg).noquote() << QStringLiteral("Failed to read asset manifest for ") + directory +
                                         suffix + QStringLiteral(": ") + QString::fromUtf8(e.what());
    files.clear();
  }
  if (files.isEmpty()) {
    for (const QString& path : fallbacks) {
      if (auto text = readAsset(path)) {
        cache.insert(path, *text);
        files.append(path);
      }
    }
  }
  files.sort();
  files.removeDuplicates();
  return files;
}

QJsonObject loadCatalogFile(const QString& path, TextCache& cache) {
  QByteArray text;
  if (auto it = cache.constFind(path); it != cache.constEnd()) {
    text = *it;
  } else if (auto read = readAsset(path)) {
    text = *read;
  } else {
    throw std::runtime_error(("Unable to load asset: " + path).toStdString());
  }
  QJsonParseError parseError;
  const QJsonDocument document = QJsonDocument::fromJson(text, &parseError);
  if (parseError.error != QJsonParseError::NoError) {
    throw std::runtime_error(QStringLiteral("%1: %2 at offset %3")
                                 .arg(path, parseError.errorString())
                                 .arg(parseError.offset)
                                 .toStdString());
  }
  if (!document.isObject()) throw std::runtime_error((path + ": not a JSON object").toStdString());
  return document.object();
}

std::optional<QString> textOf(const QJsonValue& value) {
  switch (value.type()) {
    case QJsonValue::Undefined:
    case QJsonValue::Null:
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

// The entry's text in the language, else its English text, else the key itself.
QString localizedText(const QJsonObject& entry, const QString& languageCode, const QString& key) {
  if (auto text = textOf(entry.value(languageCode))) return *text;
  if (auto text = textOf(entry.value(QStringLiteral("en")))) return *text;
  return key;
}

// Every file in order; a key in several files keeps the entry of the last one. Members that are not
// objects are not entries.
template <typename Entry, typename MakeEntry>
QHash<QString, Entry> loadMap(const QStringList& files, TextCache& cache, MakeEntry makeEntry) {
  QHash<QString, Entry> map;
  for (const QString& path : files) {
    const QJsonObject object = loadCatalogFile(path, cache);
    for (auto it = object.begin(); it != object.end(); ++it) {
      if (it.value().isObject()) map.insert(it.key(), makeEntry(it.key(), it.value().toObject()));
    }
  }
  return map;
}

}  // namespace

AppMessageCatalog& AppMessageCatalog::instance() {
  static AppMessageCatalog catalog;
  return catalog;
}

QCoro::Task<> AppMessageCatalog::changeLanguage(const Language& language) {
  const QString code = language.code();
  TextCache cache;

  const QStringList errorFiles = filesByPattern(kErrorDirectory, kFallbackErrorFiles, kErrorSuffix, cache);
  _errors = loadMap<AppErrorMessage>(errorFiles, cache, [&](const QString& key, const QJsonObject& entry) {
    return AppErrorMessage{key, localizedText(entry, code, key)};
  });

  const QStringList eventFiles = filesByPattern(kEventDirectory, kFallbackEventFiles, kEventSuffix, cache);
  _events = loadMap<AppEventMessage>(eventFiles, cache, [&](const QString& key, const QJsonObject& entry) {
    const QJsonValue stat = entry.value(QStringLiteral("stat"));
    return AppEventMessage{
        key,
        localizedText(entry, code, key),
        entry.value(QStringLiteral("view")) == QJsonValue(true),
        appMessageStatusFromString(textOf(stat)),
    };
  });
  co_return;
}

std::optional<QString> AppMessageCatalog::textByErrorKey(const QString& key) const {
  const auto it = _errors.constFind(key);
  if (it == _errors.constEnd()) return std::nullopt;
  return it->text;
}

std::optional<AppEventMessage> AppMessageCatalog::eventByKey(const QString& key) const {
  const auto it = _events.constFind(key);
  if (it == _events.constEnd()) return std::nullopt;
  return *it;
}

void AppMessageCatalog::setAssetManifestForTesting(AssetManifest manifest) {
  manifestOverride() = std::move(manifest);
}

void AppMessageCatalog::resetForTesting() {
  _errors.clear();
  _events.clear();
}
