#pragma once

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

class Language;

// Placeholder values of a translated text, in order: every "{name}" is replaced by its value.
using TranslationParams = QList<QPair<QString, QString>>;

// Every visible text is a key looked up in the translation files of the current language. Only
// key-shaped texts (lower-case ASCII letters, digits, "_" and ".") are looked up; any other text (a name,
// an e-mail address, a value) is shown exactly as it is.
class Translator {
 public:
  // Loads the translation files of the language; false when none could be loaded or one is malformed
  // (the previous language then stays in use).
  static QCoro::Task<bool> changeLanguage(const Language& language);
  // The text of a key in the current language, with placeholders filled in.
  static QString translate(const QString& key, const TranslationParams& params = {});
  // The readable form of a key without a translation ("back_to_home" → "Back To Home"); records the key.
  static QString autoTranslate(const QString& key);
  // The text of a key in a given language (language-specific CSV headers).
  static QString translateVariant(const QString& key, const QString& languageCode);
  // Adds the key to the preference list "test_tr" of keys shown without a translation.
  static void at(const QString& key);

  // Whether the loaded translations hold the key.
  static bool hasText(const QString& key);

  // Whether the text has the shape of a translation key.
  static bool isKey(const QString& text);

  // The keys looked up since the last clear that the current language had no text of its own for
  // (missing, or an entry giving another language's text or the key itself), sorted. Kept in memory
  // only, so that a run of the program can be checked for untranslated texts.
  static QStringList fallenBackKeys();
  static void clearFallenBackKeys();

  // Test seam: forgets the loaded translations, Qt's own among them.
  static void resetForTesting();
};

// The visible text of a translation key: tr_("back_to_home").
inline QString tr_(const QString& key, const TranslationParams& params = {}) {
  return Translator::translate(key, params);
}
