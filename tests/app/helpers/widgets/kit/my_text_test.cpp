#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <ctime>
#include <functional>
#include <iostream>
#include <limits>
#include <map>
#include <memory>
#include <utility>
#include <vector>

#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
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
// three widths), and a selectable one each time twice. They cost about one layout now, the kit's label
// and the plain measured label of a dialog's field alike: the height at eighty average characters, which
// a layout asks for anyway.
TEST_F(MyTextTest, TheHintsOfALongWrappedLabelCostAboutOneLayout) {
  QString text;
  for (int i = 0; text.size() < kMaxLabelTextLength; ++i) text += QChar(u'a' + i % 26);
  const struct {
    const char* name;
    std::function<QLabel*()> make;
  } labels[] = {
      {"the kit's label", [&] { return new DataLabel(text, MyTextType::bodyMedium, {}); }},
      {"a dialog's field", [&] { return new MeasuredLabel(ShownTextKind::text, text); }},
  };
  for (const auto& kind : labels) {
    SCOPED_TRACE(kind.name);
    // A label measures a width once, so each run takes a new one; the smaller figure of three runs
    // counts, as a run beside other programs may lose the processor's caches halfway through one measure.
    qint64 hintsMs = std::numeric_limits<qint64>::max();
    qint64 widthsMs = std::numeric_limits<qint64>::max();
    for (int run = 0; run < 3; ++run) {
      std::unique_ptr<QLabel> label(kind.make());
      label->setWordWrap(true);
      label->setTextInteractionFlags(Qt::TextSelectableByMouse);
      qint64 started = layoutCpuMs();
      const QSize hint = label->sizeHint();
      const QSize minimum = label->minimumSizeHint();
      hintsMs = std::min(hintsMs, layoutCpuMs() - started);
      started = layoutCpuMs();
      for (const int width : {300, 400, 500}) (void)label->heightForWidth(width);
      widthsMs = std::min(widthsMs, layoutCpuMs() - started);
      EXPECT_EQ(hint.height(), label->heightForWidth(hint.width()));
      EXPECT_LT(minimum.width(), hint.width());
      EXPECT_LE(minimum.height(), 2 * label->fontMetrics().lineSpacing());
    }
    std::cout << "  " << kind.name << ": hints " << hintsMs << " ms, three more widths " << widthsMs << " ms"
              << std::endl;
    EXPECT_LE(hintsMs, std::max<qint64>(widthsMs * 3 / 2, 10));
  }
}

// A wrapped label measures its heights apart from what it shows, as QLabel measures them: a height one
// pixel short cuts the last line of a name or a comment. Every width of each text gets the height a
// QLabel of the same text, font and margins gives it, selectable or not.
TEST_F(MyTextTest, AMeasuredLabelGivesEveryWidthTheHeightQLabelGivesIt) {
  const QString words = QStringLiteral("Склад готовой продукции на Ленина, секция ");
  const struct {
    const char* name;
    QString text;
  } texts[] = {
      {"a word", QStringLiteral("Документы")},
      {"a name of two lines", QStringLiteral("ООО «Север»\nИНН 7701234567")},
      {"a long comment", words.repeated(120)},
      {"paragraphs and an empty line", words.repeated(8) + QStringLiteral("\n\n") + words.repeated(5)},
      {"an unbroken run", boundedLabelText(QString(3000, u'w'))},
      {"a line break of Unicode", words + QChar::LineSeparator + words},
  };
  const struct {
    const char* name;
    bool selectable;
    QMargins margins;
    int margin;
    int minimumHeight;
  } setups[] = {
      {"plain", false, {}, 0, 0},
      {"selectable", true, {}, 0, 0},
      {"with margins", false, {3, 5, 7, 9}, 2, 0},
      {"selectable with margins", true, {3, 5, 7, 9}, 2, 0},
      {"with a minimum height", true, {}, 0, 60},
  };
  QFont font = QLabel().font();
  font.setPixelSize(13);
  for (const auto& text : texts) {
    for (const auto& setup : setups) {
      SCOPED_TRACE(std::string(text.name) + ", " + setup.name);
      const auto configure = [&](QLabel& label) {
        label.setTextFormat(Qt::PlainText);
        label.setText(text.text);
        label.setWordWrap(true);
        label.setFont(font);
        label.setContentsMargins(setup.margins);
        label.setMargin(setup.margin);
        label.setMinimumHeight(setup.minimumHeight);
        if (setup.selectable) label.setTextInteractionFlags(Qt::TextSelectableByMouse);
      };
      MeasuredLabel measured;
      QLabel plain;
      configure(measured);
      configure(plain);
      for (const int width : {1, 40, 97, 160, 333, 640, 2000}) {
        EXPECT_EQ(measured.heightForWidth(width), plain.heightForWidth(width)) << "width " << width;
      }
    }
  }
}

