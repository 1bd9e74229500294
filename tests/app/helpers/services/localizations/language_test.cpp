/*
 * Checks how the program's language is chosen and what is written back to the preferences. A
 * supported saved code wins, then the first supported platform locale, then English; a choice not
 * taken from the saved code is stored. Each table case prepares the file and the platform locales
 * first and opens the store last.
 */
#include <QFile>
#include <QSettings>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "helpers/services/localizations/language.h"
#include "helpers/services/storage/local_storage.h"
#include "helpers/theme/theme_customizer.h"
#include "support/preferences_fixture.h"
#include "support/run_task.h"

namespace {

class LanguageChoiceTest : public ::testing::Test {
 protected:
  // Asks QSettings directly instead of LocalStorage. A missing key gives nothing, which stays
  // distinct from a stored empty text.
  std::optional<QString> storedCode() {
    const QVariant value = QSettings(prefsFile, QSettings::IniFormat).value(QStringLiteral("lang_code"));
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
  }

  // The store is opened by each case, after it has written the file it starts from.
  test::PreferencesFixture _prefs{{.open = false}};
  // Must stay below _prefs: members are initialized in the order of declaration, and this one
  // calls it.
  const QString prefsFile = _prefs.file();
};

TEST_F(LanguageChoiceTest, SavedThenPlatformThenEnglish) {
  struct Case {
    const char* name;
    std::optional<QString> saved;
    QStringList preferred;
    QString expected;
    std::optional<QString> storedAfter;
  } cases[] = {
      {"saved language wins and is not written again", "ru-RU", {"en-US"}, "ru", "ru-RU"},
      {"German then Russian", std::nullopt, {"de-DE", "ru-RU"}, "ru", "ru"},
      {"only German", std::nullopt, {"de-DE"}, "en", "en"},
      {"unsupported saved code is ignored", "fr", {"ru_RU"}, "ru", "ru"},
      {"empty saved code is ignored", "", {"ru"}, "ru", "ru"},
      {"no platform locales", std::nullopt, {}, "en", "en"},
      {"country and script do not matter", std::nullopt, {"zh-Hant-TW", "en-GB"}, "en", "en"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The store of the previous case is dropped before its file is removed, so init starts from
    // this case's file.
    LocalStorage::resetForTesting();
    QFile::remove(prefsFile);
    if (c.saved) {
      // The inner scope matters: the QSettings destructor writes the value out before init reads
      // it.
      QSettings settings(prefsFile, QSettings::IniFormat);
      settings.setValue(QStringLiteral("lang_code"), *c.saved);
    }
    AppPaths::setPreferredLocalesForTesting(c.preferred);
    test::runTask(LocalStorage::init());
    EXPECT_EQ(test::runTask(Language::getLanguage()).code(), c.expected);
    EXPECT_EQ(storedCode(), c.storedAfter);
  }
}

TEST_F(LanguageChoiceTest, InitAnswersTheChoice) {
  AppPaths::setPreferredLocalesForTesting({QStringLiteral("ru-RU")});
  test::runTask(LocalStorage::init());
  EXPECT_EQ(test::runTask(Language::init()).code(), QStringLiteral("ru"));
}

TEST_F(LanguageChoiceTest, AStoreThatIsNotReadyNeverFailsTheChoice) {
  AppPaths::setPreferredLocalesForTesting({QStringLiteral("ru-RU")});
  // init was not called on the store, so the choice rests on the platform locale and no file
  // appears.
  EXPECT_EQ(test::runTask(Language::getLanguage()).code(), QStringLiteral("ru"));
  EXPECT_EQ(test::runTask(Language::init()).code(), QStringLiteral("ru"));
  EXPECT_FALSE(QFile::exists(prefsFile));
}

}  // namespace
