// The display texts of broadcast values and the broadcast search, over the known values, unknown ones and
// blank ones, with the English texts loaded.
#include "helpers/utils/broadcast_labels.h"

#include <gtest/gtest.h>

#include "helpers/services/localizations/language.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/theme_customizer.h"
#include "support/run_task.h"

namespace {

// The expected strings are English, so those texts are loaded before each test. A failed load is
// fatal in SetUp, and gtest then skips the test body.
class BroadcastLabelsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(test::runTask(Translator::changeLanguage(Language::english()))); }
};

struct Case {
  const char* value;
  const char* expected;
};

// A mismatch does not stop the loop, so later rows still run, and the trace names the failing
// value.
void expectAll(QString (*label)(const QString&), std::initializer_list<Case> cases) {
  for (const Case& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(label(QString::fromUtf8(c.value)), QString::fromUtf8(c.expected));
  }
}

// Codes are matched exactly, and an unknown one is returned as it came. What an empty value gives
// depends on the label: a dash for status, audience and version, empty text for a platform, a text
// of its own for the push state.
TEST_F(BroadcastLabelsTest, StatusAudiencePlatformVersionAndPushLabels) {
  {
    SCOPED_TRACE("status");
    expectAll(broadcastStatusLabel, {{"pending", "Pending"},
                                     {"sent", "Sent"},
                                     {"canceled", "Canceled"},
                                     {"Pending", "Pending"},  // another letter case is an unknown value: raw
                                     {" sent", " sent"},
                                     {"archived", "archived"},
                                     {"", "—"}});
  }
  {
    SCOPED_TRACE("audience");
    expectAll(broadcastTargetLabel, {{"ids", "Selected users"},
                                     {"roots", "Root administrators"},
                                     {"admins", "Administrators"},
                                     {"users", "Users"},
                                     {"all", "Everyone"},
                                     {"ALL", "ALL"},
                                     {"guests", "guests"},
                                     {"", "—"}});
  }
  {
    SCOPED_TRACE("platform");
    expectAll(broadcastPlatformLabel, {{"web", "Web"},
                                       {"android", "Android"},
                                       {"ios", "iOS"},
                                       {"linux", "Linux"},
                                       {"windows", "Windows"},
                                       {"macos", "macOS"},
                                       {"iOS", "iOS"},
                                       {"tv", "tv"},
                                       {"", ""}});
  }
  {
    SCOPED_TRACE("version");
    // The version is trimmed before it is shown: " 1.6.0 " loses its spaces, and three spaces
    // become empty and so give the dash.
    expectAll(broadcastVersionLabel, {{" 1.6.0 ", "1.6.0"}, {"beta", "beta"}, {"   ", "—"}, {"", "—"}});
  }
  {
    SCOPED_TRACE("push state");
    // Blankness is judged without the spaces, yet an unknown state keeps them: three spaces read
    // as "Push unknown", while " queued " comes back with both its spaces.
    expectAll(broadcastPushStatusLabel, {{"none", "No push"},
                                         {"pending", "Push pending"},
                                         {"sent", "Push sent"},
                                         {"skipped", "Push skipped"},
                                         {"failed", "Push failed"},
                                         {" queued ", " queued "},  // unknown: untrimmed
                                         {"Sent", "Sent"},
                                         {"   ", "Push unknown"},
                                         {"", "Push unknown"}});
  }
}

// Codes are trimmed, lower-cased and stripped of repeats and unknown ones, then put in one order:
// " MacOS ", linux, linux gives "Linux, macOS". A list of unknown codes ends up empty, and an
// empty list reads as all platforms.
TEST_F(BroadcastLabelsTest, PlatformListsAreSanitisedIntoTheFixedOrder) {
  struct ListCase {
    QStringList platforms;
    const char* expected;
  } cases[] = {
      {{QStringLiteral("ios"), QStringLiteral("web")}, "Web, iOS"},
      {{QStringLiteral(" MacOS "), QStringLiteral("linux"), QStringLiteral("linux")}, "Linux, macOS"},
      {{QStringLiteral("tv")}, "All platforms"},
      {{}, "All platforms"},
  };
  for (const ListCase& c : cases) {
    SCOPED_TRACE(c.platforms.join(u',').toStdString());
    EXPECT_EQ(broadcastPlatformsLabel(c.platforms), QString::fromUtf8(c.expected));
  }
  // Labels and raw codes both go in, so a search finds either. The labels take the fixed order
  // (Web, iOS), the codes keep the given one (ios web).
  EXPECT_EQ(broadcastAudienceExtra(QStringLiteral("Everyone"), {QStringLiteral("ios"), QStringLiteral("web")},
                                   QStringLiteral("1.2.3")),
            QStringLiteral("Everyone Web, iOS ios web 1.2.3"));
}

// The query is looked up as one piece in the joined text, not word by word. So "maintenance
// плановые" matches over the join between the English and Russian titles, while "ten tonight"
// fails although the body holds both words.
TEST_F(BroadcastLabelsTest, SearchJoinsNameExtraTitlesAndBodies) {
  const LocaleTexts title{{QStringLiteral("en"), QStringLiteral("Planned maintenance")},
                          {QStringLiteral("ru"), QStringLiteral("Плановые работы")}};
  const LocaleTexts body{{QStringLiteral("en"), QStringLiteral("tonight at ten")}};
  struct SearchCase {
    const char* query;
    const char* name;
    bool matches;
  } cases[] = {
      {"   ", "", true},          // blank: everything matches
      {"MAINTENANCE", "", true},  // case folded
      {"  работы ", "", true},    // trimmed, Cyrillic folded
      {"ПЛАНОВЫЕ", "", true},
      {"maintenance плановые", "", true},  // across two neighbouring parts
      {"tonight", "", true},
      {"Everyone", "", true},           // the extra text
      {"weekly", "Weekly note", true},  // the name text
      {"weekly", "", false},
      {"ten tonight", "", false},
  };
  for (const SearchCase& c : cases) {
    SCOPED_TRACE(c.query);
    EXPECT_EQ(broadcastMatchesQuery(QString::fromUtf8(c.query), title, body, QString::fromUtf8(c.name),
                                    QStringLiteral("Everyone")),
              c.matches);
  }
}

TEST_F(BroadcastLabelsTest, UiLanguageIsTheLowerCasedCodeOrEnglish) {
  // The customizer is a shared instance, so its language is put back at the end. The checks in the
  // loop are non-fatal, so a mismatch does not skip that step.
  const Language saved = ThemeCustomizer::instance().currentLanguage;
  struct LanguageCase {
    const char* code;
    const char* expected;
  } cases[] = {{"ru", "ru"}, {" RU ", "ru"}, {"en", "en"}, {"", "en"}, {"  ", "en"}};
  for (const LanguageCase& c : cases) {
    SCOPED_TRACE(c.code);
    // Only the code varies between rounds: " RU " is trimmed and lower-cased to ru, and two spaces
    // trim to nothing and fall back to en.
    ThemeCustomizer::instance().currentLanguage = Language(QString::fromUtf8(c.code), QStringLiteral("x"), 0);
    EXPECT_EQ(currentUiLanguage(), QString::fromUtf8(c.expected));
  }
  ThemeCustomizer::instance().currentLanguage = saved;
}

}  // namespace
