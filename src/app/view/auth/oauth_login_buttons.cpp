/*
 * Draws the provider sign-in buttons: a base chip handles layout, painting and keys, while two
 * subclasses supply the logo, the label key and the colours. Each paint asks the subclass for its
 * colours again, so a theme change shows at the next repaint. The logo is rendered from its SVG
 * only when the foreground colour or the pixel ratio differs from that of the cached pixmap. The
 * size hint, the label rectangle and the shortened label all derive from the button's text.
 */
#include "view/auth/oauth_login_buttons.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QPainter>
#include <QPainterPath>
#include <QSvgRenderer>

#include "core/app_paths.h"
#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/my_text.h"

namespace {
constexpr int kHeight = 44;
constexpr int kLogo = 24;
constexpr int kGap = 10;
constexpr int kPadding = 16;
constexpr qreal kRadius = 10;

// The logo at the device's pixel ratio, tinted when asked.
QPixmap logoPixmap(const QString& asset, const QColor* tint, qreal ratio) {
  // The side is in device pixels: a ratio of 1.5 gives 36. The ratio is set on the pixmap only
  // after painting, so the drawing above it works in raw pixels and the result then covers 24
  // logical pixels.
  const int side = qRound(kLogo * ratio);
  QPixmap pixmap(side, side);
  pixmap.fill(Qt::transparent);
  QSvgRenderer renderer(AppPaths::assetPath(asset));
  // A logo that fails to load gives a null pixmap. paintEvent skips drawing it but keeps its
  // space, and tries again only when the cache key changes.
  if (!renderer.isValid()) return {};
  QPainter painter(&pixmap);
  painter.setRenderHint(QPainter::Antialiasing);
  renderer.render(&painter, QRectF(0, 0, side, side));
  if (tint) {
    // SourceIn keeps the alpha already painted and replaces the colour, so the fill takes the
    // shape of the logo, smooth edges included.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), *tint);
  }
  painter.end();
  pixmap.setDevicePixelRatio(ratio);
  return pixmap;
}
}  // namespace

