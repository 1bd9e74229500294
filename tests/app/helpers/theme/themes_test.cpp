/*
 * Pins the colours and sizes of the light and dark themes and follows a theme change through the
 * program. A switch replaces the current palettes, then listeners are notified, and widgets built
 * on ThemeRebuildMixin rebuild on a later turn of the event loop. The theme belongs to the whole
 * process, so the fixture resets it before and after each test.
 */
#include <QApplication>
#include <QFontDatabase>
#include <QWidget>

#include <gtest/gtest.h>

#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/theme_rebuild_mixin.h"
#include "support/ui_test_support.h"

namespace {

class ThemesTest : public ::testing::Test {
 protected:
  void SetUp() override { test::resetAppearance(); }
  void TearDown() override { test::resetAppearance(); }
};

// Opaque colours come out as #RRGGBB and others as #AARRGGBB, alpha first: "#331E88E5" is 1E88E5
// with alpha 0x33, or 51 of 255. An expected value with six digits therefore also states that the
// colour is opaque. QColor::name gives lower case, hence toUpper.
QString hex(const QColor& c) {
  return c.alpha() == 255 ? c.name(QColor::HexRgb).toUpper() : c.name(QColor::HexArgb).toUpper();
}

TEST_F(ThemesTest, PalettesHoldTheExactColoursOfBothModes) {
  struct Case {
    const char* field;
    // A plain function pointer is enough because the lambdas in the table capture nothing. The
    // same accessor is applied to the light and the dark theme, so one row covers both modes.
    QColor (*pick)(const AdminTheme&);
    const char* light;
    const char* dark;
  };
  const Case cases[] = {
      {"leftBar.background", [](const AdminTheme& t) { return t.leftBarTheme.background; }, "#FFFFFF",
       "#282C32"},
      {"leftBar.onBackground", [](const AdminTheme& t) { return t.leftBarTheme.onBackground; }, "#313A46",
       "#DCDCDC"},
      {"leftBar.labelColor", [](const AdminTheme& t) { return t.leftBarTheme.labelColor; }, "#6C757D",
       "#879BAF"},
      {"leftBar.activeItemColor", [](const AdminTheme& t) { return t.leftBarTheme.activeItemColor; },
       "#1E88E5", "#A5D6FF"},
      {"leftBar.activeItemBackground",
       [](const AdminTheme& t) { return t.leftBarTheme.activeItemBackground; }, "#331E88E5", "#1E88E5"},
      {"topBar.background", [](const AdminTheme& t) { return t.topBarTheme.background; }, "#FFFFFF",
       "#2C3036"},
      {"topBar.onBackground", [](const AdminTheme& t) { return t.topBarTheme.onBackground; }, "#313A46",
       "#DCDCDC"},
      {"rightBar.background", [](const AdminTheme& t) { return t.rightBarTheme.background; }, "#FFFFFF",
       "#444D57"},
      {"rightBar.onBackground", [](const AdminTheme& t) { return t.rightBarTheme.onBackground; }, "#DEE2E6",
       "#515A65"},
      {"rightBar.activeColor", [](const AdminTheme& t) { return t.rightBarTheme.activeColor; }, "#773A86FF",
       "#3A86FF"},
      {"content.background", [](const AdminTheme& t) { return t.contentTheme.background; }, "#FAFBFE",
       "#343A40"},
      {"content.onBackground", [](const AdminTheme& t) { return t.contentTheme.onBackground; }, "#313A46",
       "#F1F1F2"},
      {"content.primary", [](const AdminTheme& t) { return t.contentTheme.primary; }, "#1E88E5", "#1E88E5"},
      {"content.onPrimary", [](const AdminTheme& t) { return t.contentTheme.onPrimary; }, "#FFFFFF",
       "#FFFFFF"},
      {"content.secondary", [](const AdminTheme& t) { return t.contentTheme.secondary; }, "#4A6078",
       "#4A6078"},
      {"content.success", [](const AdminTheme& t) { return t.contentTheme.success; }, "#2E7D32", "#2E7D32"},
      {"content.danger", [](const AdminTheme& t) { return t.contentTheme.danger; }, "#DC3545", "#DC3545"},
      {"content.warning", [](const AdminTheme& t) { return t.contentTheme.warning; }, "#FFB74D", "#FFB74D"},
      {"content.info", [](const AdminTheme& t) { return t.contentTheme.info; }, "#64B5F6", "#64B5F6"},
      {"content.cardBackground", [](const AdminTheme& t) { return t.contentTheme.cardBackground; }, "#FFFFFF",
       "#37404A"},
      {"content.border", [](const AdminTheme& t) { return t.contentTheme.border; }, "#E8ECF1", "#464F5B"},
      {"content.title", [](const AdminTheme& t) { return t.contentTheme.title; }, "#6C757D", "#AAB8C5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.field);
    EXPECT_EQ(hex(c.pick(AdminTheme::light())), QString::fromLatin1(c.light));
    EXPECT_EQ(hex(c.pick(AdminTheme::dark())), QString::fromLatin1(c.dark));
  }
}

TEST_F(ThemesTest, ThemeChangesSwitchEveryPaletteBeforeTheListenersRun) {
  // Addresses are compared, not colours: theme() must return the shared light object itself, not
  // an equal copy.
  EXPECT_EQ(&AdminTheme::theme(), &AdminTheme::light());
  EXPECT_EQ(&AppTheme::theme(), &AppTheme::lightTheme());
  QString seenByListener;
  // The listener reads the themes while it is being notified. If a palette were switched after the
  // listeners ran, the text would still hold the colours of the previous theme. It joins one
  // colour from each theme class, so a late switch of either one shows.
  ThemeCustomizer::addListener([&](const ThemeCustomizer&, const ThemeCustomizer&) {
    seenByListener = hex(AdminTheme::theme().contentTheme.background) + "/" + hex(AppTheme::theme().surface);
  });

  test::switchTheme(ThemeMode::dark);
  EXPECT_EQ(seenByListener, "#343A40/#262729");
  // The application's own palette must follow as well, since widgets without a palette of their
  // own take their colours from it.
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), AppTheme::darkTheme().scaffoldBackground);

