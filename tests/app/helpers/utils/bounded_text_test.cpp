// Outside texts bounded before layout: eliding a long text shows what eliding it whole shows, a label's
// text is cut to its bound with places to break every long run, never inside a character, a shown
// text keeps ordinary text whole and cuts where characters, lines, bidirectional controls or combining
// marks reach their bounds, and a label is bounded as its kind of text and marked with it.

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QLabel>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helpers/utils/bounded_text.h"
#include "support/shown_bounds.h"

namespace {

constexpr QChar kZeroWidthSpace(0x200B);

QString repeated(const QString& piece, int times) {
  QString text;
  for (int i = 0; i < times; ++i) text += piece;
  return text;
}

QString withoutBreaks(QString text) {
  return text.remove(kZeroWidthSpace);
}

TEST(BoundedTextTest, ElidingALongTextShowsWhatElidingItWholeShows) {
  QFont font;
  font.setPixelSize(14);
  const QFontMetrics metrics(font);
  const QFontMetricsF metricsF(font);
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"a short name that fits", QStringLiteral("Склад №1")},
      {"letters without a space", QString(20000, u'w')},
      {"words", repeated(QStringLiteral("Главный склад "), 2000)},
      {"pairs of surrogates", repeated(QStringLiteral("\U0001F4E6"), 10000)},
      {"letters with combining marks", repeated(QStringLiteral("е\u0301"), 10000)},
      {"narrow letters", QString(20000, u'i')},
  };
  for (const auto& c : cases) {
    for (int width : {0, 1, 40, 300, 1200}) {
      SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(width) + " px");
      EXPECT_EQ(elidedToWidth(metrics, c.text, width), metrics.elidedText(c.text, Qt::ElideRight, width));
      EXPECT_EQ(elidedToWidth(metricsF, c.text, qreal(width)),
                metricsF.elidedText(c.text, Qt::ElideRight, qreal(width)));
    }
  }
}

