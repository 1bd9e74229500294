#pragma once

#include <QList>
#include <QLocale>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

// A supported UI language: English (index 0, the default everywhere) or Russian (index 1).
class Language {
 public:
  Language(QString code, QString languageName, int index)
      : _code(std::move(code)), _languageName(std::move(languageName)), _index(index) {}

  // A locale made of the language code only.
  QLocale locale() const { return QLocale(_code); }
  QString code() const { return _code; }
  bool isRTL() const { return false; }
  QString languageName() const { return _languageName; }
  // Position in `languages()`; selects the entry of a translation array.
  int index() const { return _index; }

  bool operator==(const Language& other) const { return _code == other._code; }

  // "Language{locale: en, isRTL: false, languageName: English}"
  QString toString() const;

  // The supported languages, in order: English, Russian.
  static const QList<Language>& languages();
  static const Language& english() { return languages().first(); }

  // Chooses the language (saved, else platform, else English); start-up makes the answer the current
  // language of ThemeCustomizer.
  static QCoro::Task<Language> init();
  // The language to use; stores the choice unless it came from the preference store.
  static QCoro::Task<Language> getLanguage();

  // The language with the locale's language code (countries and scripts are ignored).
  static std::optional<Language> findFromLocale(const QLocale& locale);
  static std::optional<Language> findFromCode(const QString& code);
  // The language with that code, English when there is none.
  static Language getLanguageFromCode(const QString& code);
  static QList<QLocale> getLocales();
  static QStringList getLanguagesCodes();

 private:
  QString _code;
  QString _languageName;
  int _index = 0;
};
