/*
 * Reads and writes the preferences in one INI file through a single QSettings object, and passes
 * the last password to SecureStore instead. init() must run first: it opens the file, repairs it
 * if it is damaged and takes a snapshot of the signed-in flag. Setters of preferences write to the
 * file at once and answer whether that worked; getters check the stored type and fall back to a
 * default or to nothing. Lists and column widths are stored as JSON text under one key each.
 */
#include "helpers/services/storage/local_storage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSettings>

#include <algorithm>
#include <memory>

#include "core/app_paths.h"
#include "core/dev_log.h"
#include "core/secure_store.h"

namespace {
const QString kUser = QStringLiteral("user");
const QString kThemeCustomizer = QStringLiteral("theme_customizer");
const QString kLangCode = QStringLiteral("lang_code");
const QString kLastAuthEmail = QStringLiteral("last_auth_email");
const QString kRememberMe = QStringLiteral("remember_me");
const QString kDesktopPushInstallId = QStringLiteral("desktop_push_install_id");
// The table id is appended, so a table "orders" uses "table_column_widths_orders".
const QString kColumnWidthsPrefix = QStringLiteral("table_column_widths_");
// The name of an item in SecureStore, not a key of the preference file.
const QString kLastAuthPasswordItem = QStringLiteral("last_auth_password");

struct Store {
  // Null until init() has opened the file; isReady() and requireHandle() test just this pointer.
  std::unique_ptr<QSettings> settings;
  bool seededLoggedInUser = false;
};

Store& store() {
  static Store s;
  return s;
}

// Accessors that come through here throw when used before init(). Those that test isReady() first
// return a default, nothing or false instead.
QSettings& requireHandle() {
  if (!store().settings) throw LocalStorageNotInitialized();
  return *store().settings;
}

// Writes the pending change to the file now, so that a failure shows as a false result.
bool commit(QSettings& settings) {
  settings.sync();
  if (settings.status() != QSettings::NoError) {
    qCWarning(lcApp) << "Could not write the preference store" << settings.fileName() << "status"
                     << settings.status();
    return false;
  }
  return true;
}

bool writeValue(QSettings& settings, const QString& key, const QVariant& value) {
  settings.setValue(key, value);
  return commit(settings);
}

// Values are read by their expected type only: anything else (a hand-edited or damaged file) counts as
// absent, so callers fall back to their defaults.
std::optional<QString> readString(const QSettings& settings, const QString& key) {
  const QVariant value = settings.value(key);
  // A missing key gives an invalid QVariant, which fails this test too. So does a value with an
  // unquoted comma in the file, which QSettings reads as a string list.
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  return value.toString();
}

std::optional<bool> readBool(const QSettings& settings, const QString& key) {
  const QVariant value = settings.value(key);
  // A value set during this run can still be a real bool in memory; read back from the file it
  // arrives as a string.
  if (value.typeId() == QMetaType::Bool) return value.toBool();
  if (value.typeId() != QMetaType::QString) return std::nullopt;
  // The INI format keeps booleans as the words true and false.
  const QString text = value.toString();
  if (text == QLatin1String("true")) return true;
  if (text == QLatin1String("false")) return false;
  return std::nullopt;
}

std::optional<QStringList> readList(const QSettings& settings, const QString& key) {
  const std::optional<QString> text = readString(settings, key);
  if (!text) return std::nullopt;
  const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
  if (!document.isArray()) return std::nullopt;
  QStringList list;
  for (const QJsonValue& item : document.array()) {
    // One item of another type rejects the whole list: ["a",1] gives nothing, not ["a"]. An empty
    // array is valid and gives an empty list.
    if (!item.isString()) return std::nullopt;
    list.append(item.toString());
  }
  return list;
}

// QSettings keeps the first error it met for good, so a store opened on a damaged file would report
// every later write as failed although it succeeds. The file is written anew from what could be read
// (the first write would drop the unreadable rest all the same) and opened again with a clean status.
std::unique_ptr<QSettings> rewrittenStore(std::unique_ptr<QSettings> damaged) {
  // Only a format error is treated by rewriting. With another error, such as denied access, the
  // same store goes back to the caller.
  if (damaged->status() != QSettings::FormatError) return damaged;
  const QString path = damaged->fileName();
  QList<QPair<QString, QVariant>> readable;
  // Collected before the file is removed, since the fresh store is filled from this list.
  for (const QString& key : damaged->allKeys()) readable.append({key, damaged->value(key)});
  // When the file cannot be removed, the damaged store stays in use: its readable values can still
  // be fetched, but commit() goes on answering false.
  if (!QFile::remove(path)) return damaged;
  auto fresh = std::make_unique<QSettings>(path, QSettings::IniFormat);
  for (const auto& [key, value] : readable) fresh->setValue(key, value);
  fresh->sync();
  return fresh;
}

// The counterpart of readList(). A list is stored as a single JSON string, so commas or quotes
// inside an item do not split it.
QString encodeList(const QStringList& values) {
  return QString::fromUtf8(QJsonDocument(QJsonArray::fromStringList(values)).toJson(QJsonDocument::Compact));
}
}  // namespace

