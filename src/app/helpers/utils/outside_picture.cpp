/*
 * Decodes a widget's picture in the background, numbering each request that changes something so
 * that a late result can be recognised.
 */
#include "helpers/utils/outside_picture.h"

#include "core/launch_in.h"
#include "helpers/utils/outside_image.h"

OutsidePicture::OutsidePicture(QObject* parent) : QObject(parent) {}

void OutsidePicture::request(const std::optional<QByteArray>& bytes, QSize box, Qt::AspectRatioMode mode) {
  const bool none = !bytes || bytes->isEmpty() || box.isEmpty();
  if (none && !_bytes && !_decoding && _image.isNull()) return;
  if (!none && _bytes && box == _box && mode == _mode && *bytes == *_bytes) return;
  // Raised before the empty case too, so clearing the picture also outdates a decode under way.
  const quint64 generation = ++_generation;
  if (none) {
    _bytes.reset();
    _image = QImage();
    _decoding = false;
    emit decoded();
    return;
  }
  _bytes = bytes;
  _box = box;
  _mode = mode;
  _decoding = true;
  auto decode = decodeOutsideImageInBackground(*bytes, box, mode);
  launchIn(this, std::move(decode), QStringLiteral("outside picture"), [this, generation](QImage image) {
    // Request 1 ending after request 2 finds 2 here and leaves _decoding to it.
    if (generation != _generation) return;
    _image = std::move(image);
    _decoding = false;
    emit decoded();
  });
}
