#include "helpers/utils/outside_image.h"

#include <QBuffer>
#include <QImageReader>

namespace {

// The raster formats avatars and previewed images come in. Other decoders Qt carries (SVG above all,
// whose drawing time no pixel count bounds) are never handed outside bytes.
bool isOutsideImageFormat(const QByteArray& format) {
  return format == "png" || format == "jpeg" || format == "gif" || format == "bmp" || format == "webp";
}

}  // namespace

QImage decodeOutsideImage(const QByteArray& bytes, const QSize& box, Qt::AspectRatioMode mode) {
  if (bytes.isEmpty() || box.isEmpty()) return {};
  QBuffer buffer;
  buffer.setData(bytes);
  if (!buffer.open(QIODevice::ReadOnly)) return {};
  QImageReader reader(&buffer);
  if (!isOutsideImageFormat(reader.format())) return {};
  // 1. The size the header states, before a pixel is decoded.
  const QSize source = reader.size();
  if (source.isEmpty() || source.width() > kMaxOutsideImageSide || source.height() > kMaxOutsideImageSide ||
      qint64(source.width()) * source.height() > kMaxOutsideImagePixels)
    return {};
  // 2. The size shown, never larger than the picture.
  const QSize target = source.scaled(box, mode).expandedTo(QSize(1, 1));
  if (target.width() < source.width() && target.height() < source.height()) reader.setScaledSize(target);
  return reader.read();
}
