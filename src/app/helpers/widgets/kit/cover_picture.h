#pragma once

#include <QPixmap>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

// A picture file drawn to cover an area: scaled with its aspect kept until it fills the area, cut evenly
// at the sides that do not fit. The file is decoded at the size it is shown (in device pixels) and only
// the part that shows is kept; a new size decodes it again. A background photo of 1920×1200 thus holds
// the bytes of the window it covers rather than the 9 MiB of the whole photo.
class CoverPicture {
 public:
  explicit CoverPicture(QString path);

  // Draws the picture over `area`; false (nothing drawn) when the file cannot be read.
  bool draw(QPainter& painter, const QRect& area);

  // The picture as it is drawn over an area of `pixels` device pixels at `ratio` device pixels per
  // point: exactly that many pixels, or null when the file cannot be read. Kept until the size changes.
  const QPixmap& pictureFor(const QSize& pixels, qreal ratio);

  // Decodes the file for an area of `pixels` device pixels on a worker thread, so that the first
  // CoverPicture of that file to draw an area of that size takes it ready instead of decoding it then.
  // Start-up does this for the sign-in picture while it prepares the rest. One picture is kept; it is
  // dropped when taken, when another is prepared, or by forgetPrepared (work done for nothing when the
  // size was another).
  static void prepare(const QString& path, const QSize& pixels);
  static void forgetPrepared();

 private:
  QString _path;
  QSize _decodedSize;
  qreal _decodedRatio = 1.0;
  QPixmap _decoded;
  bool _unreadable = false;
};
