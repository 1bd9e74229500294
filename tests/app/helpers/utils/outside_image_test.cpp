#include "helpers/utils/outside_image.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <functional>

#include "support/thread_cpu.h"

namespace {

QByteArray encoded(QSize size, const char* format) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(0x12, 0x80, 0x6A));
  QByteArray out;
  QBuffer buffer(&out);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, format);
  return out;
}

// The headers of a 24-bit BMP that states `size` and holds no pixels: a picture of any size for the
// price of 54 bytes.
QByteArray bmpHeaderOnly(QSize size) {
  QByteArray header(54, '\0');
  header[0] = 'B';
  header[1] = 'M';
  const auto put32 = [&](int at, quint32 value) { qToLittleEndian(value, header.data() + at); };
  put32(2, 54 + quint32(size.width()) * 3 * quint32(size.height()));
  put32(10, 54);
  put32(14, 40);
  put32(18, quint32(size.width()));
  put32(22, quint32(size.height()));
  header[26] = 1;
  header[28] = 24;
  return header;
}

}  // namespace

// What is decoded and at what size: the size shown, never more than the picture, and nothing past the
// bounds or outside the raster formats, whatever the bytes claim.
TEST(OutsideImageTest, DecodesAtTheSizeShownWithinTheBounds) {
  struct Case {
    const char* name;
    std::function<QByteArray()> bytes;
    QSize box;
    Qt::AspectRatioMode mode;
    QSize decoded;  // empty: no picture
  };
  const Case cases[] = {
      {"a PNG of 5600 x 5600 for a circle of 48",
       [] {
         return encoded({5600, 5600}, "PNG");
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {48, 48}},
      {"a wide JPEG covers its circle",
       [] {
         return encoded({3000, 1000}, "JPEG");
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {144, 48}},
      {"a wide PNG fits inside its box",
       [] {
         return encoded({3000, 1000}, "PNG");
       },
       {300, 300},
       Qt::KeepAspectRatio,
       {300, 100}},
      {"a small picture is not enlarged",
       [] {
         return encoded({40, 20}, "PNG");
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {40, 20}},
      {"a BMP decodes",
       [] {
         return encoded({100, 100}, "BMP");
       },
       {10, 10},
       Qt::KeepAspectRatio,
       {10, 10}},
      {"a GIF decodes",
       [] {
         return QByteArray::fromHex(
             "47494638396101000100800000000000ffffff21f90401000000002c00000000010001000002024401003b");
       },
       {10, 10},
       Qt::KeepAspectRatio,
       {1, 1}},
      {"a side over the bound",
       [] {
         return encoded({kMaxOutsideImageSide + 1, 2}, "PNG");
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {}},
      {"more pixels than the bound, stated by 54 bytes",
       [] {
         return bmpHeaderOnly({7000, 7000});
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {}},
      {"an SVG is not decoded",
       [] {
         return QByteArray(
             "<svg xmlns='http://www.w3.org/2000/svg' width='10' height='10'><rect width='10' "
             "height='10'/></svg>");
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {}},
      {"no image at all",
       [] { return QByteArray("picture-5"); },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {}},
      {"no bytes", [] { return QByteArray(); }, {48, 48}, Qt::KeepAspectRatioByExpanding, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QByteArray bytes = c.bytes();
    const qint64 started = test::threadCpuMs();
    const QImage image = decodeOutsideImage(bytes, c.box, c.mode);
    EXPECT_LT(test::threadCpuMs() - started, test::kHostileBoundMs);
    if (c.decoded.isEmpty()) {
      EXPECT_TRUE(image.isNull());
    } else {
      EXPECT_EQ(image.size(), c.decoded);
    }
    // The pictures made here are of one colour (the GIF excepted), which scaling keeps.
    if (!image.isNull() && image.width() > 1) {
      EXPECT_NEAR(image.pixelColor(image.width() / 2, image.height() / 2).green(), 0x80, 3);
    }
  }
}
