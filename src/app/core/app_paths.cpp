#include "core/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <dlfcn.h>

#include <optional>

namespace {
struct Overrides {
  QString assetBase;
  std::optional<QString> supportDirectory;
  QString preferencesFile;
  std::optional<QStringList> preferredLocales;
};

Overrides& overrides() {
  static Overrides o;
  return o;
}

QString libraryDirectory() {
  Dl_info info{};
  if (dladdr(reinterpret_cast<void*>(&libraryDirectory), &info) != 0 && info.dli_fname != nullptr) {
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
  }
  return QDir::currentPath();
}
}  // namespace

QString AppPaths::assetBase() {
  if (!overrides().assetBase.isEmpty()) return overrides().assetBase;
  static const QString base = libraryDirectory();
  return base;
}

QString AppPaths::assetPath(const QString& assetRelativePath) {
  return QDir(assetBase()).filePath(assetRelativePath);
}

QString AppPaths::supportDirectory() {
  if (overrides().supportDirectory) return *overrides().supportDirectory;
  return QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
}

QString AppPaths::preferencesFile() {
  if (!overrides().preferencesFile.isEmpty()) return overrides().preferencesFile;
  const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppConfigLocation);
  return QDir(dir).filePath(QStringLiteral("preferences.ini"));
}

QStringList AppPaths::preferredLocales() {
  if (overrides().preferredLocales) return *overrides().preferredLocales;
  return QLocale::system().uiLanguages();
}

void AppPaths::setAssetBaseForTesting(const QString& dir) {
  overrides().assetBase = dir;
}
void AppPaths::setSupportDirectoryForTesting(const QString& dir) {
  overrides().supportDirectory = dir;
}
void AppPaths::setPreferencesFileForTesting(const QString& file) {
  overrides().preferencesFile = file;
}
void AppPaths::setPreferredLocalesForTesting(const QStringList& locales) {
  overrides().preferredLocales = locales;
}
void AppPaths::resetForTesting() {
  overrides() = Overrides{};
}
