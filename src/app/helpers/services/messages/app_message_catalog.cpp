#include "helpers/services/messages/app_message_catalog.h"

#include "core/app_paths.h"
#include "core/dev_log.h"
#include "helpers/services/localizations/asset_json.h"
#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/services/localizations/language.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QJsonObject>

#include <stdexcept>

namespace {

const QString kErrorDirectory = QStringLiteral("assets/errors/");
const QString kErrorSuffix = QStringLiteral("_err.json");
const QString kEventDirectory = QStringLiteral("assets/event/");
const QString kEventSuffix = QStringLiteral("_event.json");

// Used when the asset directory cannot be listed.
const QStringList kFallbackErrorFiles = {
    QStringLiteral("assets/errors/common_err.json"),     QStringLiteral("assets/errors/auth_err.json"),
    QStringLiteral("assets/errors/user_err.json"),       QStringLiteral("assets/errors/root_err.json"),
    QStringLiteral("assets/errors/documents_err.json"),  QStringLiteral("assets/errors/issues_err.json"),
    QStringLiteral("assets/errors/catalogues_err.json"),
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

// The listed catalog files under `directory`, in ascending name order. Without a usable listing, the
// files known to ship that can be read.
QCoro::Task<QStringList> filesByPattern(QString directory, QStringList fallbacks, QString suffix) {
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
      // Read through the asset cache, so that the load below finds the text there.
      if (co_await AssetTextCache::loadString(path)) files.append(path);
    }
  }
  files.sort();
  files.removeDuplicates();
  co_return files;
}

// The objects of the files, in order. Throws when a file cannot be read or is not a JSON object.
QCoro::Task<QList<QJsonObject>> loadCatalogFiles(QStringList files) {
  QList<QJsonObject> objects;
  for (const QString& path : files) {
    const std::optional<QString> text = co_await AssetTextCache::loadString(path);
    if (!text) throw std::runtime_error(("Unable to load asset: " + path).toStdString());
    objects.append(parseAssetJsonObject(path, *text));
  }
  co_return objects;
}

// The entry's text in the language, else its English text, else the key itself.
QString localizedText(const QJsonObject& entry, const QString& languageCode, const QString& key) {
  if (auto text = assetJsonText(entry.value(languageCode))) return *text;
  if (auto text = assetJsonText(entry.value(QStringLiteral("en")))) return *text;
  return key;
}

// Every file in order; a key in several files keeps the entry of the last one. Members that are not
// objects are not entries.
template <typename Entry, typename MakeEntry>
QHash<QString, Entry> entriesOf(const QList<QJsonObject>& files, MakeEntry makeEntry) {
  QHash<QString, Entry> map;
  for (const QJsonObject& object : files) {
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
  const QString code = language.code();  // the caller's object may be gone after the first suspension

  const QStringList errorFiles = co_await filesByPattern(kErrorDirectory, kFallbackErrorFiles, kErrorSuffix);
  const QList<QJsonObject> errorObjects = co_await loadCatalogFiles(errorFiles);
  _errors = entriesOf<AppErrorMessage>(errorObjects, [&](const QString& key, const QJsonObject& entry) {
    return AppErrorMessage{key, localizedText(entry, code, key)};
  });

  const QStringList eventFiles = co_await filesByPattern(kEventDirectory, kFallbackEventFiles, kEventSuffix);
  const QList<QJsonObject> eventObjects = co_await loadCatalogFiles(eventFiles);
  _events = entriesOf<AppEventMessage>(eventObjects, [&](const QString& key, const QJsonObject& entry) {
    const QJsonValue stat = entry.value(QStringLiteral("stat"));
    return AppEventMessage{
        key,
        localizedText(entry, code, key),
        entry.value(QStringLiteral("view")) == QJsonValue(true),
        appMessageStatusFromString(assetJsonText(stat)),
    };
  });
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
