#pragma once

#include <QByteArray>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

// An image could not be decoded (unknown format, damaged data).
class ImageDecodeException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Bytes in no format that pictures from outside are decoded in (SVG, a document, a renamed file):
// refused before any decoder sees them.
class ImageFormatRefusedException : public ImageDecodeException {
 public:
  using ImageDecodeException::ImageDecodeException;
};

// A picture whose sizes or announced work are past the bounds of outside pictures
// (helpers/utils/outside_image.h): refused before it is decoded.
class PictureTooLargeException : public ImageDecodeException {
 public:
  using ImageDecodeException::ImageDecodeException;
};

// The first frame of an image as a JPEG at `quality`, scaled down in proportion so that neither side
// exceeds `maxSide` when one is given. Decoded as every outside picture is, within the same bounds.
// Throws ImageFormatRefusedException, PictureTooLargeException or ImageDecodeException.
QByteArray normalizeImageBytesForPdf(const QByteArray& bytes, std::optional<int> maxSide, int quality = 85);

// The same on the pictures' pool: the interface never waits for the decoder.
QCoro::Task<QByteArray> normalizeImageBytesForPdfInBackground(QByteArray bytes, std::optional<int> maxSide,
                                                              int quality = 85);
