// The error model's pure rules: the message language, the choice of a text and the test for texts that
// mean invalid or expired credentials.
#include "data/api_exception.h"
#include "data/app_error_codes.h"

#include "helpers/theme/theme_customizer.h"

#include <gtest/gtest.h>

namespace {

// Case and region are dropped, so "EN-gb" and "en_US" both give en, and whatever is not English
// falls back to ru, the empty code included. Blanks are not trimmed: " en" counts as unknown and
// gives ru.
TEST(ApiExceptionTest, NormalizesLanguageCodesToTheServicesTwoLanguages) {
  const struct {
    const char* code;
    const char* expected;
  } cases[] = {{"en", "en"}, {"EN-gb", "en"}, {"en_US", "en"}, {"ru", "ru"},
               {"de", "ru"}, {"", "ru"},      {" en", "ru"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(normalizeAppErrorLocale(QString::fromUtf8(c.code)), QString::fromUtf8(c.expected));
  }
}

TEST(ApiExceptionTest, MessageLanguageFollowsTheUiLanguage) {
  const struct {
    Language language;
    const char* expected;
  } cases[] = {{Language(QStringLiteral("en-GB"), QStringLiteral("English"), 0), "en"},
               {Language(QStringLiteral("ru"), QStringLiteral("Русский"), 1), "ru"},
               {Language(QStringLiteral("de"), QStringLiteral("Deutsch"), 2), "ru"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.language.code().toStdString());
    // The default locale is read from this singleton at the time of the call, so the language has
    // to be set first.
    ThemeCustomizer::instance().currentLanguage = c.language;
    EXPECT_EQ(defaultAppErrorLocale(), QString::fromUtf8(c.expected));
  }
  // This test has no fixture to reset the language. The loop uses EXPECT, which does not leave the
  // test, so a mismatch still reaches this line.
  ThemeCustomizer::resetForTesting();
}

TEST(ApiExceptionTest, PicksTheTextOfTheLocaleThenEnglishThenRussianThenTheFirst) {
  const AppErrorText en{QStringLiteral("en"), QStringLiteral("Token expired")};
  const AppErrorText ru{QStringLiteral("ru"), QStringLiteral("Срок действия токена истёк")};
  // The upper-case locale checks that the stored code is lowered before it is compared with the
  // requested "ru".
  const AppErrorText upperRu{QStringLiteral("RU"), QStringLiteral("Ошибка")};
  const AppErrorText kk{QStringLiteral("kk"), QStringLiteral("Қате")};
  const struct {
    const char* name;
    QList<AppErrorText> texts;
    const char* locale;
    // With no texts the result is an empty string. QString treats null and empty as equal, so the
    // comparison accepts either.
    QString expected;
  } cases[] = {
      {"locale's own", {en, ru}, "ru", ru.text},
      {"locale compared in lower case", {en, upperRu}, "ru", upperRu.text},
      {"English when the locale has none", {kk, en}, "ru", en.text},
      {"Russian when there is no English", {kk, ru}, "en", ru.text},
      {"the first otherwise", {kk}, "en", kk.text},
      {"nothing", {}, "en", QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(pickLocalizedText(c.texts, QString::fromUtf8(c.locale)), c.expected);
  }
}

TEST(ApiExceptionTest, RecognisesTextsOfInvalidOrExpiredCredentials) {
  const struct {
    const char* text;
    // True when the whole text, trimmed and in any case, is a known phrase, or when it starts with
    // a refreshable code. "20003: token revoked" passes by its code and " 20000 : no token"
    // despite its blanks. "token expired." fails because of the full stop, and "abc: 20002"
    // because the code does not lead.
    bool refreshable;
  } cases[] = {
      {"  INVALID TOKEN  ", true},
      {"token expired", true},
      {"Unauthorized", true},
      {"invalid session", true},
      {"Не авторизован", true},
      {"недействительный токен", true},
      {"Срок действия токена истёк", true},
      {"сессия недействительна", true},
      {"20003: token revoked", true},
      {" 20000 : no token", true},
      {"20004", true},
      {"20001: wrong password", false},
      {"the token expired yesterday", false},
      {"token expired.", false},
      {"", false},
      {"abc: 20002", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(AppErrorCodes::looksLikeRefreshableAuthText(QString::fromUtf8(c.text)), c.refreshable);
  }
  // The order of the list decides: the empty text and the row error are skipped, and "token
  // expired" is returned before "20002", which would match as well.
  EXPECT_EQ(
      AppErrorCodes::firstRefreshableAuthText({QString(), QStringLiteral("row 2: bad unit"),
                                               QStringLiteral("token expired"), QStringLiteral("20002")}),
      QStringLiteral("token expired"));
  EXPECT_FALSE(AppErrorCodes::firstRefreshableAuthText({QStringLiteral("row 2: bad unit")}));
  EXPECT_TRUE(AppErrorCodes::isRefreshableAuthCode(20004));
  // 20001 goes with a wrong password in the cases above, which is not treated as refreshable.
  EXPECT_FALSE(AppErrorCodes::isRefreshableAuthCode(20001));
  EXPECT_FALSE(AppErrorCodes::isRefreshableAuthCode(std::nullopt));
}

}  // namespace
