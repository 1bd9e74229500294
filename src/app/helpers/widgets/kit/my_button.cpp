/*
 * Resolves button options into a style and paints a clickable widget from it, choosing background,
 * overlay and shadow by the state at that moment. applyStyle stores the result of styleFor in
 * _style, which sizing, painting and the shadow then read; it runs at construction, in setOptions
 * and on a restyle. The press callback decides the enabled state through refreshEnabled. The
 * shadow is a graphics effect on the widget and not part of paintEvent, so a state change that
 * should move it has to go through updateShadow.
 */
#include "helpers/widgets/kit/my_button.h"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>

#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/widgets/kit/my_constant.h"

namespace {
constexpr int kPaddedTarget = 40;
// The opacity of the border and content of a disabled outlined or text button.
constexpr qreal kDisabledOpacity = 0.38;

}  // namespace

MyButtonStyle MyButton::styleFor(const MyButtonOptions& o) {
  // A given style bypasses the theme and the other look options here, but applyStyle and
  // paintEvent still read block and buttonType from the options.
  if (o.style) return *o.style;
  const ToolkitTheme& theme = AppTheme::theme();
  const QColor primary = o.backgroundColor.value_or(theme.primary);
  MyButtonStyle s;
  s.padding = o.padding;
  s.radius = o.borderRadiusAll.value_or(MyConstant::constant().buttonRadius);
  s.tapTargetSize = o.tapTargetSize;
  switch (o.buttonType) {
    case MyButtonType::elevated:
      s.background = primary;
      s.disabledBackground = withAlpha(primary, 100);
      // The default elevation of 2 becomes 3 when hovered, 4 when pressed and 0 when disabled.
      s.elevation = o.elevation;
      s.hoveredElevation = o.elevation * 1.5;
      s.pressedElevation = o.elevation * 2;
      s.disabledElevation = 0;
      s.shadowColor = o.shadowColor.value_or(primary);
      s.overlayColor = o.splashColor.value_or(withAlpha(theme.onPrimary, 36));
      s.foregroundColor = theme.onPrimary;
      break;
    case MyButtonType::outlined:
      // A full border side wins over borderColor. With neither set the colour is transparent, and
      // paintEvent then draws no line.
      s.border = o.borderSide.value_or(MyBorderSide{o.borderColor, 1});
      s.overlayColor = o.splashColor.value_or(withAlpha(primary, 40));
      s.foregroundColor = withAlpha(o.borderColor, 40);
      s.shadowColor = o.shadowColor.value_or(Qt::transparent);
      break;
    case MyButtonType::text:
      s.overlayColor = o.splashColor.value_or(Qt::transparent);
      s.foregroundColor = primary;
      break;
  }
  return s;
}

MyButton::MyButton(QWidget* child, const MyButtonOptions& options, QWidget* parent)
    : QAbstractButton(parent), _options(options) {
  setAttribute(Qt::WA_Hover);
  // Focus comes by keyboard and not by click, so a mouse press does not leave the focus overlay
  // behind.
  setFocusPolicy(Qt::TabFocus);
  _layout = new QHBoxLayout(this);
  _layout->setSpacing(0);
  _layout->setAlignment(Qt::AlignCenter);
  setChild(child);
  connect(this, &QAbstractButton::clicked, this, [this] {
    // A copy: the callback may delete this button (closing its dialog).
    if (auto callback = _onPressed) callback();
  });
  // restyle is virtual, so the signal reaches a subclass's override.
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, &MyButton::restyle);
  applyStyle();
  // During construction the virtual wantsEnabled is this class's own, and no callback is set yet,
  // so the button starts disabled. A subclass with its own condition has to call refreshEnabled
  // again.
  refreshEnabled();
}

MyButton::~MyButton() = default;

void MyButton::setOnPressed(std::function<void()> onPressed) {
  _onPressed = std::move(onPressed);
  refreshEnabled();
}

