#include "helpers/theme/app_proxy_style.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPainterPath>
#include <QStyleFactory>
#include <QStyleOption>

#include <algorithm>

#include "helpers/theme/app_theme.h"

namespace {
constexpr int kSliderThumb = 20;
// The scroll bar's track and thumb: the text colour at these alphas over the window's colour.
constexpr int kScrollTrackAlpha = 14;
constexpr int kScrollThumbAlpha = 110;
constexpr int kScrollThumbActiveAlpha = 160;

// One palette object for all palettes of the same colours. Fusion keeps the scroll bar's arrows in Qt's
// pixmap cache under a name that holds the palette's cache key, and nearly every widget resolves a palette
// object of its own: each new scroll bar (every table, list or dialog built) left pixmaps under names no
// later paint asked for, until the cache's limit, while the colours were the same. A few looks only (the
// theme's, disabled, a tinted area); past the limit it starts over. Emptied with the application object,
// as a palette's brush may hold a pixmap.
const QPalette& sharedPalette(const QPalette& palette) {
  static constexpr qsizetype kLimit = 16;
  static QList<QPalette> palettes;
  for (const QPalette& known : palettes)
    if (known == palette) return known;
  if (palettes.isEmpty()) qAddPostRoutine([] { palettes.clear(); });
  if (palettes.size() >= kLimit) palettes.clear();
  palettes.append(palette);
  return palettes.constLast();
}
}  // namespace

AppProxyStyle::AppProxyStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}

void AppProxyStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                  const QWidget* widget) const {
  if (element == PE_IndicatorCheckBox || element == PE_IndicatorItemViewItemCheck) {
    const ToolkitTheme& theme = AppTheme::theme();
    const bool enabled = option->state & State_Enabled;
    const bool on = option->state & State_On;
    const bool partial = option->state & State_NoChange;
    const qreal radius = theme.checkboxRadius;
    QRectF box = QRectF(option->rect).adjusted(1, 1, -1, -1);
    const qreal side = qMin(box.width(), box.height());
    box = QRectF(box.center().x() - side / 2, box.center().y() - side / 2, side, side);
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    if (on || partial) {
      QColor fill = theme.checkboxFill;
      if (!enabled) fill = withAlpha(theme.onSurface, 97);
      painter->setPen(Qt::NoPen);
      painter->setBrush(fill);
      painter->drawRoundedRect(box, radius, radius);
      QPen pen(theme.checkboxCheck, qMax<qreal>(1.5, side / 8));
      pen.setCapStyle(Qt::RoundCap);
      pen.setJoinStyle(Qt::RoundJoin);
      painter->setPen(pen);
      if (partial) {
        painter->drawLine(QPointF(box.left() + side * 0.25, box.center().y()),
                          QPointF(box.right() - side * 0.25, box.center().y()));
      } else {
        QPainterPath mark;
        mark.moveTo(box.left() + side * 0.22, box.top() + side * 0.52);
        mark.lineTo(box.left() + side * 0.42, box.top() + side * 0.72);
        mark.lineTo(box.left() + side * 0.78, box.top() + side * 0.30);
        painter->setBrush(Qt::NoBrush);
        painter->drawPath(mark);
      }
    } else {
      QColor border = withAlpha(theme.onSurface, enabled ? 138 : 97);
      painter->setPen(QPen(border, 2));
      painter->setBrush(Qt::NoBrush);
      painter->drawRoundedRect(box.adjusted(1, 1, -1, -1), radius, radius);
    }
    painter->restore();
    return;
  }
  if (element == PE_FrameTabBarBase) return;  // the selected tab's underline is the only decoration
  QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void AppProxyStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
  if (element == CE_TabBarTabShape) {
    const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option);
    if (!tab) return;
    const ToolkitTheme& theme = AppTheme::theme();
    if (option->state & State_MouseOver) painter->fillRect(option->rect, withAlpha(theme.primary, 20));
    if (option->state & State_Selected) {
      const int thickness = qRound(theme.tabIndicatorThickness);
      const QRect r = option->rect;
      painter->fillRect(QRect(r.left(), r.bottom() - thickness + 1, r.width(), thickness),
                        theme.tabIndicator);
    }
    return;
  }
  if (element == CE_TabBarTabLabel) {
    if (const auto* tab = qstyleoption_cast<const QStyleOptionTab*>(option)) {
      QStyleOptionTab copy(*tab);
      const ToolkitTheme& theme = AppTheme::theme();
      const QColor color = (tab->state & State_Selected) ? theme.primary : theme.unselectedTabLabel;
      copy.palette.setColor(QPalette::WindowText, color);
      copy.palette.setColor(QPalette::ButtonText, color);
      QProxyStyle::drawControl(element, &copy, painter, widget);
      return;
    }
  }
  QProxyStyle::drawControl(element, option, painter, widget);
}

