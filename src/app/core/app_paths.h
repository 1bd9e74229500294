#pragma once

#include <QString>
#include <QStringList>

// Where the client finds its shipped data and keeps its own files. Each location can be
// replaced by tests (an empty override restores the default).
class AppPaths {
 public:
  // The directory that holds "assets/": the directory of the application library itself.
  static QString assetBase();
  // The absolute path of an asset given as "assets/…".
  static QString assetPath(const QString& assetRelativePath);

  // The application support directory (created on demand); empty when the platform gives none.
  static QString supportDirectory();

  // The preference store file.
  static QString preferencesFile();

  // The platform's preferred UI locales, most preferred first (BCP 47 names such as "de-DE").
  static QStringList preferredLocales();

  static void setAssetBaseForTesting(const QString& dir);
  static void setSupportDirectoryForTesting(const QString& dir);
  static void setPreferencesFileForTesting(const QString& file);
  static void setPreferredLocalesForTesting(const QStringList& locales);
  static void resetForTesting();
};
