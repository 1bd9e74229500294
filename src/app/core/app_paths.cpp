#include "core/app_paths.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>
#include <QStandardPaths>

#include <dlfcn.h>
#include <link.h>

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

// The directory of the file that holds this code: the shared library beside the tests, or the program,
// which links the code in itself. For the program the loader keeps no name of its own (and reports the
// name it was started by, which may be a bare name found through PATH): the kernel knows its file.
QString codeDirectory() {
  Dl_info info{};
  link_map* object = nullptr;
  if (dladdr1(reinterpret_cast<void*>(&codeDirectory), &info, reinterpret_cast<void**>(&object),
              RTLD_DL_LINKMAP) != 0 &&
      object != nullptr) {
    const QString file = object->l_name[0] == '\0'
                             ? QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath()
                             : QString::fromLocal8Bit(object->l_name);
    if (!file.isEmpty()) return QFileInfo(file).absolutePath();
  }
  return QDir::currentPath();
}
}  // namespace

QString AppPaths::assetBase() {
  if (!overrides().assetBase.isEmpty()) return overrides().assetBase;
  static const QString base = codeDirectory();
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
