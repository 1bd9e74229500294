#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

class Language;

// Placeholder values of a translated text, in order: every "{name}" is replaced by its value.
using TranslationParams = QList<QPair<QString, QString>>;

// Every visible text is a key looked up in the translation files of the current language.
class Translator {
 public:
  // Loads the translation files of the language; false when none could be loaded or one is malformed
  // (the previous language then stays in use).
  static QCoro::Task<bool> changeLanguage(const Language& language);
  // The text of a key in the current language, with placeholders filled in.
  static QString translate(const QString& key, const TranslationParams& params = {});
  // The readable form of a key without a translation ("back_to_home" → "Back To Home").
  static QString autoTranslate(const QString& key);
  // The text of a key in a given language (language-specific CSV headers).
  static QString translateVariant(const QString& key, const QString& languageCode);
};

// The visible text of a translation key: tr_("back_to_home").
inline QString tr_(const QString& key, const TranslationParams& params = {}) {
  return Translator::translate(key, params);
}
