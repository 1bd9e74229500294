#include "helpers/utils/outside_image.h"

#include <QBuffer>
#include <QImage>
#include <QtEndian>

#include <gtest/gtest.h>

#include <climits>
#include <functional>

#include "support/hostile_pictures.h"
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

// A JPEG whose frame header states `size` instead of its own (nothing is decoded from it).
QByteArray withFrameSize(QByteArray jpeg, QSize size) {
  for (qsizetype at = 2; at + 9 < jpeg.size(); ++at) {
    const auto marker = static_cast<unsigned char>(jpeg[at + 1]);
    if (static_cast<unsigned char>(jpeg[at]) == 0xFF && marker >= 0xC0 && marker <= 0xC2) {
      qToBigEndian(quint16(size.height()), jpeg.data() + at + 5);
      qToBigEndian(quint16(size.width()), jpeg.data() + at + 7);
      break;
    }
  }
  return jpeg;
}

// A chunk of a PNG (its checksum left zero: the walk does not read it).
QByteArray pngChunk(const char* type, const QByteArray& data) {
  QByteArray length(4, '\0');
  qToBigEndian(quint32(data.size()), length.data());
  return length + QByteArray(type, 4) + data + QByteArray(4, '\0');
}

// A small PNG with `count` chunks of `type` after its header chunk.
QByteArray pngWithChunks(const char* type, int count) {
  const QByteArray png = encoded({8, 8}, "PNG");
  const qsizetype afterHeader = 8 + 25;  // the signature and IHDR
  QByteArray extra;
  for (int i = 0; i < count; ++i)
    extra += pngChunk(type, QByteArray("Comment\0\0x\x9c\x03\x00\x00\x00\x00\x01", 17));
  return png.left(afterHeader) + extra + png.mid(afterHeader);
}

// The headers of a BMP of the oldest kind (a 12-byte header, 16-bit sides) that states `size`.
QByteArray bmpCoreHeaderOnly(QSize size) {
  QByteArray header(26, '\0');
  header[0] = 'B';
  header[1] = 'M';
  qToLittleEndian(quint32(26), header.data() + 10);
  qToLittleEndian(quint32(12), header.data() + 14);
  qToLittleEndian(quint16(size.width()), header.data() + 18);
  qToLittleEndian(quint16(size.height()), header.data() + 20);
  header[22] = 1;
  header[24] = 24;
  return header;
}

// A PNG of 8 × 8 whose header states `size` instead (nothing is decoded from it).
QByteArray pngStating(QSize size) {
  QByteArray png = encoded({8, 8}, "PNG");
  qToBigEndian(quint32(size.width()), png.data() + 16);
  qToBigEndian(quint32(size.height()), png.data() + 20);
  return png;
}

// A GIF whose logical screen is `screen` and whose one image is `image`, with a few bytes of data
// (the decoder leaves the rest of the image as the background).
QByteArray gifOf(QSize screen, QSize image) {
  QByteArray gif = test::gifScreenDwarfingItsImage(screen);
  qToLittleEndian(quint16(image.width()), gif.data() + 24);
  qToLittleEndian(quint16(image.height()), gif.data() + 26);
  return gif;
}

// A WebP container of the given chunks (their bodies as given; nothing is decoded from them).
QByteArray webpOf(const QList<QPair<QByteArray, QByteArray>>& chunks) {
  QByteArray body = "WEBP";
  for (const auto& [type, data] : chunks) {
    QByteArray length(4, '\0');
    qToLittleEndian(quint32(data.size()), length.data());
    body += type + length + data + QByteArray(data.size() % 2, '\0');
  }
  QByteArray length(4, '\0');
  qToLittleEndian(quint32(body.size()), length.data());
  return "RIFF" + length + body;
}

