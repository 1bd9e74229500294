#pragma once

#include <QHash>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

// A permission file that breaks the strict structure of the system permissions.
class PermissionFormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The display texts of one permission bit in one language.
struct PermissionText {
  QString name;
  QString description;
};

// The permission texts shipped as a JSON asset: an object whose keys are bit numbers ("0" to "63"),
// each an object of language codes ("en", "ru") to {"name", "description"}. Loaded once per process;
// a missing or unreadable file loads as no texts.
class PermissionDefinitions {
 public:
  explicit PermissionDefinitions(QString assetPath) : _assetPath(std::move(assetPath)) {}

  bool isLoaded() const { return _loaded; }
  bool isEmpty() const { return _texts.isEmpty(); }

  // Reads the file unless it has been loaded. With `strict`, every key must be a bit number whose value
  // holds non-empty "en" and "ru" texts; a violation is raised as PermissionFormatError and leaves the
  // texts unloaded, so that the next call reads and checks the file again.
  QCoro::Task<> ensureLoaded(bool strict = false);

  // The texts of a bit in the language (lower-case code), else in English; nothing when neither has a
  // non-empty name or description.
  std::optional<PermissionText> bitText(qint64 bit, const QString& language) const;

  void resetForTesting();

 private:
  QString _assetPath;
  // Bit key → language → texts; keys whose value is not an object are left out.
  QHash<QString, QHash<QString, PermissionText>> _texts;
  bool _loaded = false;
};

// The lower-case code of the current UI language, which selects permission texts.
QString currentPermissionLanguage();
