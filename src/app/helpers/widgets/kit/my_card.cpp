/*
 * Draws a box around one child widget, either as a card with a soft shadow or as a container with
 * an optional border, round shape and tap callback. In both classes a vertical layout holds the
 * child, restyle turns the options into layout margins and fixed sizes, and paintEvent fills the
 * box that boxRect returns. The layout margins and boxRect must take off the same outer space, or
 * the child would no longer sit inside its painted box. Theme colours are looked up at paint time,
 * so a theme change needs only a repaint.
 */
#include "helpers/widgets/kit/my_card.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include <cmath>

#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/widgets/kit/my_constant.h"

namespace {
// Extents are rounded up, 2.3 to 3, so that whole-pixel margins never cut off the shadow's edge.
// Without elevation the margins are zero, in step with paintShadow, which then draws nothing.
QMargins shadowMargins(const MyShadow& s) {
  if (s.elevation <= 0) return {};
  return {int(std::ceil(s.extentLeft())), int(std::ceil(s.extentTop())), int(std::ceil(s.extentRight())),
          int(std::ceil(s.extentBottom()))};
}

// A blurred box shadow approximated by stacked rounded rectangles that fade outward.
void paintShadow(QPainter& painter, const QRectF& box, double radius, const MyShadow& shadow, QColor color) {
  if (shadow.elevation <= 0 || shadow.blurRadius <= 0) return;
  const QRectF base =
      box.translated(shadow.offset)
          .adjusted(-shadow.spreadRadius, -shadow.spreadRadius, shadow.spreadRadius, shadow.spreadRadius);
  // Two layers are drawn per pixel of blur, and at least two in all. A blur of 3 gives six layers,
  // grown by 3, 2.5 and so on down to 0.5, each with a sixth of the alpha. They all overlap near
  // the box and only one reaches the outer edge, which makes the fade.
  const int steps = qMax(2, int(std::ceil(shadow.blurRadius * 2)));
  painter.setPen(Qt::NoPen);
  for (int i = steps; i >= 1; --i) {
    const double grow = shadow.blurRadius * i / steps;
    QColor c = color;
    c.setAlphaF(color.alphaF() / steps);
    painter.setBrush(c);
    // The corner radius grows with the rectangle, which keeps the corners of all layers
    // concentric.
    painter.drawRoundedRect(base.adjusted(-grow, -grow, grow, grow), radius + grow, radius + grow);
  }
}
}  // namespace

MyCard::MyCard(QWidget* child, const MyCardOptions& options, QWidget* parent)
    : QWidget(parent), _options(options), _layout(new QVBoxLayout(this)) {
  _layout->setSpacing(0);
  setChild(child);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &MyCard::restyle);
  restyle();
}

void MyCard::setChild(QWidget* child) {
  // The previous child is deleted on replacement, so setting the same child again has to stop
  // here.
  if (_child == child) return;
  if (_child) {
    _layout->removeWidget(_child);
    _child->deleteLater();
  }
  _child = child;
  if (_child) _layout->addWidget(_child);
}

QColor MyCard::color() const {
  return _options.color.value_or(AppTheme::theme().cardColor);
}
double MyCard::radius() const {
  return _options.borderRadiusAll.value_or(MyConstant::constant().cardRadius);
}

QRectF MyCard::boxRect() const {
  return QRectF(rect()).marginsRemoved(shadowMargins(_options.shadow).toMarginsF());
}

void MyCard::restyle() {
  const int all = _options.paddingAll.value_or(16);
  const QMargins padding = _options.padding.value_or(QMargins(all, all, all, all));
  // The shadow's reach is added to the padding: a padding of 16 and a reach of 2 place the child
  // 18 from the widget's edge. A fixed height covers the whole widget, shadow included.
  _layout->setContentsMargins(padding + shadowMargins(_options.shadow));
  if (_options.height) setFixedHeight(*_options.height);
  update();
}

