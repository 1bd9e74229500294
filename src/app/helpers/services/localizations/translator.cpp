#include "helpers/services/localizations/translator.h"

#include "helpers/services/localizations/language.h"

QCoro::Task<bool> Translator::changeLanguage(const Language&) { co_return true; }
QString Translator::translate(const QString& key, const TranslationParams&) { return key; }
QString Translator::autoTranslate(const QString& key) { return key; }
QString Translator::translateVariant(const QString& key, const QString&) { return key; }
