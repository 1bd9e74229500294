// A picture drawn to cover an area: decoded at the size shown, the middle kept, the sides cut evenly.
#include "helpers/widgets/kit/cover_picture.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

enum class Band { red, green, blue };

// Which of the three bands a pixel shows (a JPEG changes the colours a little, never the dominant one).
Band bandOf(QRgb pixel) {
  const int r = qRed(pixel), g = qGreen(pixel), b = qBlue(pixel);
  if (r > g && r > b) return Band::red;
  if (g > r && g > b) return Band::green;
  return Band::blue;
}

// 300×150: red, green and blue vertical bands of 100 pixels each.
QString writeBands(const QTemporaryDir& dir, const char* format) {
  QImage image(300, 150, QImage::Format_RGB32);
  for (int x = 0; x < image.width(); ++x) {
    const QRgb colour = x < 100 ? qRgb(230, 20, 20) : x < 200 ? qRgb(20, 230, 20) : qRgb(20, 20, 230);
    for (int y = 0; y < image.height(); ++y) image.setPixel(x, y, colour);
  }
  const QString path = dir.filePath(QStringLiteral("bands.") + QLatin1String(format));
  EXPECT_TRUE(image.save(path, format, 95));
  return path;
}

struct CoverCase {
  const char* name;
  const char* format;
  QSize area;
  qreal ratio;
  Band left, middle, right;
};

TEST(CoverPictureTest, TheMiddleOfThePictureIsKeptAtExactlyTheSizeShown) {
  QTemporaryDir dir;
  const CoverCase cases[] = {
      // A square over a wide picture: the sides are cut, the ends of the outer bands still show.
      {"square over wide", "png", {60, 60}, 1.0, Band::red, Band::green, Band::blue},
      {"square, jpeg, two pixels a point", "jpg", {60, 60}, 2.0, Band::red, Band::green, Band::blue},
      // Tall: the picture is scaled up to the height, only the middle band is left.
      {"tall", "png", {60, 240}, 1.0, Band::green, Band::green, Band::green},
      // Larger than the file: scaled up, nothing cut.
      {"larger than the file", "png", {600, 300}, 1.0, Band::red, Band::green, Band::blue},
  };
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    CoverPicture cover(writeBands(dir, c.format));
    const QSize pixels = (QSizeF(c.area) * c.ratio).toSize();
    const QPixmap& picture = cover.pictureFor(pixels, c.ratio);
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), pixels);
    EXPECT_EQ(picture.devicePixelRatio(), c.ratio);
    const QImage shown = picture.toImage();
    const int y = shown.height() / 2;
    EXPECT_EQ(bandOf(shown.pixel(1, y)), c.left);
    EXPECT_EQ(bandOf(shown.pixel(shown.width() / 2, y)), c.middle);
    EXPECT_EQ(bandOf(shown.pixel(shown.width() - 2, y)), c.right);
  }
}

TEST(CoverPictureTest, ThePictureIsDecodedAgainOnlyForANewSize) {
  QTemporaryDir dir;
  CoverPicture cover(writeBands(dir, "png"));
  const qint64 first = cover.pictureFor({80, 40}, 1.0).cacheKey();
  EXPECT_EQ(cover.pictureFor({80, 40}, 1.0).cacheKey(), first);
  EXPECT_EQ(cover.pictureFor({120, 40}, 1.0).size(), QSize(120, 40));
  EXPECT_NE(cover.pictureFor({80, 40}, 1.0).cacheKey(), first);
}

TEST(CoverPictureTest, DrawsOverTheAreaOnlyAndReportsAFileItCannotRead) {
  QTemporaryDir dir;
  QImage canvas(200, 200, QImage::Format_RGB32);
  canvas.fill(Qt::white);
  {
    QPainter painter(&canvas);
    CoverPicture cover(writeBands(dir, "png"));
    EXPECT_TRUE(cover.draw(painter, QRect(20, 30, 60, 60)));
  }
  EXPECT_EQ(bandOf(canvas.pixel(21, 60)), Band::red);
  EXPECT_EQ(bandOf(canvas.pixel(50, 60)), Band::green);
  EXPECT_EQ(bandOf(canvas.pixel(78, 60)), Band::blue);
  EXPECT_EQ(canvas.pixel(19, 60), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(81, 60), qRgb(255, 255, 255));
  EXPECT_EQ(canvas.pixel(50, 91), qRgb(255, 255, 255));

  QFile garbage(dir.filePath(QStringLiteral("garbage.jpg")));
  ASSERT_TRUE(garbage.open(QIODevice::WriteOnly));
  garbage.write("not a picture");
  garbage.close();
  for (const QString& path : {dir.filePath(QStringLiteral("missing.jpg")), garbage.fileName()}) {
    SCOPED_TRACE(path.toStdString());
    QPainter painter(&canvas);
    CoverPicture cover(path);
    EXPECT_FALSE(cover.draw(painter, QRect(0, 0, 50, 50)));
    EXPECT_TRUE(cover.pictureFor({50, 50}, 1.0).isNull());
  }
}

}  // namespace
