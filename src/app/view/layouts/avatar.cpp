/*
 * Draws the user's picture, or a fallback icon, into a round pixmap and shows it as the label's
 * content. Both the arrival of a decoded picture and a change of the user's data lead to the same
 * full redraw, so no partial state is kept between them.
 */
#include "view/layouts/avatar.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include "helpers/services/session/auth_service.h"
#include "helpers/theme/admin_theme.h"
#include "helpers/utils/outside_picture.h"
#include "view/layouts/shell_icons.h"
#include "view/layouts/shell_style.h"

Avatar::Avatar(QWidget* parent) : QLabel(parent) {
  setObjectName(QStringLiteral("avatar"));
  setFixedSize(28, 28);
  _picture = new OutsidePicture(this);
  connect(_picture, &OutsidePicture::decoded, this, [this] { repaintAvatar(); });
  connect(&AuthService::instance().userInfoVersion(), &ObservableInt::changed, this,
          [this] { repaintAvatar(); });
  repaintAvatar();
}

void Avatar::repaintAvatar() {
  const qreal dpr = 2.0;
  // The pixmap is 56 x 56 real pixels for a label of 28 x 28, which keeps it sharp on dense
  // screens.
  QPixmap pixmap(QSize(28, 28) * dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  QPainterPath circle;
  circle.addEllipse(QRectF(0, 0, 28 * dpr, 28 * dpr));
  painter.fillPath(circle, QColor(0x1E, 0x88, 0xE5, 24));
  // Decoded off the interface thread; the icon shows until the picture is there.
  _picture->request(AuthService::instance().avatarBytes(), QSize(28, 28) * dpr,
                    Qt::KeepAspectRatioByExpanding);
  const QImage picture = _picture->image();
  _showsPicture = !picture.isNull();
  if (_showsPicture) {
    painter.setClipPath(circle);
    // The picture is scaled to fill the circle and centred. One of 100 x 50 becomes 112 x 56 and
    // is drawn from x = -28, so the clip keeps its middle.
    const QImage cover =
        picture.scaled(QSize(28, 28) * dpr, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
    painter.drawImage(QPointF((28 * dpr - cover.width()) / 2, (28 * dpr - cover.height()) / 2), cover);
  } else {
    const QPixmap icon =
        shellIconPixmap(ShellIcon::user, AdminTheme::theme().contentTheme.onBackground, 16, dpr);
    // A margin of 6 on both sides of the 16 wide icon adds up to 28.
    painter.drawPixmap(QRectF(6 * dpr, 6 * dpr, 16 * dpr, 16 * dpr), icon, QRectF(icon.rect()));
  }
  painter.end();
  // Set only after drawing, since the code above counts in real pixels. Set earlier, it would make
  // the painter scale those coordinates a second time.
  pixmap.setDevicePixelRatio(dpr);
  setPixmap(pixmap);
}
