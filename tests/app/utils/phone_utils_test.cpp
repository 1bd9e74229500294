/*
 * Checks how a phone number is shown, judged and masked while it is typed. The display and
 * validity tables feed strings straight to the static functions, while the formatter is tried
 * first as a plain function on old and new text and then attached to a real line edit driven by
 * key events. The mask is 8 (900) 000-00-01, eleven digits with a leading 8.
 */
#include "utils/phone_utils.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Ten digits get an 8 in front, while at other lengths the first digit is taken as the prefix and
// replaced: 12345 becomes 8 (234) 5. Digits past the eleventh are cut. Eleven digits starting with
// neither 7 nor 8 come back exactly as given, punctuation included.
TEST(PhoneUtilsTest, DisplayFormat) {
  struct Case {
    const char* name;
    QString value;
    QString expected;
  } cases[] = {
      {"stored number", QStringLiteral("89000000001"), QStringLiteral("8 (900) 000-00-01")},
      {"international prefix", QStringLiteral("79000000001"), QStringLiteral("8 (900) 000-00-01")},
      {"ten digits", QStringLiteral("9000000001"), QStringLiteral("8 (900) 000-00-01")},
      {"typed with punctuation", QStringLiteral("+7 (900) 000-00-01"), QStringLiteral("8 (900) 000-00-01")},
      {"empty", QString(), QString()},
      {"no digits", QStringLiteral("tel: -"), QString()},
      {"five digits", QStringLiteral("12345"), QStringLiteral("8 (234) 5")},
      {"one digit", QStringLiteral("9"), QStringLiteral("8")},
      {"four digits", QStringLiteral("8900"), QStringLiteral("8 (900)")},
      {"twelve digits", QStringLiteral("890000000012"), QStringLiteral("8 (900) 000-00-01")},
      // Rewriting the first digit would show somebody else's number.
      {"foreign eleven digits", QStringLiteral("59000000001"), QStringLiteral("59000000001")},
      {"foreign eleven digits as typed", QStringLiteral("+1 900 000 00 01"),
       QStringLiteral("+1 900 000 00 01")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PhoneUtils::toDisplayFormat(c.value), c.expected);
  }
}

// Validity is stricter than display: twelve digits are refused here, though the display form cuts
// them to eleven. Ten digits pass even when they start with 8.
TEST(PhoneUtilsTest, Validity) {
  struct Case {
    const char* name;
    QString value;
    bool valid;
  } cases[] = {
      {"ten digits", QStringLiteral("9000000001"), true},
      {"ten digits starting with 8", QStringLiteral("8900000000"), true},
      {"stored form", QStringLiteral("89000000001"), true},
      {"display form", QStringLiteral("8 (900) 000-00-01"), true},
      {"international form", QStringLiteral("+7 900 000-00-01"), true},
      {"eleven digits starting with 5", QStringLiteral("59000000001"), false},
      {"nine digits", QStringLiteral("900000000"), false},
      {"twelve digits", QStringLiteral("890000000012"), false},
      {"empty", QString(), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(PhoneUtils::isValid(c.value), c.valid);
  }
}

// A lone 9 typed into an empty field is the first digit after the prefix, giving 8 (9, whereas
// toDisplayFormat turns the same text into 8.
TEST(PhoneInputFormatterTest, FormatsEveryEdit) {
  struct Case {
    const char* name;
    QString oldText;
    QString newText;
    QString expected;
  } cases[] = {
      {"first digit", QString(), QStringLiteral("9"), QStringLiteral("8 (9")},
      {"pasted international number", QString(), QStringLiteral("+7 900 000-00-01"),
       QStringLiteral("8 (900) 000-00-01")},
      {"twelfth digit dropped", QStringLiteral("8 (900) 000-00-01"), QStringLiteral("8 (900) 000-00-012"),
       QStringLiteral("8 (900) 000-00-01")},
      {"closing parenthesis deleted", QStringLiteral("8 (900) 0"), QStringLiteral("8 (900 0"),
       QStringLiteral("8 (900) 0")},
      {"everything deleted", QStringLiteral("8 (9"), QStringLiteral("8 ("), QStringLiteral("8")},
      {"no digits left", QStringLiteral("8"), QString(), QString()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TextEditValue shown = PhoneInputFormatter::formatEditUpdate(
        {c.oldText, 0}, {c.newText, static_cast<int>(c.newText.size())});
    EXPECT_EQ(shown.text, c.expected);
    // The caret belongs at the end of the reformatted text, which may be longer or shorter than
    // what was typed.
    EXPECT_EQ(shown.cursor, c.expected.size());
  }
}

TEST(PhoneInputFormatterTest, KeepsALineEditInTheMask) {
  QLineEdit edit;
  PhoneInputFormatter::attach(&edit);

  QTest::keyClicks(&edit, QStringLiteral("9"));
  EXPECT_EQ(edit.text(), QStringLiteral("8 (9"));
  QTest::keyClicks(&edit, QStringLiteral("000"));
  EXPECT_EQ(edit.text(), QStringLiteral("8 (900) 0"));

  // Backspace removes only the parenthesis, so the digits stay 89000 and the mask puts it back;
  // the caret moves from 7 to the end, 9.
  edit.setCursorPosition(7);  // just after ")"
  QTest::keyClick(&edit, Qt::Key_Backspace);
  EXPECT_EQ(edit.text(), QStringLiteral("8 (900) 0"));
  EXPECT_EQ(edit.cursorPosition(), 9);

  // Five digits plus these seven make twelve, so the final 9 is dropped.
  QTest::keyClicks(&edit, QStringLiteral("0000019"));
  EXPECT_EQ(edit.text(), QStringLiteral("8 (900) 000-00-01"));
}

}  // namespace
