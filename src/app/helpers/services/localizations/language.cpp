#include "helpers/services/localizations/language.h"

#include <QRegularExpression>

QString Language::toString() const {
  return QStringLiteral("Language{locale: %1, isRTL: false, languageName: %2}").arg(_code, _languageName);
}

const QList<Language>& Language::languages() {
  static const QList<Language> all{Language(QStringLiteral("en"), QStringLiteral("English"), 0),
                                   Language(QStringLiteral("ru"), QStringLiteral("Russian"), 1)};
  return all;
}

std::optional<Language> Language::findFromCode(const QString& code) {
  // Only the language part counts: "ru-RU", "ru_RU" and "ru" are one language.
  const QString lang = code.section(QRegularExpression(QStringLiteral("[-_]")), 0, 0).toLower();
  for (const Language& l : languages()) {
    if (l.code() == lang) return l;
  }
  return std::nullopt;
}

std::optional<Language> Language::findFromLocale(const QLocale& locale) {
  return findFromCode(QLocale::languageToCode(locale.language()));
}

Language Language::getLanguageFromCode(const QString& code) {
  return findFromCode(code).value_or(english());
}

QList<QLocale> Language::getLocales() {
  QList<QLocale> locales;
  for (const Language& l : languages()) locales.append(l.locale());
  return locales;
}

QStringList Language::getLanguagesCodes() {
  QStringList codes;
  for (const Language& l : languages()) codes.append(l.code());
  return codes;
}
