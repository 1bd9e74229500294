/*
 * Checks which saved settings change the theme, and that overlapping language switches take effect
 * in the order they were asked for. For the switches, the asset path points at a temporary folder
 * with one translation file, and a replacement reader counts the reads and delays them. Settings,
 * translations, cached texts and paths are static state, so they are reset around the tests.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include "core/app_paths.h"
#include "helpers/services/localizations/asset_text_cache.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "support/run_task.h"

namespace {

// Both helpers depend on the order of the list and return references into it; the tests below keep
// pointers to them.
const Language& english() {
  return Language::languages().at(0);
}
const Language& russian() {
  return Language::languages().at(1);
}

TEST(ThemeCustomizerFromJSONTest, OnlyAnExactThemeNameChangesTheDefaults) {
  struct Case {
    const char* name;
    std::optional<QString> saved;
    ThemeMode expected;
  } cases[] = {
      {"dark", QStringLiteral(R"({"theme":"dark"})"), ThemeMode::dark},
      {"light", QStringLiteral(R"({"theme":"light"})"), ThemeMode::light},
      {"capital initial", QStringLiteral(R"({"theme":"Dark"})"), ThemeMode::light},
      {"unknown name", QStringLiteral(R"({"theme":"system"})"), ThemeMode::light},
      {"null", QStringLiteral(R"({"theme":null})"), ThemeMode::light},
      {"no theme member", QStringLiteral(R"({"leftBarCondensed":true})"), ThemeMode::light},
      {"a list", QStringLiteral(R"([{"theme":"dark"}])"), ThemeMode::light},
      {"not JSON", QStringLiteral("dark"), ThemeMode::light},
      {"blank", QStringLiteral("  "), ThemeMode::light},
      {"absent", std::nullopt, ThemeMode::light},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ThemeCustomizer::resetForTesting();
    ThemeCustomizer& before = ThemeCustomizer::instance();
    // Each field checked below first gets a value other than its default. Without this, the "Dark"
    // row would pass even if fromJSON did nothing; here the theme has to go from dark back to
    // light.
    before.themeMode = ThemeMode::dark;
    before.leftBarCondensed = true;
    before.currentLanguage = russian();

    ThemeCustomizer::fromJSON(c.saved);
    EXPECT_EQ(ThemeCustomizer::instance().themeMode, c.expected);
    // Everything else starts from the defaults.
    EXPECT_FALSE(ThemeCustomizer::instance().leftBarCondensed);
    EXPECT_EQ(ThemeCustomizer::instance().currentLanguage, english());
  }
  ThemeCustomizer::resetForTesting();
}

// Language switches against translation files whose first reads are slow, so that a later switch would
// overtake an earlier one if they were not run one after the other.
class LanguageSwitchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(_dir.isValid());
    AppPaths::setAssetBaseForTesting(_dir.path());
    QDir().mkpath(_dir.filePath(QStringLiteral("assets/lang")));
    QFile file(_dir.filePath(QStringLiteral("assets/lang/1_general_tr.json")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(R"({"save": {"en": "Save", "ru": "Сохранить"}})");
    file.close();
    ThemeCustomizer::resetForTesting();
    Translator::resetForTesting();
    AssetTextCache::clearForTesting();
    // The path is taken by value because the coroutine suspends before opening the file, and a
    // reference could be dead by then. After the wait it uses just its parameter and locals.
    AssetTextCache::setReaderForTesting([this](QString path) -> QCoro::Task<std::optional<QByteArray>> {
      // The delay is settled when a read starts: one begun while slow is true takes 150 ms even if
      // the test clears the flag meanwhile.
      const bool slowRead = slow;
      ++reads;
      co_await QCoro::sleepFor(std::chrono::milliseconds(slowRead ? 150 : 0));
      QFile asset(path);
      if (!asset.open(QIODevice::ReadOnly)) co_return std::nullopt;
      co_return asset.readAll();
    });
  }
  void TearDown() override {
    // The reader captures this fixture, so it must not outlive it.
    AssetTextCache::setReaderForTesting({});
    AssetTextCache::clearForTesting();
    Translator::resetForTesting();
    ThemeCustomizer::resetForTesting();
    AppPaths::resetForTesting();
  }

  bool slow = true;
  // Counts reads started, not finished.
  int reads = 0;

 private:
  QTemporaryDir _dir;
};

// In the first row Russian meets the slow files and English the fast ones. Run side by side,
// English would load first and Russian would overwrite it 150 ms later, leaving "Сохранить" under
// an English setting; the translated text checked at the end would show that.
TEST_F(LanguageSwitchTest, QuickSwitchesEndInTheLanguageChosenLast) {
  struct Case {
    const char* name;
    std::vector<const Language*> switches;
  } cases[] = {
      {"Russian, then English", {&russian(), &english()}},
      {"English, then Russian", {&english(), &russian()}},
      {"Russian, English, Russian", {&russian(), &english(), &russian()}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Translator::resetForTesting();
    AssetTextCache::clearForTesting();
    slow = true;
    // QCoro tasks start running when called, so the switches overlap here, before the first one is
    // awaited.
    std::vector<QCoro::Task<>> running;
    for (const Language* language : c.switches) {
      running.push_back(ThemeCustomizer::changeLanguage(*language));
      slow = false;  // only the first switch meets slow files
    }
    const Language& last = *c.switches.back();
    EXPECT_EQ(ThemeCustomizer::instance().currentLanguage, last);  // recorded at once
    for (auto& task : running) test::runTask(std::move(task));
    EXPECT_EQ(ThemeCustomizer::instance().currentLanguage, last);
    EXPECT_EQ(tr_(QStringLiteral("save")),
              last == russian() ? QStringLiteral("Сохранить") : QStringLiteral("Save"));
  }
}

TEST_F(LanguageSwitchTest, ASwitchStartsReadingOnlyAfterTheEarlierOneHasFinished) {
  auto first = ThemeCustomizer::changeLanguage(russian());
  slow = false;
  // The first switch may already have begun reading, so its count is the baseline rather than
  // zero.
  const int readsOfFirstSoFar = reads;
  auto second = ThemeCustomizer::changeLanguage(english());
  EXPECT_EQ(reads, readsOfFirstSoFar);  // the second switch waits its turn
  test::runTask(std::move(first));
  test::runTask(std::move(second));
  EXPECT_EQ(tr_(QStringLiteral("save")), QStringLiteral("Save"));
  // The old instance holds the state just before the second switch, so the first one was applied
  // as a full step and not skipped.
  EXPECT_EQ(ThemeCustomizer::oldInstance().currentLanguage, russian());
}

}  // namespace