  test::switchTheme(ThemeMode::light);
  EXPECT_EQ(seenByListener, "#FAFBFE/#FDFCFF");
  EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor::fromRgb(0xF5F5F5));
}

TEST_F(ThemesTest, ToolkitThemesHoldTheirColours) {
  const ToolkitTheme& light = AppTheme::lightTheme();
  const ToolkitTheme& dark = AppTheme::darkTheme();
  EXPECT_EQ(hex(AppTheme::primaryColor()), "#1E88E5");
  EXPECT_EQ(AppTheme::textDirection(), Qt::LeftToRight);
  EXPECT_EQ(hex(light.primary), "#1E88E5");
  EXPECT_EQ(hex(dark.primary), "#1E88E5");
  EXPECT_EQ(hex(light.scaffoldBackground), "#F5F5F5");
  EXPECT_EQ(hex(light.appBarBackground), "#F5F5F5");
  EXPECT_EQ(light.appBarIcon, QColor(73, 80, 87));
  EXPECT_EQ(hex(light.cardColor), "#FFFFFF");
  EXPECT_EQ(hex(light.dividerColor), "#DDDDDD");
  EXPECT_EQ(hex(light.highlightColor), "#EEEEEE");
  // Comparing QColor objects includes alpha, so this is white at 100 of 255, not plain white.
  EXPECT_EQ(light.splashColor, QColor(255, 255, 255, 100));
  EXPECT_EQ(light.unselectedTabLabel, QColor(73, 80, 87));
  EXPECT_EQ(hex(light.checkboxFill), "#1E88E5");
  EXPECT_EQ(hex(light.checkboxCheck), "#FFFFFF");
  EXPECT_EQ(light.checkboxRadius, 2);
  EXPECT_EQ(hex(light.switchThumbSelected), "#1E88E5");
  EXPECT_EQ(hex(light.switchThumbUnselected), "#FFFFFF");
  EXPECT_EQ(light.dividerThickness, 1);
  EXPECT_EQ(light.tabIndicatorThickness, 2);
  EXPECT_EQ(light.sliderTrackHeight, 4);
  EXPECT_EQ(light.floatingActionButtonElevation, 4);
  EXPECT_EQ(light.floatingActionButtonPressedElevation, 8);

  EXPECT_EQ(hex(dark.scaffoldBackground), "#262729");
  EXPECT_EQ(hex(dark.appBarBackground), "#262729");
  EXPECT_EQ(hex(dark.cardColor), "#1B1B1C");
  EXPECT_EQ(hex(dark.surface), "#262729");
  EXPECT_EQ(hex(dark.onSurface), "#D7D7D7");
  EXPECT_EQ(hex(dark.dividerColor), "#393A41");
  EXPECT_EQ(hex(dark.disabledColor), "#A3A3A3");
  EXPECT_EQ(hex(dark.highlightColor), "#47484B");
  // This colour and the next are the same in both themes, so a change to one of them has to be
  // made here and in the light block above.
  EXPECT_EQ(dark.splashColor, QColor(255, 255, 255, 100));
  EXPECT_EQ(dark.unselectedTabLabel, QColor(73, 80, 87));
}