OAuthBrandChip::OAuthBrandChip(Brand brand, std::function<void()> onPressed, QWidget* parent)
    : QAbstractButton(parent), _brand(std::move(brand)) {
  setCursor(Qt::PointingHandCursor);
  setFocusPolicy(Qt::StrongFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setAttribute(Qt::WA_Hover);
  // Calling an empty std::function throws, so a chip without a callback is left unconnected.
  if (onPressed)
    connect(this, &QAbstractButton::clicked, this, [onPressed = std::move(onPressed)] { onPressed(); });
  // This is fine in the base constructor because it only schedules a repaint. The colour methods
  // are pure virtual here and must not be called until the subclass is constructed.
  retranslate();
}

void OAuthBrandChip::retranslate() {
  setText(tr_(_brand.labelKey));
  setAccessibleName(text());
  updateGeometry();
  update();
}

QColor OAuthBrandChip::background() const {
  return backgroundColor();
}

QColor OAuthBrandChip::foreground() const {
  return foregroundColor();
}

QFont OAuthBrandChip::labelFont() const {
  MyTextOptions options;
  options.fontWeight = 600;
  return MyText::styleFor(MyTextType::bodyMedium, options).font;
}

QSize OAuthBrandChip::sizeHint() const {
  const QFontMetrics metrics(labelFont());
  return {kPadding * 2 + kLogo + kGap + metrics.horizontalAdvance(text()), kHeight};
}

QSize OAuthBrandChip::minimumSizeHint() const {
  // Room for the padding and the logo only, 16 + 24 + 16 = 56. The label asks for no minimum,
  // since it can shrink to nothing.
  return {kPadding * 2 + kLogo, kHeight};
}

QRect OAuthBrandChip::labelRect() const {
  // The logo and the label are centred together; the label gives way when the width runs short.
  const QFontMetrics metrics(labelFont());
  // With a width of 300 and a label of 120, 234 is available and the group is 24 + 10 + 120 = 154
  // wide. It starts at 73, and the label at 107. With a width of 150 the label is cut to 84 and
  // the group starts at 16, exactly the padding.
  const int available = std::max(0, width() - kPadding * 2 - kLogo - kGap);
  const int labelWidth = std::min(available, metrics.horizontalAdvance(text()));
  const int groupLeft = (width() - (kLogo + kGap + labelWidth)) / 2;
  return {groupLeft + kLogo + kGap, 0, labelWidth, height()};
}

QString OAuthBrandChip::visibleLabel() const {
  const QFontMetrics metrics(labelFont());
  // This width must stay the same as the available width in labelRect, or the shortened text would
  // no longer fit the rectangle it is drawn in.
  return elidedToWidth(metrics, text(), std::max(0, width() - kPadding * 2 - kLogo - kGap));
}

void OAuthBrandChip::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor fill = backgroundColor();
  const QColor ink = foregroundColor();
  QPainterPath shape;
  // The half-pixel inset puts the centre of the one-pixel edge drawn later on pixel centres, so
  // the line stays inside the widget and sharp.
  shape.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kRadius, kRadius);
  painter.fillPath(shape, fill);
  // Hover and press show as a veil of the foreground colour.
  if (isDown() || underMouse()) {
    QColor veil = ink;
    veil.setAlphaF(isDown() ? 0.16f : 0.08f);
    painter.fillPath(shape, veil);
  }
  // A light chip on a light card needs an edge; so does a dark one on a dark card.
  QColor edge = ink;
  edge.setAlphaF(0.18f);
  painter.setPen(QPen(edge, 1));
  painter.drawPath(shape);
  if (hasFocus()) {
    painter.setPen(QPen(AppTheme::primaryColor(), 2));
    painter.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kRadius - 1, kRadius - 1);
  }

  const QRect label = labelRect();
  const QRect logo(label.left() - kGap - kLogo, (height() - kLogo) / 2, kLogo, kLogo);
  // Both things the pixmap depends on are in the key, so a theme change or a move to a screen with
  // another ratio renders the logo anew, while hover and press repaints reuse it.
  const QString logoKey = ink.name(QColor::HexArgb) + u'@' + QString::number(devicePixelRatioF());
  if (logoKey != _logoKey) {
    _logo = logoPixmap(_brand.logoAsset, _brand.tintLogo ? &ink : nullptr, devicePixelRatioF());
    _logoKey = logoKey;
  }
  if (!_logo.isNull()) painter.drawPixmap(logo.topLeft(), _logo);

  painter.setFont(labelFont());
  painter.setPen(ink);
  painter.drawText(label, Qt::AlignVCenter | Qt::AlignLeft, visibleLabel());
}

void OAuthBrandChip::keyPressEvent(QKeyEvent* event) {
  // Enter activates the focused button, as the kit's buttons do, instead of reaching the form.
  if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !event->isAutoRepeat()) {
    // click() emits the same clicked signal as the mouse does. Repeats of a held key skip this
    // branch and go to the base class.
    click();
    event->accept();
    return;
  }
  QAbstractButton::keyPressEvent(event);
}

OAuthYandexLoginButton::OAuthYandexLoginButton(std::function<void()> onPressed, QWidget* parent)
    : OAuthBrandChip(
          {QStringLiteral("assets/images/brand/yandex_id.svg"), false, QStringLiteral("login_with_yandex")},
          std::move(onPressed), parent) {
  setObjectName(QStringLiteral("yandex-id-button"));
}

QColor OAuthYandexLoginButton::backgroundColor() const {
  return AppTheme::theme().dark ? QColor(Qt::white) : QColor(Qt::black);
}

QColor OAuthYandexLoginButton::foregroundColor() const {
  return AppTheme::theme().dark ? QColor(Qt::black) : QColor(Qt::white);
}

OAuthVkLoginButton::OAuthVkLoginButton(std::function<void()> onPressed, QWidget* parent)
    : OAuthBrandChip({QStringLiteral("assets/images/brand/vk_id.svg"), true, QStringLiteral("login_with_vk")},
                     std::move(onPressed), parent) {
  setObjectName(QStringLiteral("oauthVkButton"));
}

QColor OAuthVkLoginButton::backgroundColor() const {
  // This overload ignores the alpha byte and gives an opaque colour, so the six digits are enough.
  return QColor::fromRgb(0x0077FF);
}

QColor OAuthVkLoginButton::foregroundColor() const {
  return QColor(Qt::white);
}