QCoro::Task<> LocalStorage::init() {
  // A repeated call keeps the open store and only takes the snapshot again.
  if (!store().settings) {
    const QString path = AppPaths::preferencesFile();
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto settings = std::make_unique<QSettings>(path, QSettings::IniFormat);
    // A file that does not exist yet is no error for QSettings, so a first start skips this
    // branch.
    if (settings->status() != QSettings::NoError) {
      qCWarning(lcApp) << "The preference store" << path << "could not be read; using defaults, status"
                       << settings->status();
      settings = rewrittenStore(std::move(settings));
    }
    store().settings = std::move(settings);
  }
  co_await initData();
}

QCoro::Task<> LocalStorage::initData() {
  QSettings& settings = requireHandle();
  // A missing or unusable value counts as false.
  store().seededLoggedInUser = readBool(settings, kUser).value_or(false);
  co_return;
}

bool LocalStorage::isReady() {
  return store().settings != nullptr;
}

bool LocalStorage::seededLoggedInUser() {
  return store().seededLoggedInUser;
}

// Changes the file only; seededLoggedInUser() keeps the value of the last initData(). In a
// coroutine like this one, LocalStorageNotInitialized reaches the caller when the task is awaited,
// not at the call.
QCoro::Task<bool> LocalStorage::setLoggedInUser(bool flag) {
  co_return writeValue(requireHandle(), kUser, flag);
}

QCoro::Task<bool> LocalStorage::removeLoggedInUser() {
  QSettings& settings = requireHandle();
  // Takes the key out instead of writing false; the next initData() reads both as false.
  settings.remove(kUser);
  co_return commit(settings);
}

std::optional<QString> LocalStorage::getLanguage() {
  return readString(requireHandle(), kLangCode);
}

QCoro::Task<bool> LocalStorage::setLanguage(QString code) {
  co_return writeValue(requireHandle(), kLangCode, code);
}

std::optional<QString> LocalStorage::getCustomizer() {
  return readString(requireHandle(), kThemeCustomizer);
}

QCoro::Task<bool> LocalStorage::setCustomizer(QString json) {
  co_return writeValue(requireHandle(), kThemeCustomizer, json);
}

QString LocalStorage::getLastAuthEmail() {
  return readString(requireHandle(), kLastAuthEmail).value_or(QString());
}

QCoro::Task<bool> LocalStorage::setLastAuthEmail(QString address) {
  co_return writeValue(requireHandle(), kLastAuthEmail, address);
}

QCoro::Task<QString> LocalStorage::getLastAuthPassword() {
  // The returned handle is not needed, as the password lives elsewhere; the call makes use before
  // init() fail as it does for the other accessors.
  requireHandle();
  const auto secure = SecureStore::shared();
  co_return (co_await secure->read(kLastAuthPasswordItem)).value_or(QString());
}

QCoro::Task<> LocalStorage::setLastAuthPassword(QString password) {
  requireHandle();
  const auto secure = SecureStore::shared();
  co_await secure->write(kLastAuthPasswordItem, password);
}

QCoro::Task<> LocalStorage::removeLastAuthPassword() {
  requireHandle();
  const auto secure = SecureStore::shared();
  co_await secure->remove(kLastAuthPasswordItem);
}

bool LocalStorage::getRememberMe() {
  return readBool(requireHandle(), kRememberMe).value_or(false);
}

QCoro::Task<bool> LocalStorage::setRememberMe(bool flag) {
  co_return writeValue(requireHandle(), kRememberMe, flag);
}

std::optional<QString> LocalStorage::getLastAppRoute(const QString& userId) {
  // An empty id would address the bare prefix "last_app_route_", which belongs to no user.
  if (!isReady() || userId.isEmpty()) return std::nullopt;
  const std::optional<QString> stored = readString(*store().settings, _lastAppRouteKey(userId));
  if (!stored) return std::nullopt;
  // Trimmed on reading because setLastAppRoute() stores the route as given; one made of blanks
  // counts as absent.
  const QString route = stored->trimmed();
  if (route.isEmpty()) return std::nullopt;
  return route;
}

QCoro::Task<bool> LocalStorage::setLastAppRoute(QString route, QString userId) {
  // False stands for a refused argument or a closed store here, and for a failed write below;
  // callers cannot tell them apart.
  if (!isReady() || route.isEmpty() || userId.isEmpty()) co_return false;
  co_return writeValue(*store().settings, _lastAppRouteKey(userId), route);
}

