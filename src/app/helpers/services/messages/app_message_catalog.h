#pragma once

#include <QHash>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

#include "helpers/services/messages/app_message_status.h"

class Language;

struct AppErrorMessage {
  QString key;
  QString text;  // in the current language
};

struct AppEventMessage {
  QString key;
  QString text;       // in the current language
  bool view = false;  // shown only when the entry's "view" is the JSON value true
  AppMessageStatus status = AppMessageStatus::info;
};

// Texts of the error and event message keys in the current UI language, read from the catalog files
// "assets/errors/*_err.json" and "assets/event/*_event.json".
class AppMessageCatalog {
 public:
  static AppMessageCatalog& instance();

  // Loads the error map, then the event map, of the language. Throws when a listed catalog file cannot
  // be read or is not a JSON object: a failing error file changes neither map, a failing event file
  // leaves the new error map beside the old event map.
  QCoro::Task<> changeLanguage(const Language& language);

  std::optional<QString> textByErrorKey(const QString& key) const;
  std::optional<AppEventMessage> eventByKey(const QString& key) const;

  // Lists the asset paths ("assets/…") under a directory ("assets/errors/"); throws when the asset
  // directory cannot be listed.
  using AssetManifest = std::function<QStringList(const QString& directory)>;

  // Test seams: replace the asset listing (empty restores the directory listing); empty both maps.
  static void setAssetManifestForTesting(AssetManifest manifest);
  void resetForTesting();

 private:
  QHash<QString, AppErrorMessage> _errors;
  QHash<QString, AppEventMessage> _events;
};
