/*
 * Turns theme colours into style sheet text and painted surfaces. A PaintedPanel keeps functions
 * rather than colours, so the repaint that StyleNotifier's signal asks for picks up the new theme.
 */
#include "view/layouts/shell_style.h"

#include <QPainter>
#include <QPainterPath>

#include "helpers/theme/app_style.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/theme/theme_customizer.h"

QString cssColor(const QColor& color) {
  if (color.alpha() == 255) return color.name(QColor::HexRgb);
  return QStringLiteral("rgba(%1,%2,%3,%4)")
      .arg(color.red())
      .arg(color.green())
      .arg(color.blue())
      .arg(color.alpha());
}

bool isDarkMode() {
  return ThemeCustomizer::instance().themeMode == ThemeMode::dark;
}

PaintedPanel::PaintedPanel(std::function<QColor()> fill, std::function<QColor()> border, qreal radius,
                           QWidget* parent)
    : QWidget(parent), _fill(std::move(fill)), _border(std::move(border)), _radius(radius) {
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, qOverload<>(&QWidget::update));
}

void PaintedPanel::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // A 1-wide pen is centred on its path, so the half-pixel inset keeps the whole border inside: on
  // a 100-wide panel the path runs from 0.5 to 99.5 and the border covers 0 to 100.
  const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  QPainterPath path;
  path.addRoundedRect(box, _radius, _radius);
  if (_fill) painter.fillPath(path, _fill());
  if (_border) {
    painter.setPen(QPen(_border(), 1));
    painter.drawPath(path);
  }
}
