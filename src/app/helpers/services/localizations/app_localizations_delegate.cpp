/*
 * Reduces a locale to its language code before asking Language, so de_AT and de_DE get the same
 * answer.
 */
#include "helpers/services/localizations/app_localizations_delegate.h"

#include "helpers/services/localizations/language.h"
#include "helpers/theme/theme_customizer.h"

bool AppLocalizationsDelegate::isSupported(const QLocale& locale) {
  return Language::getLanguagesCodes().contains(QLocale::languageToCode(locale.language()));
}

QCoro::Task<> AppLocalizationsDelegate::load(QLocale locale) {
  const Language language = Language::getLanguageFromCode(QLocale::languageToCode(locale.language()));
  co_await ThemeCustomizer::changeLanguage(language);
  // Follows the await, so a switch that throws leaves the default locale unchanged.
  QLocale::setDefault(language.locale());
}
