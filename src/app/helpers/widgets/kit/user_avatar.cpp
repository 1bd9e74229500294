#include "helpers/widgets/kit/user_avatar.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"
#include "helpers/utils/outside_picture.h"

namespace user_avatar {

const QByteArray kUserGlyph =
    QByteArrayLiteral("<circle cx='12' cy='8' r='4'/><path d='M4 21a8 8 0 0 1 16 0'/>");

QSize circleDecodeBox(int diameter, qreal devicePixelRatio) {
  // Device pixels: a diameter of 36 at ratio 1.5 gives a side of 54. The lower bound of 1 keeps
  // the box from being empty.
  const int side = qMax(1, qRound(diameter * devicePixelRatio));
  return {side, side};
}

QPixmap circlePixmap(const QImage& image, int diameter, qreal devicePixelRatio) {
  if (image.isNull() || diameter <= 0) return {};
  const int side = circleDecodeBox(diameter, devicePixelRatio).width();
  const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap out(side, side);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, side, side));
  painter.setClipPath(circle);
  // The scaled image covers the square and may overhang it: with side 40, an 80 × 40 image is
  // drawn at x = -20, so its middle shows.
  painter.drawImage(QPointF((side - scaled.width()) / 2.0, (side - scaled.height()) / 2.0), scaled);
  painter.end();
  // Set only after painting: the drawing above counts in device pixels, and a ratio set earlier
  // would scale its coordinates again.
  out.setDevicePixelRatio(devicePixelRatio);
  return out;
}

void paintCircle(QPainter* painter, const QRectF& box, const QPixmap& picture, bool loading) {
  painter->save();
  painter->setRenderHint(QPainter::Antialiasing);
  if (!picture.isNull()) {
    painter->drawPixmap(box.topLeft(), picture);
    painter->restore();
    return;
  }
  QColor faint = AppTheme::primaryColor();
  faint.setAlpha(30);
  painter->setPen(Qt::NoPen);
  painter->setBrush(faint);
  painter->drawEllipse(box);
  if (loading) {
    // A turning arc, half the circle's size.
    const double side = box.width() / 2;
    const QRectF arc(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    // The angle comes from the clock, one turn a second, so no animation state is kept: 250 ms
    // gives 90 degrees. drawArc takes sixteenths of a degree, and the minus sign makes it turn
    // clockwise.
    const int start = int((QDateTime::currentMSecsSinceEpoch() % 1000) * 360 / 1000);
    painter->setPen(QPen(AppTheme::primaryColor(), qMax(1.5, side / 8), Qt::SolidLine, Qt::RoundCap));
    painter->setBrush(Qt::NoBrush);
    painter->drawArc(arc, -start * 16, 270 * 16);
  } else {
    const int icon = qMax(8, int(box.width() * 0.6));
    const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(QPointF(box.center().x() - icon / 2.0, box.center().y() - icon / 2.0),
                        strokeIconPixmap(kUserGlyph, AppTheme::primaryColor(), icon, ratio));
  }
  painter->restore();
}

}  // namespace user_avatar

UserAvatarCircle::UserAvatarCircle(int radius, QWidget* parent) : QWidget(parent), _radius(radius) {
  setFixedSize(2 * radius, 2 * radius);
  _decoder = new OutsidePicture(this);
  connect(_decoder, &OutsidePicture::decoded, this, [this] {
    _picture = user_avatar::circlePixmap(_decoder->image(), 2 * _radius, devicePixelRatioF());
    update();
  });
}

void UserAvatarCircle::setPicture(const std::optional<QByteArray>& bytes, bool loading) {
  _loading = loading;
  // Decoded off the interface thread: until then the circle turns as while loading.
  _decoder->request(bytes, user_avatar::circleDecodeBox(2 * _radius, devicePixelRatioF()),
                    Qt::KeepAspectRatioByExpanding);
  // With new bytes the old picture stays on screen until the decoder answers.
  if (!bytes || bytes->isEmpty()) _picture = QPixmap();
  update();
}

bool UserAvatarCircle::isLoading() const {
  return _loading || _decoder->isDecoding();
}

void UserAvatarCircle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const bool loading = isLoading() && _picture.isNull();
  user_avatar::paintCircle(&painter, QRectF(0, 0, 2 * _radius, 2 * _radius), _picture, loading);
  // Each paint of the arc asks for the next one, so the turning stops by itself once a picture is
  // there or loading ends.
  if (loading) QTimer::singleShot(40, this, [this] { update(); });
}
