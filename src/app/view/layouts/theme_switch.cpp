/*
 * Paints a two-state switch from the shell's palette and reports a click as a request, leaving its
 * own state as it was.
 */
#include "view/layouts/theme_switch.h"

#include <QMouseEvent>
#include <QPainter>

#include "view/layouts/shell_palette.h"

ThemeSwitch::ThemeSwitch(bool value, QWidget* parent) : QWidget(parent), _value(value) {
  setFixedSize(32, 16);
  setCursor(Qt::PointingHandCursor);
}

void ThemeSwitch::paintEvent(QPaintEvent*) {
  const ShellPalette& palette = shellPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF track = QRectF(rect()).adjusted(0.3, 0.3, -0.3, -0.3);
  painter.setPen(QPen(_value ? palette.rightBar.activeItemColor : palette.rightBar.onBackground, 0.6));
  painter.setBrush(_value ? palette.primary : palette.rightBar.background);
  painter.drawRoundedRect(track, height() / 2.0, height() / 2.0);
  const qreal thumb = 13.5;
  const qreal padding = 2.5;
  // The shift by 1 leaves a gap of 1.5 at either end: when on, x is 32 - 2.5 - 13.5 + 1 = 17 and
  // the thumb ends at 30.5; when off, it runs from 1.5 to 15.
  const qreal x = _value ? width() - padding - thumb + 1 : padding - 1;
  painter.setPen(Qt::NoPen);
  painter.setBrush(_value ? palette.onPrimary : palette.rightBar.onBackground);
  painter.drawEllipse(QRectF(x, (height() - thumb) / 2.0, thumb, thumb));
}

void ThemeSwitch::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the switch cancels the click.
  if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) emit toggled(!_value);
}