void MyCard::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QRectF box = boxRect();
  QColor shadowColor = _options.shadow.color.value_or(AppTheme::theme().shadowColor);
  // This replaces the alpha of the chosen colour, so transparency given in the shadow colour
  // itself has no effect.
  shadowColor.setAlpha(_options.shadow.alpha);
  // The shadow goes first so that the box covers its dense middle.
  paintShadow(painter, box, radius(), _options.shadow, shadowColor);
  painter.setPen(Qt::NoPen);
  painter.setBrush(color());
  painter.drawRoundedRect(box, radius(), radius());
}

void MyCard::mousePressEvent(QMouseEvent* event) {
  // Taps on a card do nothing, and do not reach what lies behind it.
  event->accept();
}

MyContainer::MyContainer(QWidget* child, const MyContainerOptions& options, QWidget* parent)
    : QWidget(parent), _options(options), _layout(new QVBoxLayout(this)) {
  _layout->setSpacing(0);
  setChild(child);
  setOnTap(_options.onTap);
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &MyContainer::restyle);
  restyle();
}

void MyContainer::setChild(QWidget* child) {
  if (_child == child) return;
  if (_child) {
    _layout->removeWidget(_child);
    _child->deleteLater();
  }
  _child = child;
  if (_child) {
    // The alignment is read only when a child is added. An aligned child keeps its preferred size,
    // while an unaligned one is stretched over the box.
    if (_options.alignment) {
      _layout->addWidget(_child, 0, _options.alignment);
    } else {
      _layout->addWidget(_child);
    }
  }
}

void MyContainer::setOnTap(std::function<void()> onTap) {
  _options.onTap = std::move(onTap);
  setCursor(_options.onTap ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

QColor MyContainer::color() const {
  return _options.color.value_or(AppTheme::theme().cardColor);
}

std::optional<MyBorderSide> MyContainer::drawnBorder() const {
  if (!_options.bordered) return std::nullopt;
  if (_options.border) return _options.border;
  return MyBorderSide{_options.borderColor.value_or(AppTheme::theme().dividerColor), 1};
}

QRectF MyContainer::boxRect() const {
  return QRectF(rect()).marginsRemoved(_options.margin.toMarginsF());
}

void MyContainer::restyle() {
  const int all = _options.paddingAll.value_or(16);
  const QMargins padding = _options.padding.value_or(QMargins(all, all, all, all));
  _layout->setContentsMargins(padding + _options.margin);
  // The fixed size includes the margin: a width of 100 with margins of 10 leaves a box 80 wide.
  if (_options.width) setFixedWidth(*_options.width);
  if (_options.height) setFixedHeight(*_options.height);
  update();
}

void MyContainer::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto border = drawnBorder();
  const double bw = border ? border->width : 0;
  const QRectF box = boxRect().adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
  QPainterPath path;
  if (_options.shape == MyContainerShape::circle) {
    // The ellipse fills the box, so it is a true circle only when both sides are equal.
    path.addEllipse(box);
  } else {
    const double r = _options.borderRadiusAll.value_or(MyConstant::constant().containerRadius);
    path.addRoundedRect(box, r, r);
  }
  painter.fillPath(path, color());
  if (border && bw > 0) {
    painter.setPen(QPen(border->color, bw));
    painter.drawPath(path);
  }
}

void MyContainer::mousePressEvent(QMouseEvent* event) {
  if (_options.onTap && event->button() == Qt::LeftButton) {
    // Accepting the press makes Qt send the matching release here too, even if the pointer has
    // left the widget by then.
    _pressed = true;
    event->accept();
    return;
  }
  QWidget::mousePressEvent(event);
}

void MyContainer::mouseReleaseEvent(QMouseEvent* event) {
  if (_pressed && event->button() == Qt::LeftButton) {
    _pressed = false;
    event->accept();
    // Releasing outside the box, which includes the margin, cancels the tap.
    if (boxRect().contains(event->position())) {
      // The local copy keeps the function alive while it runs, even if it calls setOnTap or
      // deletes this container; no member is touched after it.
      if (auto onTap = _options.onTap) onTap();
    }
    return;
  }
  QWidget::mouseReleaseEvent(event);
}
