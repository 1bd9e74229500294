#include "helpers/utils/image_to_pdf.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <cmath>

namespace {

// A reader over the bytes, from their start. Qt's allocation limit stays in force: a huge image fails
// to decode instead of taking the memory.
QImage decode(const QByteArray& bytes, const QSize& scaledSize, QSize* fullSize = nullptr) {
  QBuffer buffer;
  buffer.setData(bytes);
  buffer.open(QIODevice::ReadOnly);
  QImageReader reader(&buffer);
  if (fullSize) *fullSize = reader.size();
  if (scaledSize.isValid()) reader.setScaledSize(scaledSize);
  QImage image = reader.read();
  if (image.isNull()) throw ImageDecodeException(reader.errorString().toStdString());
  return image;
}

}  // namespace

QByteArray normalizeImageBytesForPdf(const QByteArray& bytes, std::optional<int> maxSide, int quality) {
  // 1. The dimensions, from the header when the format gives them, else from a full decode.
  QSize size;
  QImage image;
  {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    size = QImageReader(&buffer).size();
  }
  if (!size.isValid()) {
    image = decode(bytes, QSize());
    size = image.size();
  }
  // 2. Too large: decode again at the target size, the longer side at the maximum.
  if (maxSide && *maxSide > 0 && (size.width() > *maxSide || size.height() > *maxSide)) {
    image = QImage();
    const double w = size.width();
    const double h = size.height();
    const QSize target = w >= h ? QSize(*maxSide, std::max(1, int(std::lround(h * *maxSide / w))))
                                : QSize(std::max(1, int(std::lround(w * *maxSide / h))), *maxSide);
    image = decode(bytes, target);
  } else if (image.isNull()) {
    image = decode(bytes, QSize());
  }
  // 3-4. The pixels as RGBA, encoded as JPEG.
  image = image.convertToFormat(QImage::Format_RGBA8888);
  if (image.isNull() || image.sizeInBytes() == 0)
    throw ImageDecodeException("Failed to decode image for PDF");
  QByteArray jpeg;
  QBuffer out(&jpeg);
  out.open(QIODevice::WriteOnly);
  QImageWriter writer(&out, "jpeg");
  writer.setQuality(quality);
  if (!writer.write(image)) throw ImageDecodeException(writer.errorString().toStdString());
  return jpeg;
}
