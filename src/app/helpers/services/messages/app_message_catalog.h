#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

class Language;

// Texts of the error and event message keys in the current UI language.
class AppMessageCatalog {
 public:
  static AppMessageCatalog& instance();

  // Loads the error map, then the event map, of the language. Throws when a listed catalog file cannot
  // be read or is not a JSON object.
  QCoro::Task<> changeLanguage(const Language& language);

  std::optional<QString> textByErrorKey(const QString& key) const;
};
