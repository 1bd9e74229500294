// Outline glyphs: one icon per glyph, colour and size, handed out again to every build and paint that
// asks for it, and never one colour's icon for another.

#include "helpers/theme/stroke_icon.h"

#include <QImage>

#include <gtest/gtest.h>

namespace {

QRgb centrePixel(const QPixmap& pixmap) {
  const QImage image = pixmap.toImage();
  return image.pixel(image.width() / 2, image.height() / 2);
}

TEST(StrokeIconTest, TheSameAskGetsTheSameIconAndAnyOtherAskItsOwn) {
  const QColor red(0xE5, 0x39, 0x35);
  const QIcon first = strokeIcon(stroke_glyph::kPlus, red, 18);
  EXPECT_EQ(strokeIcon(stroke_glyph::kPlus, red, 18).cacheKey(), first.cacheKey());
  // The same colour, given another way.
  EXPECT_EQ(strokeIcon(stroke_glyph::kPlus, QColor(QStringLiteral("#e53935")), 18).cacheKey(),
            first.cacheKey());

  QColor faded = red;
  faded.setAlpha(128);
  const struct {
    const char* what;
    QIcon icon;
  } others[] = {
      {"another glyph", strokeIcon(stroke_glyph::kClose, red, 18)},
      {"another colour", strokeIcon(stroke_glyph::kPlus, QColor(0x1E88E5), 18)},
      {"another opacity", strokeIcon(stroke_glyph::kPlus, faded, 18)},
      {"another size", strokeIcon(stroke_glyph::kPlus, red, 24)},
  };
  for (const auto& other : others) {
    SCOPED_TRACE(other.what);
    EXPECT_NE(other.icon.cacheKey(), first.cacheKey());
  }
  // Each is drawn in its own colour: the plus crosses the centre.
  EXPECT_EQ(QColor(centrePixel(first.pixmap(18, 18))).rgb(), red.rgb());
  EXPECT_EQ(QColor(centrePixel(others[1].icon.pixmap(18, 18))).rgb(), QColor(0x1E88E5).rgb());
}

TEST(StrokeIconTest, PixmapsAreKeptPerPixelRatio) {
  const QPixmap one = strokeIconPixmap(stroke_glyph::kPlus, Qt::black, 16, 1.0);
  const QPixmap two = strokeIconPixmap(stroke_glyph::kPlus, Qt::black, 16, 2.0);
  EXPECT_EQ(strokeIconPixmap(stroke_glyph::kPlus, Qt::black, 16, 1.0).cacheKey(), one.cacheKey());
  EXPECT_NE(two.cacheKey(), one.cacheKey());
  EXPECT_EQ(one.size(), QSize(16, 16));
  EXPECT_EQ(two.size(), QSize(32, 32));
  EXPECT_EQ(two.devicePixelRatio(), 2.0);
}

}  // namespace
