#include "helpers/widgets/kit/user_avatar.h"

#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"

namespace user_avatar {

const QByteArray kUserGlyph =
    QByteArrayLiteral("<circle cx='12' cy='8' r='4'/><path d='M4 21a8 8 0 0 1 16 0'/>");

QPixmap circlePixmap(const QByteArray& bytes, int diameter, qreal devicePixelRatio) {
  QImage image;
  if (bytes.isEmpty() || !image.loadFromData(bytes) || diameter <= 0) return {};
  const int side = qMax(1, qRound(diameter * devicePixelRatio));
  const QImage scaled = image.scaled(side, side, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
  QPixmap out(side, side);
  out.fill(Qt::transparent);
  QPainter painter(&out);
  painter.setRenderHint(QPainter::Antialiasing);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, side, side));
  painter.setClipPath(circle);
  painter.drawImage(QPointF((side - scaled.width()) / 2.0, (side - scaled.height()) / 2.0), scaled);
  painter.end();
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
}

void UserAvatarCircle::setPicture(const std::optional<QByteArray>& bytes, bool loading) {
  _bytes = bytes;
  _loading = loading;
  _picture = bytes ? user_avatar::circlePixmap(*bytes, 2 * _radius, devicePixelRatioF()) : QPixmap();
  update();
}

void UserAvatarCircle::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  user_avatar::paintCircle(&painter, QRectF(0, 0, 2 * _radius, 2 * _radius), _picture,
                           _loading && _picture.isNull());
  if (_loading && _picture.isNull()) QTimer::singleShot(40, this, [this] { update(); });
}
