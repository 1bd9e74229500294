// Outside texts bounded before layout: eliding a long text shows what eliding it whole shows, and a
// label's text is cut to its bound with places to break every long run, never inside a character.

#include <QFont>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "helpers/utils/bounded_text.h"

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

}  // namespace
