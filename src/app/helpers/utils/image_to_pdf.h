#pragma once

#include <QByteArray>

#include <optional>
#include <stdexcept>

// An image could not be decoded (unknown format, damaged data, larger than the decoder allows).
class ImageDecodeException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The first frame of an image as a JPEG at `quality`, scaled down in proportion so that neither side
// exceeds `maxSide` when one is given. Throws ImageDecodeException.
QByteArray normalizeImageBytesForPdf(const QByteArray& bytes, std::optional<int> maxSide, int quality = 85);
