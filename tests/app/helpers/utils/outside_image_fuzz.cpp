// Whatever bytes arrive as a picture, the walk of their structure and the bounded decode must end,
// must not crash, and must agree: bytes the walk refuses are never decoded, and a decoded picture is
// never larger than the bounds. The seeds are small pictures of every format decoded, one a JPEG
// whose last scan is repeated.
#include "helpers/utils/outside_image.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const OutsideImageWork work = outsideImageWork(bytes);
  if (work.scans < 0 || work.chunks < 0 || work.frames < 0 || work.compressedChunks > work.chunks)
    __builtin_trap();
  for (const Qt::AspectRatioMode mode : {Qt::KeepAspectRatioByExpanding, Qt::KeepAspectRatio}) {
    const QImage image = decodeOutsideImage(bytes, QSize(64, 64), mode);
    if (image.isNull()) continue;
    if (!work.withinBounds) __builtin_trap();
    if (image.width() > kMaxOutsideImageSide || image.height() > kMaxOutsideImageSide) __builtin_trap();
  }
  return 0;
}
