#pragma once

// Shared by the message tests: a private asset directory with catalog files of the test's own, and a
// recorder of the support-log entries the messages produce.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/messages/app_message_catalog.h"
#include "helpers/services/messages/ui_message_log.h"
#include "support/run_task.h"

namespace msgtest {

struct UiEntry {
  QString method;
  QString headline;
  QString detail;
  bool operator==(const UiEntry&) const = default;
};

inline void PrintTo(const UiEntry& e, std::ostream* os) {
  *os << "{" << e.method.toStdString() << " | " << e.headline.toStdString() << " | " << e.detail.toStdString()
      << "}";
}

class AssetDir {
 public:
  AssetDir() { AppPaths::setAssetBaseForTesting(_dir.path()); }
  ~AssetDir() {
    AppPaths::resetForTesting();
    AssetTextCache::clearForTesting();
  }

  // Writes an asset given by its asset path ("assets/errors/a_err.json"). Shipped assets never change
  // while the program runs, so the texts read so far are forgotten.
  void write(const QString& assetPath, const QByteArray& content) const {
    AssetTextCache::clearForTesting();
    const QString path = QDir(_dir.path()).filePath(assetPath);
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    file.write(content);
  }

  QString base() const { return _dir.path(); }

 private:
  QTemporaryDir _dir;
};

// Records support-log UI entries for the life of the object.
class UiLogRecorder {
 public:
  UiLogRecorder() {
    UiMessageLog::setSinkForTesting(
        [this](const QString& method, const QString& headline, const QString& detail) {
          entries.append({method, headline, detail});
        });
  }
  ~UiLogRecorder() { UiMessageLog::setSinkForTesting({}); }

  QList<UiEntry> entries;
};

inline const Language& russian() {
  return Language::languages().at(1);
}

inline void loadCatalog(const Language& language) {
  test::runTask(AppMessageCatalog::instance().changeLanguage(language));
}

}  // namespace msgtest
