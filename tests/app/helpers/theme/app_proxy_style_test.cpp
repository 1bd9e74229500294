// Scroll bars: every new scroll bar of the same colours hands Fusion the same palette, so that the arrows
// Fusion keeps in Qt's pixmap cache under the palette's key are found again instead of piling up with
// every table or dialog built; and the thumb stands out from its track in either theme.

#include "helpers/theme/app_proxy_style.h"

#include <QImage>
#include <QList>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <cstdlib>
#include <memory>

#include <gtest/gtest.h>

#include "helpers/theme/app_theme.h"
#include "helpers/theme/theme_mode.h"
#include "support/ui_test_support.h"

namespace {

// Fusion, noting the palette key of every scroll bar it is asked to draw.
class RecordingStyle : public QProxyStyle {
 public:
  explicit RecordingStyle(QList<qint64>* keys)
      : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))), _keys(keys) {}

  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option, QPainter* painter,
                          const QWidget* widget = nullptr) const override {
    if (control == CC_ScrollBar) _keys->append(option->palette.cacheKey());
    QProxyStyle::drawComplexControl(control, option, painter, widget);
  }

 private:
  QList<qint64>* _keys;
};

// A scroll bar inside an area that sets its own palette, as screens and dialogs do, painted once.
struct PaintedBar {
  std::unique_ptr<QWidget> area = std::make_unique<QWidget>();
  QScrollBar* bar = new QScrollBar(Qt::Vertical, area.get());

  PaintedBar(const QPalette& palette, QStyle* style) {
    area->setPalette(palette);
    area->resize(20, 200);
    bar->setStyle(style);
    bar->setRange(0, 500);
    bar->setGeometry(0, 0, 16, 200);
  }
  QImage paint() const { return bar->grab().toImage(); }
};

QPalette paletteWithWindow(const QColor& window) {
  return QPalette(window, window);
}

TEST(AppProxyStyleTest, ScrollBarsOfTheSameColoursHandFusionOnePalette) {
  QList<qint64> keys;
  AppProxyStyle style;
  style.setBaseStyle(new RecordingStyle(&keys));

  const QPalette light = paletteWithWindow(QColor(0xF5F5F5));
  const QPalette dark = paletteWithWindow(QColor(0x202124));
  const struct {
    const char* what;
    QPalette palette;
    bool sameAsFirst;
  } cases[] = {
      {"another area of the same colours", light, true},
      {"a third one, built later", paletteWithWindow(QColor(0xF5F5F5)), true},
      {"an area of other colours", dark, false},
  };
  PaintedBar first(light, &style);
  first.paint();
  ASSERT_FALSE(keys.isEmpty());
  const qint64 firstKey = keys.last();
  for (const auto& each : cases) {
    SCOPED_TRACE(each.what);
    keys.clear();
    PaintedBar other(each.palette, &style);
    other.paint();
    ASSERT_FALSE(keys.isEmpty());
    for (const qint64 key : keys) EXPECT_EQ(key == firstKey, each.sameAsFirst);
  }
}

// How far a colour stands from another, as the eye reads light and dark.
int lightnessApart(const QColor& a, const QColor& b) {
  return std::abs(a.lightness() - b.lightness());
}

// Fusion drew the thumb as a raised button lighter than its track: on the light theme's white the part
// in view read as the empty one. In either theme the thumb stands out from the window further than the
// track does (darker than the track on a light window, lighter on a dark one), and more under the pointer.
TEST(AppProxyStyleTest, TheThumbStandsOutFromItsTrackInEitherTheme) {
  test::resetAppearance();
  AppProxyStyle style;
  for (const ThemeMode mode : {ThemeMode::light, ThemeMode::dark}) {
    test::switchTheme(mode);
    const ToolkitTheme& theme = AppTheme::theme();
    SCOPED_TRACE(theme.dark ? "dark" : "light");
    const QPalette palette = theme.palette();
    PaintedBar bar(palette, &style);
    bar.bar->setPageStep(100);
    bar.bar->setValue(0);
    const QImage shown = bar.paint();
    QStyleOptionSlider option;
    option.initFrom(bar.bar);
    option.orientation = Qt::Vertical;
    option.minimum = bar.bar->minimum();
    option.maximum = bar.bar->maximum();
    option.sliderPosition = option.sliderValue = bar.bar->value();
    option.pageStep = bar.bar->pageStep();
    option.singleStep = bar.bar->singleStep();
    const QRect thumb =
        style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, bar.bar);
    const QRect groove =
        style.subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarGroove, bar.bar);
    ASSERT_TRUE(groove.contains(thumb.center()));
    const QColor window = palette.color(QPalette::Window);
    const QColor thumbColour = shown.pixelColor(thumb.center());
    const QColor trackColour = shown.pixelColor(groove.center().x(), groove.bottom() - 4);
    ASSERT_FALSE(thumb.contains(QPoint(groove.center().x(), groove.bottom() - 4)));
    EXPECT_GT(lightnessApart(thumbColour, window), lightnessApart(trackColour, window) + 40)
        << "thumb " << thumbColour.name().toStdString() << ", track " << trackColour.name().toStdString()
        << ", window " << window.name().toStdString();
    EXPECT_EQ(thumbColour.lightness() < trackColour.lightness(), !theme.dark);
  }
  test::switchTheme(ThemeMode::light);
}

}  // namespace
