// What an OS notification carries: the payload codec (member order, decoding of what comes back), the
// integer id, and the plain text of markdown titles and bodies.

#include <gtest/gtest.h>

#include "domain/entities/notification.h"
#include "helpers/utils/notification_plain_text.h"
#include "helpers/utils/os_notification_payload.h"
#include "support/thread_cpu.h"

namespace {

AppNotification sample() {
  AppNotification n;
  n.id = QStringLiteral("n-1");
  n.entityId = QStringLiteral("issue-7");
  n.entityType = QStringLiteral("user_issue");
  n.type = QStringLiteral("issue_comment");
  n.audience = QStringLiteral("user");
  n.title = QStringLiteral("**Ответ** \"по\" задаче");
  n.body = QStringLiteral("Строка 1\nСтрока 2");
  n.workspaceId = QStringLiteral("not in the payload");
  return n;
}

}  // namespace

TEST(OsNotificationPayloadTest, EncodesTheSevenMembersInTheirOrderAndDecodesThemBack) {
  const QString payload = encodeOsNotificationPayload(sample());
  EXPECT_EQ(
      payload,
      QStringLiteral(R"({"id":"n-1","entity_id":"issue-7","entity_type":"user_issue","type":"issue_comment",)"
                     R"("audience":"user","title":"**Ответ** \"по\" задаче","body":"Строка 1\nСтрока 2"})"));
  const QMap<QString, QString> decoded = decodeOsNotificationPayload(payload);
  EXPECT_EQ(decoded.size(), 7);
  EXPECT_EQ(decoded.value(QStringLiteral("entity_id")), QStringLiteral("issue-7"));
  EXPECT_EQ(decoded.value(QStringLiteral("title")), sample().title);
  EXPECT_EQ(decoded.value(QStringLiteral("body")), sample().body);

  // Empty members are written too, every value a string; escapes round-trip.
  AppNotification sparse;
  sparse.id = QStringLiteral("n-2");
  sparse.type = QStringLiteral("user_issue_reply");
  sparse.entityType = QStringLiteral("user_issue");
  sparse.title = QStringLiteral("Путь \\srv\\logs \"ok\"\nдалее");
  EXPECT_EQ(
      encodeOsNotificationPayload(sparse),
      QStringLiteral(R"({"id":"n-2","entity_id":"","entity_type":"user_issue","type":"user_issue_reply",)"
                     R"("audience":"","title":"Путь \\srv\\logs \"ok\"\nдалее","body":""})"));
  const QMap<QString, QString> back = decodeOsNotificationPayload(encodeOsNotificationPayload(sparse));
  EXPECT_EQ(back.value(QStringLiteral("title")), sparse.title);
  EXPECT_EQ(back.value(QStringLiteral("audience")), QString());
}

