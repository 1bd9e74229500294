#include "helpers/theme/stroke_icon.h"

#include <QPainter>
#include <QSvgRenderer>

QPixmap strokeIconPixmap(const QByteArray& elements, const QColor& color, int size, qreal dpr) {
  const QByteArray svg =
      QByteArrayLiteral("<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='") +
      color.name(QColor::HexRgb).toLatin1() + "' stroke-opacity='" +
      QByteArray::number(color.alphaF(), 'f', 3) +
      "' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>" + elements + "</svg>";
  QSvgRenderer renderer(svg);
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

QIcon strokeIcon(const QByteArray& elements, const QColor& color, int size) {
  QIcon result;
  result.addPixmap(strokeIconPixmap(elements, color, size, 1.0));
  result.addPixmap(strokeIconPixmap(elements, color, size, 2.0));
  return result;
}