void AppProxyStyle::drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                       QPainter* painter, const QWidget* widget) const {
  if (control == CC_Slider) {
    const auto* slider = qstyleoption_cast<const QStyleOptionSlider*>(option);
    if (!slider) return;
    const ToolkitTheme& theme = AppTheme::theme();
    const bool enabled = option->state & State_Enabled;
    const QColor active = enabled ? theme.sliderTrack : withAlpha(theme.onSurface, 82);
    const QColor inactive = withAlpha(active, enabled ? 61 : 31);
    const QRect groove = subControlRect(CC_Slider, option, SC_SliderGroove, widget);
    const QRect handle = subControlRect(CC_Slider, option, SC_SliderHandle, widget);
    const qreal track = theme.sliderTrackHeight;
    painter->save();
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    if (slider->orientation == Qt::Horizontal) {
      const qreal y = groove.center().y() - track / 2 + 0.5;
      const qreal split = handle.center().x();
      const bool reversed = slider->upsideDown != (slider->direction == Qt::RightToLeft);
      const QRectF left(groove.left(), y, split - groove.left(), track);
      const QRectF right(split, y, groove.right() - split, track);
      painter->setBrush(reversed ? inactive : active);
      painter->drawRoundedRect(left, track / 2, track / 2);
      painter->setBrush(reversed ? active : inactive);
      painter->drawRoundedRect(right, track / 2, track / 2);
    } else {
      const qreal x = groove.center().x() - track / 2 + 0.5;
      const qreal split = handle.center().y();
      const QRectF top(x, groove.top(), track, split - groove.top());
      const QRectF bottom(x, split, track, groove.bottom() - split);
      painter->setBrush(slider->upsideDown ? active : inactive);
      painter->drawRoundedRect(top, track / 2, track / 2);
      painter->setBrush(slider->upsideDown ? inactive : active);
      painter->drawRoundedRect(bottom, track / 2, track / 2);
    }
    painter->setBrush(active);
    painter->drawEllipse(QRectF(handle).adjusted(2, 2, -2, -2));
    painter->restore();
    return;
  }
  if (control == CC_ScrollBar) {
    if (const auto* bar = qstyleoption_cast<const QStyleOptionSlider*>(option)) {
      // Fusion draws the thumb as a raised button lighter than its track, which on the light theme's
      // white makes the empty part look like the part in view. The track is the window's colour a shade
      // towards the text, the thumb the text's colour well mixed in: darker than the track on a light
      // window, lighter on a dark one, and stronger under the pointer. The arrows stay Fusion's.
      const ToolkitTheme& theme = AppTheme::theme();
      const bool enabled = option->state & State_Enabled;
      const bool active = bar->activeSubControls & SC_ScrollBarSlider;
      const QRect groove = subControlRect(CC_ScrollBar, bar, SC_ScrollBarGroove, widget);
      const QRect slider = subControlRect(CC_ScrollBar, bar, SC_ScrollBarSlider, widget);
      painter->save();
      painter->fillRect(groove, bar->palette.window());
      painter->fillRect(groove, withAlpha(theme.onSurface, kScrollTrackAlpha));
      if ((bar->subControls & SC_ScrollBarSlider) && enabled && bar->maximum > bar->minimum) {
        const bool vertical = bar->orientation == Qt::Vertical;
        const QRectF thumb = QRectF(slider).adjusted(vertical ? 3 : 1, vertical ? 1 : 3, vertical ? -3 : -1,
                                                     vertical ? -1 : -3);
        const qreal radius = std::min(thumb.width(), thumb.height()) / 2;
        painter->setRenderHint(QPainter::Antialiasing);
        painter->setPen(Qt::NoPen);
        painter->setBrush(withAlpha(theme.onSurface, active ? kScrollThumbActiveAlpha : kScrollThumbAlpha));
        painter->drawRoundedRect(thumb, radius, radius);
      }
      painter->restore();
      QStyleOptionSlider arrows = *bar;
      arrows.palette = sharedPalette(bar->palette);
      arrows.subControls = bar->subControls & (SC_ScrollBarAddLine | SC_ScrollBarSubLine);
      if (arrows.subControls) QProxyStyle::drawComplexControl(control, &arrows, painter, widget);
      return;
    }
  }
  QProxyStyle::drawComplexControl(control, option, painter, widget);
}

int AppProxyStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
  switch (metric) {
    case PM_SliderThickness:
    case PM_SliderLength:
      return kSliderThumb;
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
      return 18;
    default:
      return QProxyStyle::pixelMetric(metric, option, widget);
  }
}