TEST_F(ThemesTest, InterShipsWithTheProgramInEveryWeight) {
  EXPECT_EQ(AppStyle::loadFonts(), 18);  // nine weights, upright and italic
  const QStringList styles = QFontDatabase::styles(QStringLiteral("Inter"));
  // Seven of the nine weights are looked up, by the style names the font database reports. The
  // names must match to the letter, including the space in "Semi Bold"; on failure the full list
  // is printed, which tells a different spelling from a missing font.
  for (const char* style : {"Thin", "Light", "Regular", "Medium", "Semi Bold", "Bold", "Black"}) {
    SCOPED_TRACE(style);
    EXPECT_TRUE(styles.contains(QString::fromLatin1(style))) << styles.join(", ").toStdString();
  }
  EXPECT_EQ(QApplication::font().family(), QStringLiteral("Inter"));
}

// The order of the bases matters: QWidget is constructed first, so the mixin receives a pointer to
// a finished widget base, and on destruction the mixin goes first, while the widget base still
// exists.
class MixedScreen : public QWidget, public ThemeRebuildMixin {
 public:
  MixedScreen() : ThemeRebuildMixin(this) {}
  int rebuilds = 0;

 protected:
  void onThemeRebuild() override { ++rebuilds; }
};

// The widget is held by a raw pointer because it has to be destroyed halfway through, between a
// notification and the repaint it put off.
TEST_F(ThemesTest, MixinRepaintsAfterTheNotificationOnEveryChangeAndNeverAfterItIsGone) {
  auto* screen = new MixedScreen;
  // The change here is to the left bar, not the theme: a rebuild follows other settings changes
  // too.
  ThemeCustomizer::toggleLeftBarCondensed();
  EXPECT_EQ(screen->rebuilds, 0) << "the repaint waits for the next turn of the event loop";
  QCoreApplication::processEvents();
  EXPECT_EQ(screen->rebuilds, 1);

  test::switchTheme(ThemeMode::dark);
  delete screen;  // gone before the deferred repaint
  // From here on no value is checked. The deferred repaint must have been dropped with the widget,
  // and the next switch must not reach it as a listener; a call into the deleted object would be
  // undefined behaviour, typically seen as a crash or a sanitizer report.
  QCoreApplication::processEvents();
  test::switchTheme(ThemeMode::light);  // no listener left to call
  QCoreApplication::processEvents();
}

}  // namespace
