#include "helpers/services/localizations/language.h"

#include <QRegularExpression>

#include <exception>

#include "core/app_paths.h"
#include "core/dev_log.h"
#include "helpers/services/storage/local_storage.h"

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

QCoro::Task<Language> Language::init() {
  const Language language = co_await getLanguage();
  co_return language;
}

QCoro::Task<Language> Language::getLanguage() {
  // 1. A supported saved choice wins and is not written again.
  std::optional<Language> savedLanguage;
  try {
    const std::optional<QString> saved = LocalStorage::getLanguage();
    if (saved && !saved->isEmpty()) savedLanguage = findFromCode(*saved);
  } catch (const std::exception& error) {
    qCWarning(lcApp) << "Could not read the saved language:" << error.what();
  }
  if (savedLanguage) co_return *savedLanguage;

  // 2. The first supported platform locale, else English. The platform's primary locale is the first of
  // its preferred ones, so it needs no separate try.
  Language chosen = english();
  try {
    for (const QString& locale : AppPaths::preferredLocales()) {
      if (const std::optional<Language> language = findFromCode(locale)) {
        chosen = *language;
        break;
      }
    }
  } catch (const std::exception& error) {
    qCWarning(lcApp) << "Could not read the platform locales:" << error.what();
    chosen = english();
  }

  // 3. Remember the choice; the choice stands even when it cannot be saved.
  try {
    co_await LocalStorage::setLanguage(chosen.code());
  } catch (const std::exception& error) {
    qCWarning(lcApp) << "Could not save the language:" << error.what();
  }
  co_return chosen;
}
