/*
 * Checks which locales the localizations delegate accepts and what loading one changes: the
 * translator's texts, the theme customizer's current language and Qt's default locale. The load
 * test writes one translation file into a temporary asset base, loads a Russian locale and copies
 * the outcome into locals. All of this state is process-wide, so it is put back before the
 * comparisons.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "helpers/services/localizations/app_localizations_delegate.h"
#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "support/run_task.h"

namespace {

TEST(AppLocalizationsDelegateTest, SupportsTheLanguagesWhateverTheCountry) {
  struct Case {
    const char* locale;
    bool supported;
  } cases[] = {
      {"en", true}, {"en_GB", true}, {"ru_RU", true}, {"ru_UA", true}, {"de_DE", false}, {"C", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale);
    EXPECT_EQ(AppLocalizationsDelegate::isSupported(QLocale(QString::fromUtf8(c.locale))), c.supported);
  }
}

TEST(AppLocalizationsDelegateTest, LoadingALocaleSwitchesTranslationsAndTheDefaultLocale) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  QDir().mkpath(dir.filePath(QStringLiteral("assets/lang")));
  QFile file(dir.filePath(QStringLiteral("assets/lang/1_general_tr.json")));
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  file.write(R"({"save": {"en": "Save", "ru": "Сохранить"}})");
  file.close();
  AppPaths::setAssetBaseForTesting(dir.path());
  // A default-constructed QLocale copies the default of this moment, so it has to be taken before
  // the load replaces that default.
  const QLocale previousDefault;

  test::runTask(AppLocalizationsDelegate::load(QLocale(QStringLiteral("ru_RU"))));
  const QString translated = tr_(QStringLiteral("save"));
  const QString current = ThemeCustomizer::instance().currentLanguage.code();
  const QLocale::Language defaultLanguage = QLocale().language();

  QLocale::setDefault(previousDefault);
  ThemeCustomizer::resetForTesting();
  Translator::resetForTesting();
  AssetTextCache::clearForTesting();
  AppPaths::resetForTesting();

  EXPECT_EQ(translated, QStringLiteral("Сохранить"));
  EXPECT_EQ(current, QStringLiteral("ru"));
  EXPECT_EQ(defaultLanguage, QLocale::Russian);
}

}  // namespace
