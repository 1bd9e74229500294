// Whatever bytes arrive as a picture, the walk of their structure and the bounded decode must end,
// must not crash, and must agree: bytes the walk refuses are never decoded, and a decoded picture is
// never larger than the box asks for (fitted inside it, or covering it with its shorter side), whatever
// size the decoder made. The seeds are small pictures of every format decoded, one a JPEG whose last
// scan is repeated; the inputs that once broke the bound are in the regressions folder beside them. A
// failure aborts, and the driver keeps the input that caused it.
#include "helpers/utils/outside_image.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  const OutsideImageWork work = outsideImageWork(bytes);
  if (work.scans < 0 || work.chunks < 0 || work.frames < 0 || work.compressedChunks > work.chunks)
    std::abort();
  constexpr int kBox = 64;
  constexpr int kMost = kBox + kOutsideImageSizeMargin;
  for (const Qt::AspectRatioMode mode : {Qt::KeepAspectRatioByExpanding, Qt::KeepAspectRatio}) {
    const QImage image = decodeOutsideImage(bytes, QSize(kBox, kBox), mode);
    if (image.isNull()) continue;
    if (!work.withinBounds) std::abort();
    if (image.width() > kMaxOutsideImageSide || image.height() > kMaxOutsideImageSide) std::abort();
    const int shorter = std::min(image.width(), image.height());
    const int longer = std::max(image.width(), image.height());
    if (mode == Qt::KeepAspectRatio ? longer > kMost : shorter > kMost) std::abort();
  }
  return 0;
}