// A kit text of another user's long text is asked its height and its lines at one width again and again
// (by its layouts, and at each paint); each laid all of it out. A width is laid out once, and again only
// when the text or its style changes.
TEST_F(MyTextTest, AKitTextLaysAWidthOutOnceUntilItsTextOrStyleChanges) {
  QString text;
  while (text.size() < kMaxLabelTextLength) text += QStringLiteral("слово word ");
  MyTextOptions literal;
  literal.literal = true;
  MyText shown(text, MyTextType::bodyMedium, literal);
  shown.resize(320, 2000);
  qint64 started = layoutCpuMs();
  const int measured = shown.heightForWidth(320);
  const qint64 firstMs = layoutCpuMs() - started;
  started = layoutCpuMs();
  for (int i = 0; i < 20; ++i) {
    EXPECT_EQ(shown.heightForWidth(320), measured);
    EXPECT_FALSE(shown.visibleLines().isEmpty());
  }
  const qint64 againMs = layoutCpuMs() - started;
  std::cout << "  first " << firstMs << " ms, twenty more heights and lines " << againMs << " ms"
            << std::endl;
  EXPECT_LE(againMs, std::max<qint64>(firstMs, 5)) << "the width was laid out again";

  // What it was laid out with changed: laid out anew, as a new text of the same would be.
  const auto fresh = [&](const QString& other, const MyTextOptions& options) {
    return MyText(other, MyTextType::bodyMedium, options).heightForWidth(320);
  };
  shown.setText(QStringLiteral("short"));
  EXPECT_EQ(shown.heightForWidth(320), fresh(QStringLiteral("short"), literal));
  shown.setText(text);
  EXPECT_EQ(shown.heightForWidth(320), measured);
  MyTextStyle::setFontFamily(QStringLiteral("DejaVu Sans"));
  emit AppStyle::notifier()->restyled();
  EXPECT_EQ(shown.heightForWidth(320), fresh(text, literal));
}

