#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <iostream>
#include <limits>
#include <memory>

#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/data_label.h"
#include "helpers/widgets/kit/my_text.h"
#include "helpers/widgets/kit/my_text_style.h"
#include "support/ui_test_support.h"

namespace {

class MyTextTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
  void TearDown() override {
    MyTextStyle::resetFontStyles();
    MyTextStyle::setFontFamily(QStringLiteral("Inter"));
    test::resetAppearance();
  }
};

TEST_F(MyTextTest, EveryRoleHasItsSizeDrawnWeightAndLetterSpacing) {
  struct Case {
    MyTextType type;
    const char* name;
    int size;
    int drawnWeight;  // the role's weight, one step lighter
    double letterSpacing;
  };
  const Case cases[] = {
      {MyTextType::displayLarge, "displayLarge", 57, 400, -0.25},
      {MyTextType::displayMedium, "displayMedium", 45, 400, 0},
      {MyTextType::displaySmall, "displaySmall", 36, 400, 0},
      {MyTextType::headlineLarge, "headlineLarge", 32, 400, -0.2},
      {MyTextType::headlineMedium, "headlineMedium", 28, 400, -0.15},
      {MyTextType::headlineSmall, "headlineSmall", 26, 400, 0},
      {MyTextType::titleLarge, "titleLarge", 22, 400, 0},
      {MyTextType::titleMedium, "titleMedium", 16, 400, 0.1},
      {MyTextType::titleSmall, "titleSmall", 14, 400, 0.1},
      {MyTextType::labelLarge, "labelLarge", 14, 500, 0.1},
      {MyTextType::labelMedium, "labelMedium", 12, 500, 0.5},
      {MyTextType::labelSmall, "labelSmall", 11, 500, 0.5},
      {MyTextType::bodyLarge, "bodyLarge", 16, 400, 0.5},
      {MyTextType::bodyMedium, "bodyMedium", 14, 400, 0.25},
      {MyTextType::bodySmall, "bodySmall", 12, 400, 0.4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MyText text(QStringLiteral("Sample"), c.type);
    const QFont font = text.font();
    EXPECT_EQ(font.family(), QStringLiteral("Inter"));
    EXPECT_EQ(font.pixelSize(), c.size);
    EXPECT_EQ(font.weight(), c.drawnWeight);
    EXPECT_DOUBLE_EQ(text.textStyle().letterSpacing, c.letterSpacing);
    EXPECT_NEAR(font.letterSpacing(), c.letterSpacing, 1.0 / 64);
    EXPECT_EQ(font.letterSpacingType(), QFont::AbsoluteSpacing);
    EXPECT_EQ(text.textStyle().color, AppTheme::theme().onSurface);
  }
}

TEST_F(MyTextTest, AskedWeightsAreDrawnOneStepLighterAndUnknownOnesInTheDefaultWeight) {
  const std::pair<int, int> table[] = {{100, 100}, {200, 200}, {300, 300}, {400, 300}, {500, 400},
                                       {600, 500}, {700, 600}, {800, 700}, {900, 800}};
  for (const auto& [asked, drawn] : table) {
    SCOPED_TRACE(asked);
    MyTextOptions options;
    options.fontWeight = asked;
    EXPECT_EQ(MyText(QStringLiteral("x"), MyTextType::bodyMedium, options).font().weight(), drawn);
  }
  MyTextOptions odd;
  odd.fontWeight = 450;
  EXPECT_EQ(MyText(QStringLiteral("x"), MyTextType::bodyMedium, odd).font().weight(), QFont::Normal);
}

TEST_F(MyTextTest, BeforeTheResetOnlySizesAreKnown) {
  MyTextStyle::resetForTesting();
  MyText text(QStringLiteral("x"), MyTextType::labelLarge);
  EXPECT_EQ(text.font().pixelSize(), 14);
  EXPECT_EQ(text.font().weight(), QFont::Normal) << "weight 500 has no drawn weight yet";
  EXPECT_DOUBLE_EQ(text.textStyle().letterSpacing, 0.15);
  EXPECT_EQ(text.font().family(), QStringLiteral("IBM Plex Sans"));
}

TEST_F(MyTextTest, GetStyleDefaultsAndMuting) {
  EXPECT_EQ(MyTextStyle::getStyle().font.pixelSize(), 40);
  const QColor red(200, 0, 0);
  TextStyleOptions muted;
  muted.color = red;
  muted.muted = true;
  EXPECT_EQ(MyTextStyle::getStyle(muted).color.alpha(), 200);
  muted.xMuted = true;
  EXPECT_EQ(MyTextStyle::getStyle(muted).color.alpha(), 160) << "xMuted wins over muted";
  EXPECT_EQ(MyTextStyle::getStyle(muted).color.rgb(), red.rgb());

  const TextStyle body = MyTextStyle::bodyMedium(std::nullopt, 600);
  EXPECT_EQ(body.font.pixelSize(), 14);
  EXPECT_EQ(body.font.weight(), 500);
  EXPECT_DOUBLE_EQ(body.letterSpacing, 0.25);
}

TEST_F(MyTextTest, FollowsTheThemeByItself) {
  MyText text(QStringLiteral("x"));
  test::switchTheme(ThemeMode::dark);
  EXPECT_EQ(text.textStyle().color, QColor::fromRgb(0xD7D7D7));
  test::switchTheme(ThemeMode::light);
  EXPECT_EQ(text.textStyle().color, AppTheme::lightTheme().onSurface);
}

TEST_F(MyTextTest, WrapsLimitsLinesAndCutsWithAnEllipsis) {
  const QString words = QStringLiteral("alpha beta gamma delta epsilon zeta eta theta iota kappa");
  MyTextOptions options;
  options.maxLines = 2;
  options.overflow = TextOverflow::ellipsis;
  MyText text(words, MyTextType::bodyMedium, options);
  const int width = int(QFontMetricsF(text.font()).horizontalAdvance(QStringLiteral("alpha beta gamma")) + 2);
  text.resize(width, 200);
  const QStringList lines = text.visibleLines();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0], QStringLiteral("alpha beta gamma"));
  EXPECT_TRUE(lines[1].endsWith(QChar(0x2026))) << lines[1].toStdString();
  EXPECT_LE(QFontMetricsF(text.font()).horizontalAdvance(lines[1]), width);

  MyText wrapping(words);
  wrapping.resize(width, 400);
  EXPECT_GE(wrapping.visibleLines().size(), 4);
  EXPECT_GT(wrapping.heightForWidth(width), wrapping.heightForWidth(2000));

  MyTextOptions tall;
  tall.height = 2.0;
  MyText spaced(QStringLiteral("one\ntwo"), MyTextType::bodyMedium, tall);
  EXPECT_EQ(spaced.sizeHint().height(), 56) << "two lines of twice the 14 px size";
}