void MyButton::refreshEnabled() {
  const bool enabled = wantsEnabled();
  setEnabled(enabled);
  setCursor(enabled ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // setEnabled sends a change event only when the state really changes. These direct calls also
  // cover a subclass whose looksDisabled answer changed while the enabled state stayed the same.
  updateShadow();
  updateDisabledLook();
  update();
}

void MyButton::updateDisabledLook() {
  if (!_child) return;
  const bool dim = _options.buttonType != MyButtonType::elevated && looksDisabled();
  // The effect belongs to the child, so it is looked up there each time; a stored pointer would
  // dangle once the child is replaced.
  auto* effect = qobject_cast<QGraphicsOpacityEffect*>(_child->graphicsEffect());
  if (dim && !effect) {
    effect = new QGraphicsOpacityEffect(_child);
    effect->setOpacity(kDisabledOpacity);
    _child->setGraphicsEffect(effect);
  } else if (!dim && effect) {
    _child->setGraphicsEffect(nullptr);
  }
}

void MyButton::setChild(QWidget* child) {
  // Without this check, passing the current child again would queue it for deletion while it is
  // still in use.
  if (_child == child) return;
  if (_child) {
    _layout->removeWidget(_child);
    _child->deleteLater();
  }
  _child = child;
  if (_child) {
    // Presses on the label belong to the button.
    _child->setAttribute(Qt::WA_TransparentForMouseEvents);
    _layout->addWidget(_child, 0, Qt::AlignCenter);
    updateDisabledLook();
  }
}

void MyButton::setOptions(const MyButtonOptions& options) {
  _options = options;
  applyStyle();
}

void MyButton::restyle() {
  applyStyle();
}

void MyButton::applyStyle() {
  _style = styleFor(_options);
  _layout->setContentsMargins(_style.padding);
  // The current policy is copied and changed, so its other flags survive. The fixed vertical
  // policy holds the height at sizeHint, and block only widens the button.
  QSizePolicy policy = sizePolicy();
  policy.setHorizontalPolicy(_options.block ? QSizePolicy::Expanding : QSizePolicy::Preferred);
  policy.setVerticalPolicy(QSizePolicy::Fixed);
  setSizePolicy(policy);
  updateShadow();
  updateGeometry();
  update();
}

double MyButton::currentElevation() const {
  // The order matters: a pressed button is usually under the mouse too, so pressed is tested
  // before hovered, and disabled overrides both.
  if (!isEnabled()) return _style.disabledElevation;
  if (isDown()) return _style.pressedElevation;
  if (underMouse()) return _style.hoveredElevation;
  return _style.elevation;
}

QColor MyButton::currentBackground() const {
  return isEnabled() ? _style.background : _style.disabledBackground;
}

bool MyButton::overlayShown() const {
  return isEnabled() && (isDown() || underMouse() || (hasFocus() && focusPolicy() != Qt::NoFocus));
}

void MyButton::updateShadow() {
  const double elevation = currentElevation();
  const bool wanted = elevation > 0 && _style.shadowColor.alpha() > 0;
  // The widget owns the effect, so _shadow must be cleared together with it; the next raised state
  // creates a new one.
  if (!wanted) {
    if (_shadow) {
      setGraphicsEffect(nullptr);  // deletes the effect
      _shadow = nullptr;
    }
    return;
  }
  if (!_shadow) {
    _shadow = new QGraphicsDropShadowEffect(this);
    setGraphicsEffect(_shadow);
  }
  // Material elevation: a soft shadow, blurred and dropped about half the elevation.
  _shadow->setBlurRadius(elevation * 2.5);
  // Elevation 2 gives blur 5, drop 1.2 and alpha 80; elevation 4 gives 10, 2.4 and 100. The alpha
  // reaches its cap of 255 at elevation 19.5.
  _shadow->setOffset(0, elevation * 0.6);
  _shadow->setColor(withAlpha(_style.shadowColor, qMin(255, 60 + int(elevation * 10))));
}

QSize MyButton::sizeHint() const {
  QSize s = QAbstractButton::sizeHint();
  if (_layout) s = s.expandedTo(_layout->sizeHint());
  // expandedTo takes the larger value in each direction, so an unset minimumSize of (-1, -1)
  // changes nothing. A 30 by 16 child with the default padding asks for 62 by 36, which the padded
  // target raises to 62 by 40.
  s = s.expandedTo(_style.minimumSize);
  if (_style.tapTargetSize == MaterialTapTargetSize::padded) s = s.expandedTo({kPaddedTarget, kPaddedTarget});
  return s;
}

QSize MyButton::minimumSizeHint() const {
  QSize s = _layout ? _layout->minimumSize() : QSize();
  s = s.expandedTo(_style.minimumSize);
  if (_style.tapTargetSize == MaterialTapTargetSize::padded) s = s.expandedTo({kPaddedTarget, kPaddedTarget});
  return s;
}

void MyButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const double bw = _style.border.width;
  // The pen is centred on the path, so half its width is taken off each side to keep the line
  // inside the widget. With width 1, a 100 by 40 button gets a 99 by 39 body.
  const QRectF body = QRectF(rect()).adjusted(bw / 2, bw / 2, -bw / 2, -bw / 2);
  QPainterPath path;
  path.addRoundedRect(body, _style.radius, _style.radius);
  painter.fillPath(path, currentBackground());
  if (overlayShown() && _style.overlayColor.alpha() > 0) painter.fillPath(path, _style.overlayColor);
  if (bw > 0 && _style.border.color.alpha() > 0) {
    QColor border = _style.border.color;
    // The child's opacity effect does not reach the border, which the button paints itself, so the
    // same factor is applied here.
    if (_options.buttonType != MyButtonType::elevated && looksDisabled())
      border.setAlphaF(border.alphaF() * kDisabledOpacity);
    painter.setPen(QPen(border, bw));
    painter.drawPath(path);
  }
}

void MyButton::keyPressEvent(QKeyEvent* event) {
  const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
  if (enter && isEnabled()) {
    event->accept();
    // Holding the key down sends repeats; they are accepted but ignored, so one press gives one
    // click.
    if (!event->isAutoRepeat()) click();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

void MyButton::changeEvent(QEvent* event) {
  // This also catches a parent being enabled or disabled, which changes the button's state without
  // going through refreshEnabled.
  if (event->type() == QEvent::EnabledChange) {
    updateShadow();
    updateDisabledLook();
    update();
  }
  QAbstractButton::changeEvent(event);
}

void MyButton::enterEvent(QEnterEvent* event) {
  QAbstractButton::enterEvent(event);
  updateShadow();
  update();
}

void MyButton::leaveEvent(QEvent* event) {
  QAbstractButton::leaveEvent(event);
  updateShadow();
  update();
}

bool MyButton::event(QEvent* event) {
  // The base class changes the pressed state while it handles the event, so the shadow can be
  // worked out only afterwards.
  const bool handled = QAbstractButton::event(event);
  switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::FocusIn:
    case QEvent::FocusOut:
      updateShadow();
      break;
    default:
      break;
  }
  return handled;
}
