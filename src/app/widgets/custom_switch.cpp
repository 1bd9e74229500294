/*
 * Draws a two-state switch and turns a completed left click into a request for the opposite value.
 * The click leaves the state alone: the owner hears the request and answers with setValue, which
 * repaints. Colours are read from the themes at each paint, so a restyle needs only an update.
 */
#include "widgets/custom_switch.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "helpers/theme/admin_theme.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"

CustomSwitch::CustomSwitch(bool value, double width, double height, double thumbSize, double padding,
                           QWidget* parent)
    : QWidget(parent), _value(value), _width(width), _height(height), _thumb(thumbSize), _padding(padding) {
  // Fractional sizes round up so that the drawing is not cut off: a height of 27.5 gives a
  // 28-pixel widget.
  setFixedSize(int(std::ceil(width)), int(std::ceil(height)));
  setCursor(Qt::PointingHandCursor);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, qOverload<>(&QWidget::update));
}

void CustomSwitch::setValue(bool value) {
  if (_value == value) return;
  _value = value;
  update();
}

QSize CustomSwitch::sizeHint() const {
  return {int(std::ceil(_width)), int(std::ceil(_height))};
}

QColor CustomSwitch::trackColor() const {
  return _value ? AppTheme::theme().primary : AdminTheme::theme().rightBarTheme.background;
}

QColor CustomSwitch::trackBorderColor() const {
  const RightBarTheme& bar = AdminTheme::theme().rightBarTheme;
  return _value ? bar.activeColor : bar.onBackground;
}

QColor CustomSwitch::thumbColor() const {
  return _value ? AppTheme::theme().onPrimary : AdminTheme::theme().rightBarTheme.onBackground;
}

// With the default sizes, x is 56 - 4 - 22 = 30 when on and 4 when off, and y is (28 - 22) / 2 =
// 3.
QRectF CustomSwitch::thumbRect() const {
  // The padding is inside the track; the thumb sits at its right end when on, left when off.
  const double x = _value ? _width - _padding - _thumb : _padding;
  const double y = (_height - _thumb) / 2;
  return {x, y, _thumb, _thumb};
}

void CustomSwitch::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A pen stroke is centred on its path, so the track shrinks by half the border (0.3) on each
  // side to keep the stroke inside the widget.
  const QRectF track =
      QRectF(0, 0, _width, _height)
          .adjusted(kBorderWidth / 2, kBorderWidth / 2, -kBorderWidth / 2, -kBorderWidth / 2);
  painter.setPen(QPen(trackBorderColor(), kBorderWidth));
  painter.setBrush(trackColor());
  painter.drawRoundedRect(track, _height / 2, _height / 2);
  painter.setPen(Qt::NoPen);
  painter.setBrush(thumbColor());
  painter.drawEllipse(thumbRect());
}

void CustomSwitch::mousePressEvent(QMouseEvent* event) {
  _pressed = event->button() == Qt::LeftButton;
  event->accept();
}

void CustomSwitch::mouseReleaseEvent(QMouseEvent* event) {
  // Releasing outside the widget cancels the tap.
  const bool tap =
      _pressed && event->button() == Qt::LeftButton && rect().contains(event->position().toPoint());
  _pressed = false;
  event->accept();
  if (!tap) return;
  // Taken before the signal, so the callback gets the same value even if a slot has already called
  // setValue.
  const bool requested = !_value;
  emit changeRequested(requested);
  // The callback runs from a copy, so it may replace itself through setOnChanged while running.
  if (auto onChanged = _onChanged) onChanged(requested);
}