// A one-line label of a value shows one line whatever breaks the value holds: the font's eliding keeps a
// line break, and a title of many short lines showed as many lines as fitted its width.
TEST_F(MyTextTest, AnElidedLabelShowsItsValueOnOneLine) {
  const struct {
    const char* name;
    QString text;
  } cases[] = {
      {"line feeds", QStringLiteral("Отчёт\nпо остаткам\nпустой")},
      {"carriage returns", QStringLiteral("Отчёт\r\nпо остаткам\rпустой")},
      {"separators", QStringLiteral("Отчёт") + QChar::LineSeparator + QStringLiteral("пустой") +
                         QChar::ParagraphSeparator + QStringLiteral("x")},
      {"many short lines", QStringLiteral("x\n").repeated(5000)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ElidedDataLabel label(c.text, MyTextType::bodyMedium, {});
    label.resize(400, 200);
    EXPECT_EQ(measureShownText(label.text()).lines, 1) << label.text().left(40).toStdString();
    EXPECT_LT(label.sizeHint().height(), 2 * label.fontMetrics().lineSpacing());
    EXPECT_EQ(markedShownKind(&label), ShownTextKind::value);
    EXPECT_EQ(label.fullText(), c.text);
  }
}

// Long texts of a comment's length, in the shapes whose lines break differently: Russian prose, English
// words whose pairs the font kerns, signs the font shapes by their neighbours broken every twenty, and
// paragraphs with a line separator.
std::vector<std::pair<const char*, QString>> longTexts() {
  QString signs;
  while (signs.size() < 2000) signs += QStringLiteral(">>>>>>>>>>");
  return {
      {"Russian prose",
       QStringLiteral("Склад готовой продукции на Ленина, секция номер семь; ").repeated(28)},
      {"kerned English", QStringLiteral("AVAST To Tyre WAVE LTV Yay, \"quoted\" (p.f.) ").repeated(34)},
      {"signs broken every twenty", boundedLabelText(signs)},
      {"paragraphs", QStringLiteral("Отчёт по остаткам ").repeated(30) + QStringLiteral("\n\n") +
                         QStringLiteral("word ").repeated(60) + QChar::LineSeparator +
                         QStringLiteral("ещё строка ").repeated(40)},
  };
}

// A label of the text as a comment shows it: plain, wrapped, selectable by the mouse.
void showAsComment(QLabel& label, const QString& text, const QFont& font) {
  label.setTextFormat(Qt::PlainText);
  label.setText(text);
  label.setWordWrap(true);
  label.setFont(font);
  label.setTextInteractionFlags(Qt::TextSelectableByMouse);
}

// A long selectable text keeps each width's lines for the widths some pixels apart at which they break
// the same: a window's layouts ask for several as they settle, and each laid the whole text out. Every
// width gets the height a QLabel of the text gives it, asked in either order.
TEST_F(MyTextTest, ALongTextsHeightsAtWidthsSomePixelsApartAreTheOnesQLabelGives) {
  QFont font = QLabel().font();
  font.setPixelSize(14);
  for (const auto& [name, text] : longTexts()) {
    SCOPED_TRACE(name);
    const auto configure = [&](QLabel& label) { showAsComment(label, text, font); };
    QLabel plain;
    configure(plain);
    std::map<int, int> expected;
    for (int width = 400; width <= 560; width += 2) expected[width] = plain.heightForWidth(width);
    MeasuredLabel down;
    MeasuredLabel up;
    configure(down);
    configure(up);
    for (auto it = expected.rbegin(); it != expected.rend(); ++it) {
      EXPECT_EQ(down.heightForWidth(it->first), it->second) << "width " << it->first;
    }
    for (const auto& [width, height] : expected)
      EXPECT_EQ(up.heightForWidth(width), height) << "width " << width;
  }
}

// A long text selectable by the mouse is drawn from the document it is measured in: it looks as QLabel
// draws it, its selection too, and placed as QLabel places it in a label taller than its text.
TEST_F(MyTextTest, ALongSelectableTextIsDrawnAsQLabelDrawsIt) {
  QFont font = QLabel().font();
  font.setPixelSize(14);
  const QString text = longTexts().front().second;
  const struct {
    const char* name;
    int extraHeight;
    int selectionStart;
    int selectionLength;
  } cases[] = {
      {"as tall as its text", 0, -1, 0},
      {"a selection", 0, 40, 300},
      {"taller than its text", 60, 15, 20},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto configure = [&](QLabel& label) {
      showAsComment(label, text, font);
      label.setContentsMargins(3, 4, 5, 6);
      QPalette colours = label.palette();
      colours.setColor(QPalette::WindowText, QColor(0x20, 0x60, 0xa0));
      label.setPalette(colours);
    };
    QLabel plain;
    MeasuredLabel measured;
    configure(plain);
    configure(measured);
    const QSize size(480, plain.heightForWidth(480) + c.extraHeight);
    for (QLabel* label : {static_cast<QLabel*>(&plain), static_cast<QLabel*>(&measured)}) {
      label->resize(size);
      if (c.selectionStart >= 0) label->setSelection(c.selectionStart, c.selectionLength);
    }
    const QImage expected = plain.grab().toImage();
    EXPECT_EQ(measured.grab().toImage(), expected);
  }
}

// Until it is shown a long text's heights are estimated from its characters (a window is laid out at
// widths it is not shown at before it shows); shown, it has the height QLabel gives the width it got.
TEST_F(MyTextTest, AShownLongTextHasTheHeightOfItsWidth) {
  for (const auto& [name, text] : longTexts()) {
    SCOPED_TRACE(name);
    QWidget window;
    auto* column = new QVBoxLayout(&window);
    MyTextOptions options;
    options.kind = ShownTextKind::text;
    auto* label = new DataLabel(text, MyTextType::bodyMedium, options);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    column->addWidget(label);
    column->addStretch(1);
    window.resize(520, 4000);
    window.show();
    for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    QLabel plain;
    showAsComment(plain, label->text(), label->font());
    EXPECT_EQ(label->height(), plain.heightForWidth(label->width()));
  }
}

}  // namespace