TEST(OsNotificationPayloadTest, DecodesWhatComesBackIntoTextsOrNothing) {
  struct Case {
    const char* name;
    QString payload;
    QMap<QString, QString> expected;  // only the members checked; empty means an empty map
    int size;
  };
  const Case cases[] = {
      {"blank", QStringLiteral("  \n"), {}, 0},
      {"not JSON", QStringLiteral("{id:1"), {}, 0},
      {"an array", QStringLiteral("[1,2]"), {}, 0},
      {"a text", QStringLiteral("\"id\""), {}, 0},
      {"missing members are empty, others ignored",
       QStringLiteral(R"({"id":"x","extra":"y"})"),
       {{QStringLiteral("id"), QStringLiteral("x")}, {QStringLiteral("body"), QString()}},
       7},
      {"values become texts",
       QStringLiteral(R"({"id":42,"entity_id":true,"type":null,"title":1.5,"body":{"a":1}})"),
       {{QStringLiteral("id"), QStringLiteral("42")},
        {QStringLiteral("entity_id"), QStringLiteral("true")},
        {QStringLiteral("type"), QString()},
        {QStringLiteral("title"), QStringLiteral("1.5")},
        {QStringLiteral("body"), QStringLiteral(R"({"a":1})")}},
       7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QMap<QString, QString> decoded = decodeOsNotificationPayload(c.payload);
    EXPECT_EQ(decoded.size(), c.size);
    for (auto it = c.expected.cbegin(); it != c.expected.cend(); ++it) {
      EXPECT_TRUE(decoded.contains(it.key())) << it.key().toStdString();
      EXPECT_EQ(decoded.value(it.key()), it.value()) << it.key().toStdString();
    }
  }
}

TEST(OsNotificationPayloadTest, TheIntegerIdIsStableAndFitsThirtyOneBits) {
  // Fixed values: the id must not change between runs of the program (Qt's own hash is seeded).
  EXPECT_EQ(osNotificationIntegerId(QString()), 0);
  EXPECT_EQ(osNotificationIntegerId(QStringLiteral("a")), 97);
  EXPECT_EQ(osNotificationIntegerId(QStringLiteral("ab")), 97 * 31 + 98);
  for (const QString& id : {QStringLiteral("0b0f8d3e-8f6a-4c55-9f7e-0d6a3c2b1a99"),
                            QStringLiteral("уведомление"), QString(2000, QChar(u'я'))}) {
    const qint64 value = osNotificationIntegerId(id);
    EXPECT_GE(value, 0);
    EXPECT_LE(value, 0x7fffffff);
    EXPECT_EQ(value, osNotificationIntegerId(QString(id)));
  }
}

TEST(NotificationPlainTextTest, EachMarkdownFormIsRecognisedAndPlainTextIsNot) {
  struct Case {
    const char* name;
    QString text;
    bool markdown;
  };
  const Case cases[] = {
      {"alignment block", QStringLiteral("x\n:::center  \ny"), true},
      {"heading", QStringLiteral("## Title"), true},
      {"code fence", QStringLiteral("a ```b"), true},
      {"image", QStringLiteral("![alt](https://x/y.png)"), true},
      {"link", QStringLiteral("see [docs](https://x)"), true},
      {"styled span", QStringLiteral("<SPAN  style=\"color:red\">x</span>"), true},
      {"bold asterisks", QStringLiteral("a **b** c"), true},
      {"bold underscores", QStringLiteral("a __b__ c"), true},
      {"italic asterisks", QStringLiteral("an *italic* word"), true},
      {"quote", QStringLiteral("> quoted"), true},
      {"list item", QStringLiteral("intro\r\n- item"), true},
      {"numbered item", QStringLiteral("1. first"), true},
      {"rule", QStringLiteral("above\r---\nbelow"), true},
      {"inline code", QStringLiteral("run `make`"), true},
      {"table row", QStringLiteral("| a | b |"), true},
      {"plain", QStringLiteral("Issue #5 was answered: 2*3 = 6, a_b_c"), false},
      {"a vertical bar inside a line", QStringLiteral("left | right"), false},
      {"heading mark without a space", QStringLiteral("#hashtag"), false},
      {"blank", QStringLiteral(" \r\n "), false},
      {"lone asterisks around spaces", QStringLiteral("a * b * c"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(looksLikeNotificationMarkdown(c.text), c.markdown);
  }
}

TEST(NotificationPlainTextTest, StrippingTakesTheStepsInOrder) {
  struct Case {
    const char* name;
    QString text;
    QString plain;
  };
  const Case cases[] = {
      {"1 line breaks", QStringLiteral("**a**\r\nb\rc"), QStringLiteral("a\nb\nc")},
      {"2 alignment blocks", QStringLiteral(":::right\n**x**\n:::\n"), QStringLiteral("x")},
      {"3 code fences", QStringLiteral("```cpp\nint x;\n```"), QStringLiteral("int x;")},
      {"4 images and links", QStringLiteral("![logo](a.png) and [site](https://x)"),
       QStringLiteral("logo and site")},
      {"5 styled spans", QStringLiteral("<span style=\"color:#f00\">red</SPAN> **b**"),
       QStringLiteral("red b")},
      {"6 other tags", QStringLiteral("<b>bold</b><br/> **x**"), QStringLiteral("bold x")},
      {"7 block marks", QStringLiteral("# Head\n> quote\n- item\n+ more\n12. num\n----\nend"),
       QStringLiteral("Head\nquote\nitem\nmore\nnum\n\nend")},
      {"8 inline marks", QStringLiteral("**b** __u__ *i* _e_ ~~s~~ `c` snake_case_name"),
       QStringLiteral("b u i e s c snake_case_name")},
      {"9 table bars", QStringLiteral("| a | b |"), QStringLiteral("a   b")},
      {"10 trailing blanks and empty lines", QStringLiteral("**a**  \n\n\n\nb\t\nc"),
       QStringLiteral("a\n\nb\nc")},
      {"11 trimmed", QStringLiteral("\n  **a**  \n"), QStringLiteral("a")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(stripNotificationMarkdown(c.text), c.plain);
  }
}

TEST(NotificationPlainTextTest, OnlyMarkdownIsStripped) {
  EXPECT_EQ(notificationPlainText(QString()), QString());
  EXPECT_EQ(notificationPlainText(QStringLiteral("**bold** _it_")), QStringLiteral("bold it"));
  // Plain texts keep everything, bars and surrounding blanks included.
  EXPECT_EQ(notificationPlainText(QStringLiteral("  a | b  ")), QStringLiteral("  a | b  "));
}

// What is shown of a title or body stays within the bounds of a text of its own, before and after its
// marks are taken out: marks of emphasis between runs of combining marks kept them apart, and taking
// them out made one cluster of them all.
TEST(NotificationPlainTextTest, TheShownTextStaysWithinTheBoundsOfATextOfItsOwn) {
  const QChar ellipsis(0x2026);
  const QString marks(kMaxShownMarkRun, QChar(0x0301));
  const QString joined = QStringLiteral("a") + marks + QStringLiteral("**") + marks + QStringLiteral("** b");
  const struct {
    const char* name;
    QString text;
    QString shown;
  } cases[] = {
      {"many short lines", QStringLiteral("x\n").repeated(5000),
       QStringLiteral("x\n").repeated(kShownTextBound.lines - 1) + QStringLiteral("x") + ellipsis},
      {"many short lines of markdown", QStringLiteral("- x\n").repeated(5000),
       QStringLiteral("x\n").repeated(kShownTextBound.lines - 1) + QStringLiteral("x") + ellipsis},
      {"controls never closed", QStringLiteral("\u202Eabc ").repeated(1000),
       QStringLiteral("\u202Eabc ").repeated(kMaxShownBidiControls) + ellipsis},
      {"runs of marks joined by taking out emphasis", joined, QStringLiteral("a") + marks + ellipsis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(notificationPlainText(c.text), c.shown);
  }
}

// Each form's opening mark repeated over 256 KB with nothing that closes it, and runs that almost make a
// form: the cleaner looked from every opening mark to the end of the text (300 KB of unclosed spans took
// 7.9 s, a megabyte 85 s). Every shape is stripped in one pass, and the first form's text still comes out.
TEST(NotificationPlainTextTest, OpeningMarksWithoutAnEndAreStrippedInOnePass) {
  const char* const units[] = {
      "<span style=\"\">", "<SPAN  style=\"x", "![",   "[a](", "```x\n", "<a", "**a", "*a", "`a",
      "         ",         ":::left   \n",     "# \n", "\r\n",
  };
  for (const char* unit : units) {
    SCOPED_TRACE(unit);
    QString text = QStringLiteral("**first** ");
    const QString piece = QString::fromUtf8(unit);
    while (text.size() < 256 * 1024) text += piece;
    const qint64 started = test::threadCpuMs();
    const QString plain = stripNotificationMarkdown(text);
    const bool markdown = looksLikeNotificationMarkdown(text);
    // A fifth of the bound of hostile work: a few tenths of a second with the sanitizers, where looking
    // to the end from every mark takes seconds.
    EXPECT_LT(test::threadCpuMs() - started, test::kHostileBoundMs / 5);
    EXPECT_TRUE(plain.startsWith(QStringLiteral("first"))) << plain.left(40).toStdString();
    EXPECT_TRUE(markdown);
  }
}
