/*
 * Checks the rules that clean and choose the values of a notification broadcast: platforms, texts
 * by language, versions, the query language, and the draft made to repeat a broadcast. Most tests
 * run a table of inputs through one function, and the trace names the row that failed. The later
 * tests build their broadcasts with one helper that fixes all but the status, body format and
 * target. Several expectations depend on order, since the language map keeps its entries as they
 * were inserted.
 */
#include "domain/entities/broadcast.h"

#include <gtest/gtest.h>

namespace {

// Values are trimmed and lower-cased, then freed of repeats and put in the fixed order: " MacOS ",
// "WEB", "web", "\tios" gives web, ios, macos. A blank inside a name is not removed, so "mac os"
// stays unknown and is dropped.
TEST(BroadcastVocabularyTest, SanitizePlatforms) {
  struct Case {
    const char* name;
    QStringList given;
    QStringList expected;
  } cases[] = {
      {"capitals, blanks and repeats", {" MacOS ", "WEB", "web", "\tios"}, {"web", "ios", "macos"}},
      {"fixed order",
       {"macos", "windows", "linux", "ios", "android", "web"},
       {"web", "android", "ios", "linux", "windows", "macos"}},
      {"unknown values vanish", {"beos", "mac os", "", "android"}, {"android"}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // List equality includes the order, so this also fails when the right platforms come back in
    // the order given.
    EXPECT_EQ(sanitizeBroadcastPlatforms(c.given), c.expected);
  }
}

TEST(BroadcastVocabularyTest, LocalizedText) {
  const LocaleTexts texts{{"de", "  Hallo "}, {"ru", "  "}, {"en", " Hello "}};
  // The order of entries matters here. Russian and German are blank, so French is the first usable
  // text; a map sorted by key would reach Spanish first and give "Hola".
  const LocaleTexts withoutEnglish{{"ru", ""}, {"de", " "}, {"fr", " Salut"}, {"es", "Hola"}};
  struct Case {
    const char* name;
    LocaleTexts texts;
    const char* code;
    const char* expected;
  } cases[] = {
      {"own language", texts, "de", "Hallo"},
      {"upper-case code finds the lower-case key", texts, "DE", "Hallo"},
      {"blank own text falls back to English", texts, "ru", "Hello"},
      {"missing language falls back to English", texts, "fr", "Hello"},
      {"no English: the first text that is not blank", withoutEnglish, "ru", "Salut"},
      {"blank English too", LocaleTexts{{"en", " "}, {"ru", "Привет "}}, "de", "Привет"},
      {"empty map", LocaleTexts{}, "en", ""},
      {"only blanks", LocaleTexts{{"en", " "}}, "en", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The chosen text comes back trimmed, and an empty string stands for no usable text at all.
    EXPECT_EQ(localizedText(c.texts, QString::fromLatin1(c.code)), QString::fromUtf8(c.expected));
  }
}

// A version is three runs of ASCII digits joined by dots, with blanks around it allowed; blank
// text passes as well. The row with a line break guards against a match that stops at the end of
// the first line, and the Arabic digits against a digit test that accepts all of Unicode.
TEST(BroadcastVocabularyTest, IsBroadcastVersion) {
  struct Case {
    const char* text;
    bool valid;
  } cases[] = {
      {"", true},          {"   ", true},     {"1.8.0", true},       {" 10.20.300 ", true},
      {"1.8", false},      {"v1.8.0", false}, {"1.8.0-beta", false}, {"1.8.0.1", false},
      {"1.8.0\n1", false}, {"1..0", false},   {"١.٢.٣", false},      {"a.b.c", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(isBroadcastVersion(QString::fromUtf8(c.text)), c.valid);
  }
}

// A blank text leaves its key out instead of storing an empty entry, and English comes before
// Russian.
TEST(BroadcastVocabularyTest, LocaleMapKeepsTrimmedTextsThatAreNotEmpty) {
  struct Case {
    const char* english;
    const char* russian;
    QStringList keys;
    QStringList values;
  } cases[] = {
      {" Hello ", " Привет ", {"en", "ru"}, {"Hello", "Привет"}},
      {"  ", "Привет", {"ru"}, {"Привет"}},
      {"Hello", "", {"en"}, {"Hello"}},
      {"", " ", {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.english);
    const LocaleTexts texts = localeMap(QString::fromUtf8(c.english), QString::fromUtf8(c.russian));
    EXPECT_EQ(texts.keys(), c.keys);
    QStringList values;
    for (const auto& [key, value] : texts) values.append(value);
    EXPECT_EQ(values, c.values);
  }
}

// Only "ru", trimmed and in either case, selects Russian. A regional code is not cut down to its
// language, so "ru-RU" gives "en".
TEST(BroadcastVocabularyTest, NotificationQueryLanguage) {
  struct Case {
    const char* code;
    const char* language;
  } cases[] = {{"ru", "ru"}, {"RU", "ru"}, {" Ru ", "ru"}, {"", "en"},
               {"en", "en"}, {"de", "en"}, {"ru-RU", "en"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(notificationQueryLanguage(QString::fromLatin1(c.code)), QString::fromLatin1(c.language));
  }
}

// The Russian title stands before the English one and the user ids are out of sorted order, so a
// copy that sorts them is noticed.
NotificationBroadcast broadcast(const char* status, const char* bodyFormat, const char* target) {
  NotificationBroadcast b;
  b.id = QStringLiteral("b-1");
  b.title = LocaleTexts{{"ru", "Привет"}, {"en", "Hello"}};
  b.body = LocaleTexts{{"en", "Body"}};
  b.bodyFormat = QString::fromLatin1(bodyFormat);
  b.target = QString::fromLatin1(target);
  b.userIds = {QStringLiteral("user-2"), QStringLiteral("user-1")};
  b.sendAt = MicroDateTime::fromMicrosecondsSinceEpoch(1709622489000000);
  b.status = QString::fromLatin1(status);
  b.platforms = {QStringLiteral("web"), QStringLiteral("macos")};
  b.version = QStringLiteral("1.8.0");
  return b;
}

// The status is compared exactly: "Sent" with a capital is neither pending nor sent, and so is
// "canceled".
TEST(NotificationBroadcastTest, StatusTests) {
  struct Case {
    const char* status;
    bool pending;
    bool sent;
  } cases[] = {
      {"pending", true, false}, {"sent", false, true}, {"canceled", false, false}, {"Sent", false, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.status);
    const NotificationBroadcast b = broadcast(c.status, "", "");
    EXPECT_EQ(b.isPending(), c.pending);
    EXPECT_EQ(b.isSent(), c.sent);
  }
}

// An empty format becomes "markdown" and an empty target "all"; values that are set, such as
// "plain" and "users", are carried over.
TEST(NotificationBroadcastTest, RepeatDraftCopiesTheBroadcastWithoutTemplateOrSendTime) {
  struct Case {
    const char* bodyFormat;
    const char* target;
    const char* expectedFormat;
    const char* expectedTarget;
  } cases[] = {{"", "", "markdown", "all"}, {"plain", "users", "plain", "users"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bodyFormat);
    const NotificationBroadcast b = broadcast("sent", c.bodyFormat, c.target);
    const CreateBroadcastInput draft = b.toRepeatDraft();
    EXPECT_TRUE(draft.templateId.isEmpty());
    EXPECT_EQ(draft.title.keys(), (QStringList{"ru", "en"}));
    EXPECT_EQ(draft.title.value("en"), QStringLiteral("Hello"));
    EXPECT_EQ(draft.body.value("en"), QStringLiteral("Body"));
    EXPECT_EQ(draft.bodyFormat, QString::fromLatin1(c.expectedFormat));
    EXPECT_EQ(draft.target, QString::fromLatin1(c.expectedTarget));
    EXPECT_EQ(draft.userIds, b.userIds);
    // The helper gives every broadcast a send time, so an empty one here shows that the draft
    // dropped it.
    EXPECT_FALSE(draft.sendAt.has_value());
    EXPECT_EQ(draft.platforms, b.platforms);
    EXPECT_EQ(draft.version, QStringLiteral("1.8.0"));
  }
}

TEST(NotificationBroadcastTest, LocaleTitlesOfBroadcastsAndTemplates) {
  const NotificationBroadcast b = broadcast("sent", "", "");
  EXPECT_EQ(b.localeTitle(QStringLiteral("RU")), QStringLiteral("Привет"));
  EXPECT_EQ(b.localeTitle(QStringLiteral("de")), QStringLiteral("Hello"));
  BroadcastTemplate t;
  // Blank Russian and no English leave the French title, the same fallback as for a broadcast.
  t.title = LocaleTexts{{"ru", " "}, {"fr", "Salut"}};
  EXPECT_EQ(t.localeTitle(QStringLiteral("ru")), QStringLiteral("Salut"));
}

}  // namespace
