#pragma once

#include <QByteArray>
#include <QImage>
#include <QObject>
#include <QSize>

#include <optional>

// The one outside picture a widget shows (an avatar, a previewed image), decoded off the interface
// thread by decodeOutsideImageInBackground. The latest request wins: the result of an earlier one
// that ends later is dropped. Lives as a child of its widget, which it never outlives.
class OutsidePicture : public QObject {
  Q_OBJECT
 public:
  explicit OutsidePicture(QObject* parent);

  // Decodes the bytes into `box` (see decodeOutsideImage) unless they are already decoded, or being
  // decoded, for that box. No bytes, or empty ones: no picture, at once.
  void request(const std::optional<QByteArray>& bytes, QSize box, Qt::AspectRatioMode mode);
  // The last picture decoded; null while there is none or the bytes were refused. While newer bytes
  // decode, the picture of the earlier ones stays.
  const QImage& image() const { return _image; }
  bool isDecoding() const { return _decoding; }

 signals:
  // A decode has ended and image() is its result.
  void decoded();

 private:
  std::optional<QByteArray> _bytes;
  QSize _box;
  Qt::AspectRatioMode _mode = Qt::KeepAspectRatio;
  QImage _image;
  bool _decoding = false;
  quint64 _generation = 0;
};