TEST(BoundedTextTest, ALabelTextIsCutToItsBoundAndLongRunsGetPlacesToBreak) {
  const QString unbroken(100, u'x');
  const QString piece(kUnbrokenRunPiece, u'x');
  const QString pieces = QStringList(5, piece).join(kZeroWidthSpace);
  const QString words = repeated(QStringLiteral("склад "), 3000);  // 18,000 characters
  const struct {
    const char* name;
    QString text;
    std::optional<int> maxLines;
    QString expected;  // empty: checked below by its properties
  } cases[] = {
      {"a short text", QStringLiteral("Склад №1\nвторая строка"), std::nullopt,
       QStringLiteral("Склад №1\nвторая строка")},
      {"a run as long as the bound", QString(kMaxUnbrokenRun, u'x'), std::nullopt,
       QString(kMaxUnbrokenRun, u'x')},
      {"a longer run", unbroken, std::nullopt, pieces},
      {"a longer run between words", QStringLiteral("ab ") + unbroken + QStringLiteral(" cd"), std::nullopt,
       QStringLiteral("ab ") + pieces + QStringLiteral(" cd")},
      {"words past the bound", words, std::nullopt, words.left(kMaxLabelTextLength - 1) + QChar(0x2026)},
      {"words within two lines", words, 2, lineLimitedText(words, 2)},
      {"pairs of surrogates", repeated(QStringLiteral("\U0001D400"), 55), std::nullopt, QString()},
      {"letters with combining marks", repeated(QStringLiteral("е\u0301"), 55), std::nullopt, QString()},
      {"a megabyte without a space", QString(1 << 20, u'w'), std::nullopt, QString()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const QString bounded = boundedLabelText(c.text, c.maxLines);
    if (!c.expected.isEmpty()) {
      EXPECT_EQ(bounded, c.expected);
      continue;
    }
    // What is shown is the start of the text, with places to break between whole characters.
    const QString shown = withoutBreaks(bounded);
    EXPECT_LE(shown.size(), kMaxLabelTextLength);
    EXPECT_TRUE(c.text.startsWith(shown.endsWith(QChar(0x2026)) ? shown.chopped(1) : shown));
    qsizetype run = 0;
    for (qsizetype i = 0; i < bounded.size(); ++i) {
      if (bounded.at(i) != kZeroWidthSpace) {
        ++run;
        continue;
      }
      ASSERT_GT(i, 0);
      ASSERT_LT(i + 1, bounded.size());
      EXPECT_FALSE(bounded.at(i - 1).isHighSurrogate()) << i;
      EXPECT_FALSE(bounded.at(i + 1).isMark()) << i;
      EXPECT_LE(run, kUnbrokenRunPiece + 1) << i;
      run = 0;
    }
    EXPECT_LE(run, kUnbrokenRunPiece + 1);
    EXPECT_GT(bounded.size(), shown.size()) << "no place to break";
  }
}

TEST(BoundedTextTest, AShownTextIsWholeUntilItReachesABound) {
  const QChar ellipsis(0x2026);
  const QString lines199 = repeated(QStringLiteral("строка\n"), 199) + QStringLiteral("конец");
  const QString hebrew = repeated(QStringLiteral("\u200Fשלום 12 "), kMaxShownBidiControls);
  const QString marks = QStringLiteral("a") + QString(kMaxShownMarkRun, QChar(0x0301));
  const QString pairMarks = QStringLiteral("a") + repeated(QStringLiteral("\U0001D165"), 40);
  const QString pair = QStringLiteral("\U0001F4E6");
  const struct {
    const char* name;
    QString text;
    ShownBound bound;
    QString expected;
  } cases[] = {
      {"a short text", QStringLiteral("Склад №1\nвторая строка"), kShownTextBound,
       QStringLiteral("Склад №1\nвторая строка")},
      {"as many lines as the bound", lines199, kShownTextBound, lines199},
      {"lines ending in CR LF", repeated(QStringLiteral("строка\r\n"), 199), kShownTextBound,
       repeated(QStringLiteral("строка\r\n"), 199)},
      {"a line more", lines199 + QStringLiteral("\nещё"), kShownTextBound, lines199 + ellipsis},
      // Cut before the pair, not between its halves: a lone carriage return is a break of its own.
      {"CR LF lines past the bound", repeated(QStringLiteral("x\r\n"), 300), kShownTextBound,
       repeated(QStringLiteral("x\r\n"), 199) + QStringLiteral("x") + ellipsis},
      {"many short lines", repeated(QStringLiteral("x\n"), 100000), kShownTextBound,
       repeated(QStringLiteral("x\n"), 199) + QStringLiteral("x") + ellipsis},
      {"line separators", repeated(QStringLiteral("x\u2028"), 300), kShownTextBound,
       repeated(QStringLiteral("x\u2028"), 199) + QStringLiteral("x") + ellipsis},
      {"a value's lines", repeated(QStringLiteral("x\n"), 100), kShownValueBound,
       repeated(QStringLiteral("x\n"), 19) + QStringLiteral("x") + ellipsis},
      {"a value's characters", QString(5000, u'w'), kShownValueBound,
       QString(kShownValueBound.length - 1, u'w') + ellipsis},
      {"characters past the bound", QString(20000, u'w'), kShownTextBound,
       QString(kMaxLabelTextLength - 1, u'w') + ellipsis},
      {"a pair at the bound", QString(kShownValueBound.length - 2, u'w') + repeated(pair, 2),
       kShownValueBound, QString(kShownValueBound.length - 2, u'w') + ellipsis},
      {"right-to-left marks as many as the bound", hebrew, kShownTextBound, hebrew},
      {"a control more", hebrew + QStringLiteral("\u202Eabc"), kShownTextBound, hebrew + ellipsis},
      {"controls never closed", repeated(QStringLiteral("\u202Eabc \u2067d "), 1000), kShownTextBound,
       repeated(QStringLiteral("\u202Eabc \u2067d "), kMaxShownBidiControls / 2) + ellipsis},
      {"a letter with as many marks as the bound", marks + QStringLiteral(" b"), kShownTextBound,
       marks + QStringLiteral(" b")},
      {"letters with marks each", repeated(QStringLiteral("е\u0301"), 3000), kShownTextBound,
       repeated(QStringLiteral("е\u0301"), 3000)},
      {"a mark more", marks + QChar(0x0300) + QStringLiteral(" b"), kShownTextBound, marks + ellipsis},
      {"marks outside the basic plane", pairMarks, kShownTextBound,
       pairMarks.left(1 + 2 * kMaxShownMarkRun) + ellipsis},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(shownOutsideText(c.text, c.bound), c.expected);
  }
}

TEST(BoundedTextTest, ALabelAndAOneLineValueShowTheirBoundedStart) {
  const QString manyLines = repeated(QStringLiteral("x\n"), 100000);
  // A label: its lines within the bound, or within its own line limit, with places to break long runs.
  EXPECT_EQ(boundedLabelText(manyLines), shownOutsideText(manyLines));
  EXPECT_EQ(boundedLabelText(manyLines, 2), QStringLiteral("x\nx") + QChar(0x2026));
  EXPECT_EQ(boundedLabelText(manyLines, std::nullopt, kShownValueBound),
            shownOutsideText(manyLines, kShownValueBound));
  // A value on one line: its breaks read as spaces, its length a value's.
  EXPECT_EQ(shownOneLine(QStringLiteral("ул. Ленина, 1\r\nкорп. 2\u2028кв. 3")),
            QStringLiteral("ул. Ленина, 1  корп. 2 кв. 3"));
  const QString one = shownOneLine(manyLines);
  EXPECT_EQ(one.size(), kShownValueBound.length);
  EXPECT_FALSE(one.contains(u'\n'));
  // A shorter one (a pill's code) within its own length.
  EXPECT_EQ(shownOneLine(manyLines, 6), QStringLiteral("x x x") + QChar(0x2026));
  EXPECT_EQ(shownOneLine(QStringLiteral("ACTIVE"), 6), QStringLiteral("ACTIVE"));
}

// A label given a text through the bounded place shows it within its kind's bound, an ordinary text of
// that kind whole, and carries the kind it was bounded as, which the tests' net holds it to; a one-line
// value holds no line break. A field the user fills again holds no kind.
TEST(BoundedTextTest, ALabelIsBoundedAsItsKindAndMarkedWithIt) {
  const struct {
    const char* name;
    QString text;
  } hostile[] = {
      {"a long line", QString(50000, u'w')},
      {"many short lines", repeated(QStringLiteral("x\n"), 5000)},
      {"controls never closed", repeated(QStringLiteral("\u202Eabc "), 500)},
  };
  for (const ShownTextKind kind : {ShownTextKind::text, ShownTextKind::value, ShownTextKind::message}) {
    const ShownBound bound = shownBoundOf(kind);
    SCOPED_TRACE(bound.length);
    QLabel label;
    EXPECT_EQ(markedShownKind(&label), std::nullopt);
    for (const auto& c : hostile) {
      SCOPED_TRACE(c.name);
      setShownText(&label, c.text, kind);
      EXPECT_TRUE(test::withinShownBound(label.text(), bound));
      EXPECT_EQ(markedShownKind(&label), kind);
    }
    // An ordinary text of the kind's length and lines is shown whole.
    const QString ordinary =
        repeated(QStringLiteral("строка\n"), bound.lines - 1) + QString(bound.length - 7 * bound.lines, u'я');
    setShownText(&label, ordinary, kind);
    EXPECT_EQ(withoutBreaks(label.text()), ordinary);
  }

  QLabel line;
  for (const auto& c : hostile) {
    SCOPED_TRACE(c.name);
    setShownLine(&line, c.text, 300);
    EXPECT_TRUE(test::withinOneShownLine(line.text()));
    EXPECT_LE(line.fontMetrics().horizontalAdvance(line.text()), 300);
    EXPECT_EQ(markedShownKind(&line), ShownTextKind::value);
  }
  clearShownKind(&line);
  EXPECT_EQ(markedShownKind(&line), std::nullopt);
}

}  // namespace