// Sides as the WebP chunks state them: less one, in 24 bits (the extended header, a frame) or 14 bits
// (a lossless picture), or as they are in 14 bits (a lossy one).
void put24(QByteArray& data, int at, int value) {
  for (int i = 0; i < 3; ++i) data[at + i] = char((value >> (8 * i)) & 0xFF);
}
QByteArray webpCanvas(QSize size) {
  QByteArray data(10, '\0');
  put24(data, 4, size.width() - 1);
  put24(data, 7, size.height() - 1);
  return data;
}
QByteArray webpFrame(QSize size) {
  QByteArray data(16, '\0');
  put24(data, 6, size.width() - 1);
  put24(data, 9, size.height() - 1);
  return data;
}
QByteArray webpLossless(QSize size) {
  QByteArray data(5, '\0');
  data[0] = char(0x2F);
  qToLittleEndian(quint32(size.width() - 1) | quint32(size.height() - 1) << 14, data.data() + 1);
  return data;
}
QByteArray webpLossy(QSize size) {
  QByteArray data = QByteArray::fromHex("0000009d012a00000000");
  qToLittleEndian(quint16(size.width()), data.data() + 6);
  qToLittleEndian(quint16(size.height()), data.data() + 8);
  return data;
}

// A GIF of 1 × 1 whose image is given `frames` times, the last stating `lastSize`.
QByteArray gifWithFrames(int frames, QSize lastSize = {1, 1}) {
  QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff");
  for (int i = 0; i < frames; ++i) {
    QByteArray image = QByteArray::fromHex("2c000000000100010000");
    if (i == frames - 1) {
      qToLittleEndian(quint16(lastSize.width()), image.data() + 5);
      qToLittleEndian(quint16(lastSize.height()), image.data() + 7);
    }
    gif += image + QByteArray::fromHex("0202440100");
  }
  return gif + QByteArray::fromHex("3b");
}

}  // namespace

