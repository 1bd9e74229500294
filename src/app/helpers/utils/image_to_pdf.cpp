/*
 * Turns picture bytes into a JPEG through the outside-image encoder and its refusals into
 * exceptions. The direct and the background call share the box and the mapping of refusals, so
 * they fail in the same way.
 */
#include "helpers/utils/image_to_pdf.h"

#include "helpers/utils/outside_image.h"

namespace {

// The box a picture is fitted into: the maximum side, else the largest picture decoded at all (never
// enlarged, so the picture's own size).
QSize boxOf(std::optional<int> maxSide) {
  // An absent, zero or negative side means no limit of the caller's own; 1200 gives a 1200 by 1200
  // box.
  const int side = maxSide && *maxSide > 0 ? *maxSide : kMaxOutsideImageSide;
  return {side, side};
}

// Damaged data leaves the switch for the general exception at the end. The two specific exceptions
// derive from that one, so a caller that tells them apart must catch them first.
QByteArray jpegOrThrow(OutsideJpeg jpeg) {
  switch (jpeg.refusal) {
    case OutsideImageRefusal::none:
      return std::move(jpeg.bytes);
    case OutsideImageRefusal::otherFormat:
      throw ImageFormatRefusedException("Not a picture in a format outside pictures are decoded in");
    case OutsideImageRefusal::pastBounds:
      throw PictureTooLargeException("The picture's sizes or work are past the bounds of outside pictures");
    case OutsideImageRefusal::damaged:
      break;
  }
  throw ImageDecodeException("Failed to decode image for PDF");
}

}  // namespace

QByteArray normalizeImageBytesForPdf(const QByteArray& bytes, std::optional<int> maxSide, int quality) {
  return jpegOrThrow(encodeOutsideImageAsJpeg(bytes, boxOf(maxSide), quality));
}

QCoro::Task<QByteArray> normalizeImageBytesForPdfInBackground(QByteArray bytes, std::optional<int> maxSide,
                                                              int quality) {
  auto encode = encodeOutsideImageAsJpegInBackground(std::move(bytes), boxOf(maxSide), quality);
  OutsideJpeg jpeg = co_await std::move(encode);
  // A refusal is thrown after the wait, so it reaches whoever awaits this task.
  co_return jpegOrThrow(std::move(jpeg));
}
