#include "helpers/widgets/kit/cover_picture.h"

#include <QImage>
#include <QImageReader>
#include <QPaintDevice>
#include <QPainter>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <cmath>
#include <optional>
#include <utility>

#include "core/startup_timeline.h"

namespace {
// The part of `covering` that `pixels` takes in its middle.
QRect centred(const QSize& covering, const QSize& pixels) {
  return QRect(QPoint((covering.width() - pixels.width()) / 2, (covering.height() - pixels.height()) / 2),
               pixels);
}

// The file decoded to cover exactly `pixels`; null when it cannot be read. Touches nothing but its
// arguments: it also runs on a worker thread.
QImage decodedCovering(const QString& path, const QSize& pixels) {
  QImageReader reader(path);
  const QSize full = reader.size();
  QImage image;
  if (full.isValid()) {
    // Only the part that shows is decoded, then scaled to the size shown: a JPEG decoder skips the
    // rows above and below it, and reads at a fraction of the size when the part is larger than the
    // area. The full-size picture never exists in memory.
    const QSize covering = full.scaled(pixels, Qt::KeepAspectRatioByExpanding);
    const auto showing = [](int area, int covered, int side) {
      return std::clamp(int(std::lround(double(area) * side / covered)), 1, side);
    };
    const QSize shown(showing(pixels.width(), covering.width(), full.width()),
                      showing(pixels.height(), covering.height(), full.height()));
    reader.setClipRect(centred(full, shown));
    reader.setScaledSize(pixels);
    image = reader.read();
  } else if (image = reader.read(); !image.isNull()) {
    // A format that cannot tell its size before decoding: decode whole, then scale and cut.
    image = image.scaled(pixels, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    image = image.copy(centred(image.size(), pixels));
  }
  return image;
}

struct PreparedPicture {
  QString path;
  QSize pixels;
  QFuture<QImage> image;
};

std::optional<PreparedPicture>& prepared() {
  static std::optional<PreparedPicture> picture;
  return picture;
}
}  // namespace

CoverPicture::CoverPicture(QString path) : _path(std::move(path)) {}

void CoverPicture::prepare(const QString& path, const QSize& pixels) {
  if (pixels.isEmpty()) return;
  prepared() = PreparedPicture{path, pixels, QtConcurrent::run(&decodedCovering, path, pixels)};
}

void CoverPicture::forgetPrepared() {
  // A decode still running finishes on its own; its picture goes with the future.
  prepared().reset();
}

const QPixmap& CoverPicture::pictureFor(const QSize& pixels, qreal ratio) {
  static const QPixmap none;
  if (_unreadable || pixels.isEmpty()) return none;
  if (pixels == _decodedSize) {
    if (_decodedRatio != ratio) {
      _decoded.setDevicePixelRatio(ratio);
      _decodedRatio = ratio;
    }
    return _decoded;
  }
  const startup_timeline::Scope timed(startup_timeline::kImages);
  QImage image;
  if (prepared() && prepared()->path == _path && prepared()->pixels == pixels) {
    image = prepared()->image.result();
    prepared().reset();
  } else {
    image = decodedCovering(_path, pixels);
  }
  if (image.isNull()) {
    _unreadable = true;
    _decoded = QPixmap();
    _decodedSize = QSize();
    return none;
  }
  image.setDevicePixelRatio(ratio);
  _decoded = QPixmap::fromImage(std::move(image));
  _decodedSize = pixels;
  _decodedRatio = ratio;
  return _decoded;
}

bool CoverPicture::draw(QPainter& painter, const QRect& area) {
  const qreal ratio = painter.device() ? painter.device()->devicePixelRatio() : 1.0;
  const QSize pixels(int(std::ceil(area.width() * ratio)), int(std::ceil(area.height() * ratio)));
  const QPixmap& picture = pictureFor(pixels, ratio);
  if (picture.isNull()) return false;
  painter.drawPixmap(area.topLeft(), picture);
  return true;
}
