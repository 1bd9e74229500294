// Scroll bars: every new scroll bar of the same colours hands Fusion the same palette, so that the arrows
// Fusion keeps in Qt's pixmap cache under the palette's key are found again instead of piling up with
// every table or dialog built; and they look exactly as Fusion draws them.

#include "helpers/theme/app_proxy_style.h"

#include <QImage>
#include <QList>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <memory>

#include <gtest/gtest.h>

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

TEST(AppProxyStyleTest, ScrollBarsLookAsFusionDrawsThem) {
  AppProxyStyle style;
  const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
  for (const QColor& window : {QColor(0xF5F5F5), QColor(0x202124)}) {
    SCOPED_TRACE(window.name().toStdString());
    const QPalette palette = paletteWithWindow(window);
    // Twice, so that the second paint draws from what the first left in the pixmap cache.
    for (int round = 0; round < 2; ++round) {
      PaintedBar ours(palette, &style);
      PaintedBar plain(palette, fusion.get());
      EXPECT_EQ(ours.paint(), plain.paint());
    }
  }
}

}  // namespace