// The walk of a picture's structure before it is decoded: it counts what costs the decoder work
// (scans, chunks it inflates, frames) and refuses past the bounds, whatever the pixels.
TEST(OutsideImageTest, TheStructureWalkCountsTheWorkAndRefusesPastItsBounds) {
  struct Case {
    const char* name;
    std::function<QByteArray()> bytes;
    QByteArray format;
    int scans;
    int chunks;
    int compressed;
    int frames;
    bool withinBounds;
  };
  const auto jpeg = [](QSize size, int scans) { return [=] { return test::progressiveJpeg(size, scans); }; };
  const int ordinaryScans = test::jpegScanCount(test::progressiveJpeg({64, 64}, 0));
  // Qt writes a header chunk and a few others besides the picture data.
  const int plain = outsideImageWork(encoded({8, 8}, "PNG")).chunks;
  const Case cases[] = {
      {"a baseline JPEG",
       [] {
         return encoded({64, 64}, "JPEG");
       },
       "jpeg", 1, 0, 0, 0, true},
      {"a progressive JPEG as written", jpeg({64, 64}, 0), "jpeg", ordinaryScans, 0, 0, 0, true},
      {"100 scans", jpeg({64, 64}, 100), "jpeg", 100, 0, 0, 0, true},
      {"101 scans", jpeg({64, 64}, 101), "jpeg", 101, 0, 0, 0, false},
      {"1,000 scans", jpeg({2000, 2000}, 1000), "jpeg", 1000, 0, 0, 0, false},
      {"20 scans of 40 million pixels",
       [] {
         return withFrameSize(test::progressiveJpeg({64, 64}, 20), {8000, 5000});
       },
       "jpeg", 20, 0, 0, 0, true},
      {"21 scans of 40 million pixels",
       [] {
         return withFrameSize(test::progressiveJpeg({64, 64}, 21), {8000, 5000});
       },
       "jpeg", 21, 0, 0, 0, false},
      {"markers inside a segment and inside scan data are not scans",
       [] {
         return QByteArray::fromHex(
             "ffd8"
             "ffe10008ffdaffdaffda"        // an APP1 segment holding start-of-scan bytes
             "ffc2000b080010001001011100"  // the frame: 16 x 16, one component
             "ffda0008010100003f00"
             "12ff00ffd334"  // a scan: a stuffed byte and a restart marker
             "ffff"          // fill bytes
             "ffda0008010100003f00"
             "56"  // a second scan
             "ffd9"
             "ffda0008010100003f00");  // past the end of the image
       },
       "jpeg", 2, 0, 0, 0, true},
      {"a PNG with a text", [] { return pngWithChunks("tEXt", 1); }, "png", 0, plain + 1, 0, 0, true},
      {"a PNG with 8 compressed texts", [] { return pngWithChunks("zTXt", 8); }, "png", 0, plain + 8, 8, 0,
       true},
      {"a PNG with 9 compressed texts", [] { return pngWithChunks("zTXt", 9); }, "png", 0, plain + 9, 9, 0,
       false},
      {"a PNG with 1,000 chunks", [=] { return pngWithChunks("tEXt", 1000 - plain); }, "png", 0, 1000, 0, 0,
       true},
      {"a PNG with 1,001 texts", [] { return pngWithChunks("tEXt", 1001); }, "png", 0, plain + 1001, 0, 0,
       false},
      {"a GIF", [] { return gifWithFrames(1); }, "gif", 0, 0, 0, 1, true},
      {"a GIF of 1,000 images", [] { return gifWithFrames(1000); }, "gif", 0, 0, 0, 1000, true},
      {"a GIF of 1,001 images", [] { return gifWithFrames(1001); }, "gif", 0, 0, 0, 1001, false},
      {"a GIF whose second image is over the side",
       [] {
         return gifWithFrames(2, {65535, 1});
       },
       "gif", 0, 0, 0, 2, false},
      {"a BMP",
       [] {
         return encoded({8, 8}, "BMP");
       },
       "bmp", 0, 0, 0, 0, true},
      {"an SVG", [] { return QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>"); }, "", 0, 0, 0, 0,
       false},
      {"a truncated JPEG", [] { return QByteArray::fromHex("ffd8ffc2"); }, "jpeg", 0, 0, 0, 0, true},
      {"a truncated PNG", [] { return pngWithChunks("tEXt", 1).left(20); }, "png", 0, 1, 0, 0, true},
      {"a truncated GIF", [] { return gifWithFrames(1).left(21); }, "gif", 0, 0, 0, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OutsideImageWork work = outsideImageWork(c.bytes());
    EXPECT_EQ(work.format, c.format);
    EXPECT_EQ(work.scans, c.scans);
    EXPECT_EQ(work.chunks, c.chunks);
    EXPECT_EQ(work.compressedChunks, c.compressed);
    EXPECT_EQ(work.frames, c.frames);
    EXPECT_EQ(work.withinBounds, c.withinBounds);
  }
}

// Every size the bytes state counts, and the largest is bounded: a GIF's logical screen as well as its
// images (a screen of 60161 × 1 around one pixel decoded to 60161 × 1 for a box of 64), the headers of
// the other formats, every frame of a WebP; and the size the decoder makes of the first picture is
// read as it makes it.
TEST(OutsideImageTest, EverySizeStatedIsReadAndTheLargestBounded) {
  struct Case {
    const char* name;
    QByteArray bytes;
    QSize size;
    QSize canvas;
    bool withinBounds;
  };
  const int side = kMaxOutsideImageSide;
  const Case cases[] = {
      {"a GIF's screen that dwarfs its image", gifOf({8000, 4000}, {1, 1}), {8000, 4000}, {8000, 4000}, true},
      {"a GIF's screen over the side", gifOf({60161, 1}, {1, 1}), {60161, 1}, {60161, 1}, false},
      {"a GIF's screen of the side", gifOf({side, 1}, {1, 1}), {side, 1}, {side, 1}, true},
      {"a GIF's screen over the pixels", gifOf({8000, 5001}, {1, 1}), {8000, 5001}, {8000, 5001}, false},
      {"a GIF's image larger than its screen", gifOf({10, 10}, {300, 200}), {300, 200}, {10, 10}, true},
      {"a GIF's image over the side on a small screen",
       gifOf({10, 10}, {side + 1, 1}),
       {side + 1, 10},
       {10, 10},
       false},
      {"a GIF's screen without sides takes its image's", gifOf({0, 0}, {30, 20}), {30, 20}, {30, 20}, true},
      {"a GIF's second image over the side", gifWithFrames(2, {65535, 1}), {65535, 1}, {1, 1}, false},
      {"a PNG of the side", pngStating({side, 1}), {side, 1}, {side, 1}, true},
      {"a PNG over the side", pngStating({side + 1, 1}), {side + 1, 1}, {side + 1, 1}, false},
      {"a PNG of the pixels", pngStating({8000, 5000}), {8000, 5000}, {8000, 5000}, true},
      {"a PNG over the pixels", pngStating({8000, 5001}), {8000, 5001}, {8000, 5001}, false},
      {"a PNG of 2^32 - 1 a side", pngStating({-1, -1}), {INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}, false},
      {"a JPEG of the pixels",
       withFrameSize(encoded({64, 64}, "JPEG"), {8000, 5000}),
       {8000, 5000},
       {8000, 5000},
       true},
      {"a JPEG over the side",
       withFrameSize(encoded({64, 64}, "JPEG"), {side + 1, 1}),
       {side + 1, 1},
       {side + 1, 1},
       false},
      {"a BMP of the side", bmpHeaderOnly({side, 1}), {side, 1}, {side, 1}, true},
      {"a BMP over the side", bmpHeaderOnly({side + 1, 1}), {side + 1, 1}, {side + 1, 1}, false},
      {"a BMP over the pixels", bmpHeaderOnly({7000, 7000}), {7000, 7000}, {7000, 7000}, false},
      {"a BMP of rows from the top", bmpHeaderOnly({100, -50}), {100, 50}, {100, 50}, true},
      {"a BMP of the oldest kind over the side",
       bmpCoreHeaderOnly({side + 1, 1}),
       {side + 1, 1},
       {side + 1, 1},
       false},
      {"a WebP canvas of the pixels",
       webpOf({{"VP8X", webpCanvas({8000, 5000})}}),
       {8000, 5000},
       {8000, 5000},
       true},
      {"a WebP canvas over the side",
       webpOf({{"VP8X", webpCanvas({side + 1, 1})}}),
       {side + 1, 1},
       {side + 1, 1},
       false},
      {"a WebP frame over the side on a small canvas",
       webpOf({{"VP8X", webpCanvas({16, 16})}, {"ANMF", webpFrame({side + 1, 16})}}),
       {side + 1, 16},
       {16, 16},
       false},
      {"a lossless WebP", webpOf({{"VP8L", webpLossless({300, 200})}}), {300, 200}, {300, 200}, true},
      {"a lossy WebP", webpOf({{"VP8 ", webpLossy({300, 200})}}), {300, 200}, {300, 200}, true},
      {"a lossless WebP of 16384 a side",
       webpOf({{"VP8L", webpLossless({16384, 16384})}}),
       {16384, 16384},
       {16384, 16384},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const OutsideImageWork work = outsideImageWork(c.bytes);
    EXPECT_EQ(work.size, c.size);
    EXPECT_EQ(work.canvas, c.canvas);
    EXPECT_EQ(work.withinBounds, c.withinBounds);
  }
}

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
      {"a thin picture fits inside its box along its length",
       [] {
         return encoded({300, 1}, "PNG");
       },
       {64, 64},
       Qt::KeepAspectRatio,
       {64, 1}},
      {"a thin picture covering its box is not enlarged",
       [] {
         return encoded({300, 1}, "PNG");
       },
       {64, 64},
       Qt::KeepAspectRatioByExpanding,
       {300, 1}},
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
      {"a progressive JPEG decodes",
       [] {
         return test::progressiveJpeg({300, 200}, 0);
       },
       {30, 30},
       Qt::KeepAspectRatioByExpanding,
       {45, 30}},
      {"a progressive JPEG of 1,000 scans is refused before it is decoded",
       [] {
         return test::progressiveJpeg({2000, 2000}, 1000);
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {}},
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
      {"a GIF's screen that dwarfs its image, decoded whole whatever is asked",
       [] {
         return test::gifScreenDwarfingItsImage({8000, 4000});
       },
       {64, 64},
       Qt::KeepAspectRatioByExpanding,
       {}},
      {"a GIF's screen over the side, around one pixel",
       [] {
         return test::gifScreenDwarfingItsImage({60161, 1});
       },
       {64, 64},
       Qt::KeepAspectRatio,
       {}},
      {"a GIF's screen larger than its image, as encoders write them",
       [] {
         return gifOf({200, 200}, {50, 50});
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {48, 48}},
      {"a GIF's image larger than its screen is cut to the screen",
       [] {
         return gifOf({10, 10}, {300, 200});
       },
       {48, 48},
       Qt::KeepAspectRatioByExpanding,
       {10, 10}},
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
    // The pictures made here are of one colour (the GIFs excepted), which scaling keeps.
    if (!image.isNull() && outsideImageWork(bytes).format != "gif") {
      EXPECT_NEAR(image.pixelColor(image.width() / 2, image.height() / 2).green(), 0x80, 3);
    }
  }
}
