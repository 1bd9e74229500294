/*
 * Draws a three-quarter arc turned by a looping animation: each tick stores the angle and asks for
 * a repaint, while the show and hide events start and stop the ticks.
 */
#include "helpers/widgets/kit/busy_spinner.h"

#include <QPainter>
#include <QVariantAnimation>

#include "helpers/theme/app_theme.h"

BusySpinner::BusySpinner(int diameter, qreal strokeWidth, QWidget* parent)
    : QWidget(parent), _diameter(diameter), _stroke(strokeWidth), _color(AppTheme::primaryColor()) {
  setFixedSize(diameter, diameter);
  setAttribute(Qt::WA_TransparentForMouseEvents);
  _animation = new QVariantAnimation(this);
  _animation->setStartValue(0.0);
  _animation->setEndValue(360.0);
  _animation->setDuration(1000);
  // -1 loops until stop(); 360 degrees draws the same as 0, so the restart does not show.
  _animation->setLoopCount(-1);
  connect(_animation, &QVariantAnimation::valueChanged, this, [this](const QVariant& value) {
    _angle = value.toReal();
    update();
  });
}

void BusySpinner::setColor(const QColor& color) {
  _color = color;
  update();
}

bool BusySpinner::isSpinning() const {
  return _animation->state() == QAbstractAnimation::Running;
}

void BusySpinner::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  _animation->start();
}

void BusySpinner::hideEvent(QHideEvent* event) {
  _animation->stop();
  QWidget::hideEvent(event);
}

void BusySpinner::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  QPen pen(_color, _stroke);
  pen.setCapStyle(Qt::FlatCap);
  painter.setPen(pen);
  // The pen is centred on its path, so the box shrinks by half the stroke: a width of 2 insets by
  // 1, and the edges are not clipped.
  const qreal inset = _stroke / 2;
  const QRectF box = QRectF(rect()).adjusted(inset, inset, -inset, -inset);
  // Qt angles are in 1/16 degree, counter-clockwise; the arc turns clockwise.
  painter.drawArc(box, int(-_angle * 16), 270 * 16);
}
