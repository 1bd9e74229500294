// Whatever bytes a user picks as a picture, making them into the JPEG that goes up must end, must not
// crash, and must keep to the outside pictures' rules: bytes in no raster format they are decoded in (an
// SVG above all) are refused as such before any decoder sees them, bytes past the bounds are refused as
// too large, and what is made is a JPEG that fits the asked side. The seeds are small pictures of every
// format decoded, a JPEG whose last scan is repeated and two SVGs (one naming a local file); the inputs
// that once failed are in the regressions folder beside them. A failure aborts, and the driver keeps
// the input that caused it.
#include "helpers/utils/image_to_pdf.h"
#include "helpers/utils/outside_image.h"

#include <QImage>

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  constexpr int kSide = 64;
  const OutsideImageWork work = outsideImageWork(bytes);
  QByteArray jpeg;
  try {
    jpeg = normalizeImageBytesForPdf(bytes, kSide);
  } catch (const ImageFormatRefusedException&) {
    return 0;
  } catch (const PictureTooLargeException&) {
    if (work.format.isEmpty()) std::abort();  // other bytes are refused for their format
    return 0;
  } catch (const ImageDecodeException&) {
    if (work.format.isEmpty() || !work.withinBounds) std::abort();
    return 0;
  }
  // Made: from a raster format within the bounds, and a JPEG of at most the side asked for.
  if (work.format.isEmpty() || !work.withinBounds) std::abort();
  QImage made;
  if (!made.loadFromData(jpeg, "JPEG")) std::abort();
  if (made.width() > kSide + kOutsideImageSizeMargin || made.height() > kSide + kOutsideImageSizeMargin)
    std::abort();
  return 0;
}
