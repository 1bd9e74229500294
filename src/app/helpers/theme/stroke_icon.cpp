#include "helpers/theme/stroke_icon.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <utility>

#include "core/dev_log.h"

namespace {

QByteArray strokeSvg(const QByteArray& elements, const QColor& color) {
  return QByteArrayLiteral(
             "<svg xmlns='http://www.w3.org/2000/svg' viewBox='0 0 24 24' fill='none' stroke='") +
         color.name(QColor::HexRgb).toLatin1() + "' stroke-opacity='" +
         QByteArray::number(color.alphaF(), 'f', 3) +
         "' stroke-width='2' stroke-linecap='round' stroke-linejoin='round'>" + elements + "</svg>";
}

QPixmap renderedGlyph(QSvgRenderer& renderer, int size, qreal dpr) {
  QPixmap pixmap(QSize(size, size) * dpr);
  pixmap.fill(Qt::transparent);
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter);
  painter.end();
  pixmap.setDevicePixelRatio(dpr);
  return pixmap;
}

QByteArray sizeKey(int size, qreal dpr) {
  return QByteArray::number(size) + '@' + QByteArray::number(dpr);
}

// The icons and pixmaps made so far, by key, handed out again. Screens build the same icons on every
// visit and tables paint them on every repaint: each one made anew cost an SVG parsed and drawn, and as a
// new icon it got a new cache key, under which Qt's pixmap cache kept a scaled copy that no later paint
// looked up. The same object keeps its keys, and Qt finds its copies again. Keys name colours, and a few
// colours come from data: past its limit the cache starts over. Emptied with the application object,
// before the pixmaps' platform goes.
template <typename Value>
class DrawnCache {
 public:
  static constexpr qsizetype kLimit = 512;

  static Value get(const QByteArray& key, const std::function<Value()>& make) {
    DrawnCache& cache = instance();
    if (const auto found = cache._values.constFind(key); found != cache._values.cend()) return *found;
    if (cache._values.size() >= kLimit) {
      qCDebug(lcUiKit) << "drawn icon cache full:" << kLimit << "drawings; starting over";
      cache._values.clear();
    }
    if (!cache._cleanupRegistered) {
      cache._cleanupRegistered = true;
      qAddPostRoutine([] {
        instance()._values.clear();
        instance()._cleanupRegistered = false;
      });
    }
    return *cache._values.insert(key, make());
  }

 private:
  static DrawnCache& instance() {
    static DrawnCache cache;
    return cache;
  }

  QHash<QByteArray, Value> _values;
  bool _cleanupRegistered = false;
};

}  // namespace

QIcon cachedIcon(const QByteArray& key, const std::function<QIcon()>& make) {
  return DrawnCache<QIcon>::get(key, make);
}

QPixmap cachedPixmap(const QByteArray& key, const std::function<QPixmap()>& make) {
  return DrawnCache<QPixmap>::get(key, make);
}

QPixmap strokeIconPixmap(const QByteArray& elements, const QColor& color, int size, qreal dpr) {
  const QByteArray svg = strokeSvg(elements, color);
  return cachedPixmap(sizeKey(size, dpr) + svg, [&] {
    QSvgRenderer renderer(svg);
    return renderedGlyph(renderer, size, dpr);
  });
}

QIcon strokeIcon(const QByteArray& elements, const QColor& color, int size) {
  const QByteArray svg = strokeSvg(elements, color);
  return cachedIcon(sizeKey(size, 0) + svg, [&] {
    // One document for both sizes.
    QSvgRenderer renderer(svg);
    QIcon icon;
    icon.addPixmap(renderedGlyph(renderer, size, 1.0));
    icon.addPixmap(renderedGlyph(renderer, size, 2.0));
    return icon;
  });
}
