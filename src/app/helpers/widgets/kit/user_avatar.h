#pragma once

#include <QByteArray>
#include <QColor>
#include <QPixmap>
#include <QWidget>

#include <optional>

class OutsidePicture;
class QPainter;

// The round pictures of accounts: the avatar cut to a circle, or a user icon on a faint circle when
// there is no picture, or a turning arc while it loads.
namespace user_avatar {

// The outline of a person on a 24 × 24 grid (see strokeIcon).
extern const QByteArray kUserGlyph;

// The box a picture is decoded into (decodeOutsideImage) for a circle of `diameter` logical pixels.
QSize circleDecodeBox(int diameter, qreal devicePixelRatio);
// The decoded picture cut to a circle of `diameter` logical pixels; a null pixmap for a null image.
QPixmap circlePixmap(const QImage& image, int diameter, qreal devicePixelRatio);

// Paints into the circle of `box`: the picture when it is not null, else the arc of a spinner while
// `loading`, else the user icon.
void paintCircle(QPainter* painter, const QRectF& box, const QPixmap& picture, bool loading);

}  // namespace user_avatar

// A circle showing an account's picture (see user_avatar::paintCircle); it keeps turning while it
// loads.
class UserAvatarCircle : public QWidget {
  Q_OBJECT
 public:
  explicit UserAvatarCircle(int radius, QWidget* parent = nullptr);

  // The picture (none or undecodable: the user icon), and whether it is still being loaded. The
  // bytes are decoded off the interface thread; the circle counts as loading until then.
  void setPicture(const std::optional<QByteArray>& bytes, bool loading);
  bool hasPicture() const { return !_picture.isNull(); }
  bool isLoading() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int _radius;
  OutsidePicture* _decoder = nullptr;
  QPixmap _picture;
  bool _loading = false;
};