// A wrapping text given the width it asks for shows on one line, and given its minimum, one word a line:
// the font's advance of a word falls short of what the layout needs by up to a pixel where the role has
// letter spacing, and the journal entry's "Documents" in its header showed as "Document" / "s".
TEST_F(MyTextTest, AWrappingTextAtTheWidthItAsksForKeepsItsWordsWhole) {
  struct Case {
    const char* text;
    MyTextType type;
    int weight;
  };
  const Case cases[] = {
      {"Documents", MyTextType::bodySmall, 600},
      {"Документы", MyTextType::bodySmall, 600},
      {"Download all", MyTextType::bodyMedium, 400},
      {"Receiving organisation", MyTextType::labelLarge, 500},
      {"Приходная накладная", MyTextType::labelSmall, 600},
      {"Journal entry", MyTextType::titleLarge, 600},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    MyTextOptions options;
    options.fontWeight = c.weight;
    const QString words = QString::fromUtf8(c.text);
    MyText text(words, c.type, options);
    text.resize(text.sizeHint());
    EXPECT_EQ(text.visibleLines(), QStringList{words});
    text.resize(text.minimumSizeHint().width(), 400);
    EXPECT_EQ(text.visibleLines(), words.split(u' '));
  }
}

qint64 layoutCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return qint64(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

// A megabyte without a space in a label of a few lines: laid out whole, it held the window for tens of
// seconds; only what the lines can show is laid out.
TEST_F(MyTextTest, LineLimitedLabelsLayOutAMegabyteWordInBoundedTime) {
  const QString word(1024 * 1024, u'w');
  MyTextOptions threeLines;
  threeLines.maxLines = 3;
  threeLines.overflow = TextOverflow::ellipsis;
  struct Case {
    const char* name;
    std::function<QWidget*()> make;
  };
  const Case cases[] = {
      {"a wrapped data label",
       [&] {
         auto* label = new DataLabel(word, MyTextType::bodySmall, threeLines);
         label->setWordWrap(true);
         return label;
       }},
      {"a kit text", [&] { return new MyText(word, MyTextType::bodySmall, threeLines); }},
      {"a kit text that does not wrap",
       [&] {
         MyTextOptions hard = threeLines;
         hard.softWrap = false;
         return new MyText(word, MyTextType::bodySmall, hard);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const qint64 started = layoutCpuMs();
    std::unique_ptr<QWidget> widget(c.make());
    widget->resize(320, 200);
    (void)widget->sizeHint();
    (void)widget->minimumSizeHint();
    (void)widget->heightForWidth(320);
    widget->show();
    widget->grab();
    const qint64 ms = layoutCpuMs() - started;
    std::cout << "  " << c.name << ": " << ms << " ms" << std::endl;
    EXPECT_LT(ms, 2000);
    EXPECT_LE(widget->sizeHint().height(), 200);
  }
}

// A wrapped label of another user's long text is asked its height for one width again and again by the
// layouts it sits in; each answer laid out and shaped all of it (the issue card's fifty comments held the
// window for seconds). A width is measured once, and again only when what it was measured with changes.
TEST_F(MyTextTest, AWrappedLabelMeasuresAWidthOnceUntilItsTextFontOrMarginsChange) {
  QString markup;
  while (markup.size() < kMaxLabelTextLength) markup += QStringLiteral("<span style=\"color:red\">[x] ");
  DataLabel label(markup, MyTextType::bodyMedium, {});
  label.setWordWrap(true);
  qint64 started = layoutCpuMs();
  const int measured = label.heightForWidth(320);
  const qint64 firstMs = layoutCpuMs() - started;
  started = layoutCpuMs();
  for (int i = 0; i < 20; ++i) EXPECT_EQ(label.heightForWidth(320), measured);
  const qint64 againMs = layoutCpuMs() - started;
  std::cout << "  first " << firstMs << " ms, twenty more " << againMs << " ms" << std::endl;
  EXPECT_LE(againMs, std::max<qint64>(firstMs, 5)) << "the width was laid out again";

  // What it was measured with changed: measured anew, as a new label of the same would be.
  const auto fresh = [](const QString& text, const QFont& font, const QMargins& margins) {
    DataLabel other(text, MyTextType::bodyMedium, {});
    other.setWordWrap(true);
    other.setFont(font);
    other.setContentsMargins(margins);
    return other.heightForWidth(320);
  };
  label.setText(QStringLiteral("short"));
  EXPECT_EQ(label.heightForWidth(320), fresh(QStringLiteral("short"), label.font(), label.contentsMargins()));
  label.setText(markup.left(2000));
  QFont larger = label.font();
  larger.setPixelSize(larger.pixelSize() > 0 ? larger.pixelSize() * 2 : 30);
  const int before = label.heightForWidth(320);
  label.setFont(larger);
  EXPECT_GT(label.heightForWidth(320), before);
  EXPECT_EQ(label.heightForWidth(320), fresh(label.text(), larger, {}));
  label.setContentsMargins(0, 40, 0, 0);
  EXPECT_EQ(label.heightForWidth(320), fresh(label.text(), larger, QMargins(0, 40, 0, 0)));
}

// The size hints of a wrapped label of a long text: QLabel laid the whole text out three times for them,
// once at no width, where every character is a line of its own (over twice the cost of the height for
// three widths). They cost about one layout now: the height at eighty average characters, which a layout
// asks for anyway.
TEST_F(MyTextTest, TheHintsOfALongWrappedLabelCostAboutOneLayout) {
  QString text;
  for (int i = 0; text.size() < kMaxLabelTextLength; ++i) text += QChar(u'a' + i % 26);
  // A label measures a width once, so each run takes a new one; the smaller figure of three runs counts,
  // as a run beside other programs may lose the processor's caches halfway through one measure.
  qint64 hintsMs = std::numeric_limits<qint64>::max();
  qint64 widthsMs = std::numeric_limits<qint64>::max();
  for (int run = 0; run < 3; ++run) {
    DataLabel label(text, MyTextType::bodyMedium, {});
    label.setWordWrap(true);
    label.setTextInteractionFlags(Qt::TextSelectableByMouse);
    qint64 started = layoutCpuMs();
    const QSize hint = label.sizeHint();
    const QSize minimum = label.minimumSizeHint();
    hintsMs = std::min(hintsMs, layoutCpuMs() - started);
    started = layoutCpuMs();
    for (const int width : {300, 400, 500}) (void)label.heightForWidth(width);
    widthsMs = std::min(widthsMs, layoutCpuMs() - started);
    EXPECT_EQ(hint.height(), label.heightForWidth(hint.width()));
    EXPECT_LT(minimum.width(), hint.width());
    EXPECT_LE(minimum.height(), 2 * label.fontMetrics().lineSpacing());
  }
  std::cout << "  hints " << hintsMs << " ms, three more widths " << widthsMs << " ms" << std::endl;
  EXPECT_LE(hintsMs, std::max<qint64>(widthsMs * 3 / 2, 10));
}

}  // namespace