std::optional<QString> LocalStorage::getDesktopPushInstallId() {
  if (!isReady()) return std::nullopt;
  const std::optional<QString> stored = readString(*store().settings, kDesktopPushInstallId);
  if (!stored) return std::nullopt;
  const QString id = stored->trimmed();
  if (id.isEmpty()) return std::nullopt;
  return id;
}

QCoro::Task<bool> LocalStorage::setDesktopPushInstallId(QString id) {
  // Trimmed before the test, so a blank id is refused and " a1 " is stored as "a1".
  const QString trimmed = id.trimmed();
  if (trimmed.isEmpty()) co_return false;
  co_return writeValue(requireHandle(), kDesktopPushInstallId, trimmed);
}

QSet<QString> LocalStorage::getListFilterSet(const QString& name, const QSet<QString>& allowed,
                                             const QSet<QString>& defaults) {
  if (!isReady()) return defaults;
  return decodeStoredStringSet(readList(*store().settings, _listFilterKey(name)), allowed, defaults);
}

QCoro::Task<bool> LocalStorage::setListFilterSet(QString name, QSet<QString> values) {
  if (!isReady()) co_return false;
  QStringList sorted(values.begin(), values.end());
  // A QSet has no fixed order; sorting makes equal sets produce the same stored text.
  std::sort(sorted.begin(), sorted.end());
  co_return writeValue(*store().settings, _listFilterKey(name), encodeList(sorted));
}

bool LocalStorage::getListFilterBool(const QString& name) {
  if (!isReady()) return false;
  return readBool(*store().settings, _listFilterKey(name)).value_or(false);
}

QCoro::Task<bool> LocalStorage::setListFilterBool(QString name, bool value) {
  if (!isReady()) co_return false;
  co_return writeValue(*store().settings, _listFilterKey(name), value);
}

// An empty map stands for no saved widths and for unusable ones alike. For example,
// {"name":120,"size":"x"} gives an empty map, not the width of "name" alone.
QMap<QString, double> LocalStorage::getColumnWidths(const QString& tableId) {
  const std::optional<QString> text = readString(requireHandle(), kColumnWidthsPrefix + tableId);
  if (!text || text->isEmpty()) return {};
  const QJsonDocument document = QJsonDocument::fromJson(text->toUtf8());
  if (!document.isObject()) return {};
  QMap<QString, double> widths;
  const QJsonObject object = document.object();
  for (auto it = object.begin(); it != object.end(); ++it) {
    if (!it.value().isDouble()) return {};  // no partial result
    widths.insert(it.key(), it.value().toDouble());
  }
  return widths;
}

// Replaces the table's whole map, so columns left out are forgotten. Widths must be finite: JSON
// has no NaN or infinity, Qt writes null for them, and the reader then rejects all widths of the
// table.
QCoro::Task<bool> LocalStorage::setColumnWidths(QString tableId, QMap<QString, double> widths) {
  QSettings& settings = requireHandle();
  QJsonObject object;
  for (auto it = widths.cbegin(); it != widths.cend(); ++it) object.insert(it.key(), it.value());
  const QString text = QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact));
  co_return writeValue(settings, kColumnWidthsPrefix + tableId, text);
}

// The key is used as given, without a prefix. It shares one namespace with the keys above and must
// not equal one of them.
std::optional<QStringList> LocalStorage::getStringList(const QString& key) {
  if (!isReady()) return std::nullopt;
  return readList(*store().settings, key);
}

bool LocalStorage::setStringList(const QString& key, const QStringList& values) {
  if (!isReady()) return false;
  return writeValue(*store().settings, key, encodeList(values));
}

// The store keeps ownership. The pointer is null before init() and must not be used after
// resetForTesting().
QSettings* LocalStorage::handle() {
  return store().settings.get();
}

void LocalStorage::resetForTesting() {
  // Replacing the store destroys the QSettings object, which writes pending changes first. The
  // file itself stays, and the next init() opens it again.
  store() = Store{};
}

QString LocalStorage::_lastAppRouteKey(const QString& userId) {
  return QStringLiteral("last_app_route_") + userId;
}

// Sets and flags share this key, so a name must serve one kind only; read as the other kind, its
// value counts as absent.
QString LocalStorage::_listFilterKey(const QString& name) {
  return QStringLiteral("list_filter_") + name;
}

// The defaults apply only when nothing usable was stored. With {a, b} allowed, a stored [a, x]
// gives {a}, while [x] and [] both give the empty set, so a filter saved as empty stays empty.
QSet<QString> decodeStoredStringSet(const std::optional<QStringList>& stored, const QSet<QString>& allowed,
                                    const QSet<QString>& defaults) {
  if (!stored) return defaults;
  QSet<QString> result;
  for (const QString& value : *stored) {
    if (allowed.contains(value)) result.insert(value);
  }
  return result;
}
