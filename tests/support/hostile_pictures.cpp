#include "hostile_pictures.h"

#include <QBuffer>
#include <QImage>
#include <QImageWriter>
#include <QtEndian>

namespace test {
namespace {

// Where each segment of a JPEG starts (its 0xFF), the entropy-coded data after a scan's header
// belonging to the scan. The pictures walked are Qt's own, so the walk trusts them.
QList<qsizetype> segmentStarts(const QByteArray& jpeg) {
  QList<qsizetype> starts;
  const auto* data = reinterpret_cast<const unsigned char*>(jpeg.constData());
  qsizetype at = 2;
  while (at + 2 <= jpeg.size() && data[at] == 0xFF) {
    starts.append(at);
    const unsigned char marker = data[at + 1];
    if (marker == 0xD9 || at + 4 > jpeg.size()) break;
    at += 2 + (qsizetype(data[at + 2]) << 8 | data[at + 3]);
    if (marker != 0xDA) continue;
    while (at + 1 < jpeg.size() &&
           !(data[at] == 0xFF && data[at + 1] != 0x00 && (data[at + 1] < 0xD0 || data[at + 1] > 0xD7)))
      ++at;
  }
  return starts;
}

}  // namespace

QByteArray progressiveJpeg(QSize size, int scans) {
  QImage image(size, QImage::Format_Grayscale8);
  image.fill(QColor(0x80, 0x80, 0x80));
  QByteArray jpeg;
  {
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setProgressiveScanWrite(true);
    writer.write(image);
  }
  const QList<qsizetype> starts = segmentStarts(jpeg);
  // The last segment is the end of the image, the one before it the last scan (with the tables it
  // needs, if any, before it: a repeated scan uses the tables in force).
  const qsizetype end = starts.last();
  const qsizetype lastScan = starts.at(starts.size() - 2);
  const QByteArray scan = jpeg.mid(lastScan, end - lastScan);
  QByteArray out = jpeg.left(end);
  for (int n = jpegScanCount(jpeg); n < scans; ++n) out += scan;
  out += jpeg.mid(end);
  return out;
}

QByteArray gifScreenDwarfingItsImage(QSize screen) {
  QByteArray gif = QByteArray::fromHex(
      "474946383961"                  // GIF89a
      "00000000800000"                // the logical screen (its sides set below), a colour table of two
      "000000ffffff"                  // the colour table
      "2c00000000010001000002024401"  // an image of 1 x 1 at the origin and its data
      "003b");                        // the end of its data, the trailer
  qToLittleEndian(quint16(screen.width()), gif.data() + 6);
  qToLittleEndian(quint16(screen.height()), gif.data() + 8);
  return gif;
}

QByteArray pngCutShort(QSize size) {
  QImage image(size, QImage::Format_RGB32);
  image.fill(QColor(0x12, 0x80, 0x6A));
  QByteArray png;
  QBuffer buffer(&png);
  buffer.open(QIODevice::WriteOnly);
  QImageWriter(&buffer, "png").write(image);
  return png.left(png.size() * 9 / 10);
}

QByteArray svgOfStrokedPaths(int paths) {
  QByteArray svg = R"(<svg xmlns="http://www.w3.org/2000/svg" width="2000" height="2000">)";
  for (int i = 0; i < paths; ++i) {
    const QByteArray y = QByteArray::number(i % 2000);
    svg += R"(<path stroke="#123" stroke-width="9" fill="none" d="M0 )" + y +
           R"( L500 2000 L1000 0 L1500 2000 L2000 )" + y + R"("/>)";
  }
  return svg + "</svg>";
}

QByteArray svgNamingPicture(const QString& path) {
  return R"(<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" )"
         R"(width="256" height="256"><image x="0" y="0" width="256" height="256" xlink:href=")" +
         path.toHtmlEscaped().toUtf8() + R"(" href=")" + path.toHtmlEscaped().toUtf8() + R"("/></svg>)";
}

int jpegScanCount(const QByteArray& jpeg) {
  int scans = 0;
  for (const qsizetype at : segmentStarts(jpeg))
    if (static_cast<unsigned char>(jpeg.at(at + 1)) == 0xDA) ++scans;
  return scans;
}

}  // namespace test
