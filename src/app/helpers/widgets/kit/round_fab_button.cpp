/*
 * Paints a round button with a shadow, a disc and a rotatable glyph; setters and pointer crossings
 * merely request a repaint, and paintEvent() reads the current state.
 */
#include "helpers/widgets/kit/round_fab_button.h"

#include <QPainter>

#include <numbers>

#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"

RoundFabButton::RoundFabButton(QByteArray glyph, int diameter, QWidget* parent)
    : QAbstractButton(parent), _glyph(std::move(glyph)), _diameter(diameter) {
  setFixedSize(diameter, diameter);
  setCursor(Qt::PointingHandCursor);
}

void RoundFabButton::setGlyph(QByteArray glyph) {
  if (glyph == _glyph) return;
  _glyph = std::move(glyph);
  update();
}

void RoundFabButton::setTurn(double radians) {
  _turn = radians;
  update();
}

void RoundFabButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  update();
}

void RoundFabButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  update();
}

void RoundFabButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QColor fill = AppTheme::primaryColor();
  // Disabled wins over hover.
  if (!isEnabled()) {
    fill.setAlpha(110);
  } else if (underMouse()) {
    fill = fill.darker(110);
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(QColor(0, 0, 0, 40));
  // The shadow is the disc's size but one pixel lower, so a sliver shows beneath.
  painter.drawEllipse(QRectF(rect()).adjusted(1, 2, -1, 0));
  painter.setBrush(fill);
  painter.drawEllipse(QRectF(rect()).adjusted(1, 1, -1, -1));
  const int icon = _diameter / 2;
  const QPixmap pixmap = strokeIconPixmap(_glyph, Qt::white, icon, devicePixelRatioF());
  // Moving the origin to the centre makes the glyph spin in place.
  painter.translate(width() / 2.0, height() / 2.0);
  // QPainter expects degrees: pi/4 becomes 45, which turns a plus into a cross.
  painter.rotate(_turn * 180.0 / std::numbers::pi);
  painter.drawPixmap(QPointF(-icon / 2.0, -icon / 2.0), pixmap);
}
