/*
 * Runs a round main button that opens a column of labelled actions above it. One number, _value,
 * goes from 0 (closed) to 1 (open) under a QVariantAnimation, and the button's turn, the entries'
 * opacity, size and slide, and the widget's mask all follow it. A press on an entry starts the
 * closing and keeps the action in _afterClose until the animation has finished. The entries are
 * not widgets: painting, hit testing and the mask all take their places from entryRect, so these
 * stay in step.
 */
#include "helpers/widgets/kit/fab_menu.h"

#include <QEasingCurve>
#include <QEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QRegion>
#include <QVariantAnimation>

#include <algorithm>
#include <cmath>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/stroke_icon.h"

namespace {

const QByteArray kPlus = QByteArrayLiteral("<path d='M12 5v14'/><path d='M5 12h14'/>");
// Pixels an entry slides per unit of its position while it appears.
constexpr int kShiftStep = 40;
constexpr int kChipGap = 8;

// A soft shadow under a rounded shape, drawn as a few widening translucent outlines.
void paintShadow(QPainter& p, const QRectF& rect, double radius, double elevation, const QColor& shadow) {
  if (elevation <= 0) return;
  // The number of layers grows with the elevation: 3 gives round(4.5) = 5 layers, the widest
  // reaching 2.5 pixels out, and 1 gives 2 layers.
  const int steps = std::max(1, int(std::round(elevation * 1.5)));
  for (int i = steps; i >= 1; --i) {
    QColor c = shadow;
    c.setAlphaF(0.05);
    p.setBrush(c);
    p.setPen(Qt::NoPen);
    // Each layer is half a pixel larger on every side than the one inside it, and all are moved
    // down by half the elevation. Where they overlap their 5 % alphas add up, so the shadow is
    // darkest near the shape and fades outwards.
    const QRectF r = rect.adjusted(-i * 0.5, -i * 0.5 + elevation * 0.5, i * 0.5, i * 0.5 + elevation * 0.5);
    p.drawRoundedRect(r, radius + i * 0.5, radius + i * 0.5);
  }
}

}  // namespace

FabMainButton::FabMainButton(QWidget* parent) : QAbstractButton(parent) {
  setFixedSize(kDiameter, kDiameter);
  setCursor(Qt::PointingHandCursor);
  // The Tab key reaches the button, but a click does not take the focus away from the field in
  // use.
  setFocusPolicy(Qt::TabFocus);
}

void FabMainButton::setTurn(double radians) {
  _turn = radians;
  update();
}

void FabMainButton::paintEvent(QPaintEvent*) {
  const ToolkitTheme& theme = AppTheme::theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room for the shadow inside the widget: at elevation 3 it reaches 2.5 pixels
  // to the sides, 1 above and 4 below the circle.
  const QRectF circle = QRectF(rect()).adjusted(4, 3, -4, -5);
  paintShadow(p, circle, circle.width() / 2, isEnabled() ? 3 : 1, theme.shadowColor);
  QColor fill = theme.floatingActionButton.isValid() ? theme.floatingActionButton : theme.primary;
  if (!isEnabled()) fill = theme.disabledColor;
  p.setPen(Qt::NoPen);
  p.setBrush(fill);
  p.drawEllipse(circle);
  // With the origin at the circle's centre the rotation turns the icon in place; the pixmap is
  // then drawn from -12 to 12 around it.
  p.translate(circle.center());
  p.rotate(_turn * 180.0 / M_PI);
  const int icon = 24;
  p.drawPixmap(QRect(-icon / 2, -icon / 2, icon, icon),
               strokeIconPixmap(kPlus, theme.onPrimary.isValid() ? theme.onPrimary : QColor(Qt::white), icon,
                                devicePixelRatioF()));
}

FabMenu::FabMenu(QList<FabMenuEntry> entries, FabMenuStyle style, QWidget* parent)
    : QWidget(parent),
      _entries(std::move(entries)),
      _style(style),
      _main(new FabMainButton(this)),
      _animation(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("fabMenu"));
  setAttribute(Qt::WA_TranslucentBackground);
  _main->setObjectName(QStringLiteral("fabMainButton"));
  connect(_animation, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { setValue(value.toDouble()); });
  connect(_animation, &QVariantAnimation::finished, this, [this] {
    // Settles on the exact end value before any action runs, so the action finds the menu fully
    // closed.
    setValue(_animation->endValue().toDouble());
    if (_open || !_afterClose) return;
    // The member is emptied before the call, so the action runs once and may itself open the menu
    // or press an entry without being overwritten while it runs.
    const auto action = std::exchange(_afterClose, {});
    action();
  });
  connect(_main, &QAbstractButton::clicked, this, &FabMenu::toggle);
  resize(sizeHint());
}

FabMenu::~FabMenu() = default;

QFont FabMenu::chipFont() const {
  QFont f = font();
  f.setPixelSize(_style.chipSmallText ? 12 : 14);
  return f;
}

int FabMenu::rowHeight() const {
  const int chip = QFontMetrics(chipFont()).height() + _style.chipPadding.top() + _style.chipPadding.bottom();
  return std::max(chip, kMiniDiameter);
}

// Room for every row is reserved even while the menu is closed, so opening it moves nothing; the
// mask keeps the unused part out of the way.
QSize FabMenu::sizeHint() const {
  const int rows = int(_entries.size()) * (rowHeight() + _style.rowGapBelow);
  const QMargins& m = _style.outerMargins;
  return {_style.columnWidth + m.left() + m.right(), rows + FabMainButton::kDiameter + m.top() + m.bottom()};
}

QRect FabMenu::entryRect(int index) const {
  const QMargins& m = _style.outerMargins;
  const int rowH = rowHeight();
  const int top = m.top() + index * (rowH + _style.rowGapBelow);
  const QFontMetrics metrics(chipFont());
  const QString text = tr_(_entries.at(index).labelKey);
  const int chipW = metrics.horizontalAdvance(text) + _style.chipPadding.left() + _style.chipPadding.right();
  // Moves the edge in by half the difference of the two diameters, which centres the small circles
  // over the main button.
  const int right = width() - m.right() - (FabMainButton::kDiameter - kMiniDiameter) / 2;
  // A long label is held to the column's width. The chip gives way, not the circle, since the
  // circle is placed from the right edge.
  const int w = std::min(chipW + kChipGap + kMiniDiameter, _style.columnWidth);
  return QRect(right - w, top, w, rowH);
}

// Maps the menu's value to one entry's own progress, so that entries can appear one after another.
// With from 0.25 and to 0.75, a _value of 0.5 is halfway, which OutCubic eases to 1 - 0.5³ =
// 0.875; before from it is 0, after to it is 1.
double FabMenu::entryValue(int index) const {
  const FabMenuEntry& entry = _entries.at(index);
  // The lower limit avoids a division by zero when from and to are equal.
  const double span = std::max(1e-6, entry.to - entry.from);
  const double t = std::clamp((_value - entry.from) / span, 0.0, 1.0);
  return QEasingCurve(QEasingCurve::OutCubic).valueForProgress(t);
}

// An open menu stays open: its circles take the disabled colour and pressEntry refuses them until
// this is called with false.
void FabMenu::setSubmitting(bool submitting) {
  _submitting = submitting;
  _main->setEnabled(!submitting);
  update();
}

void FabMenu::toggle() {
  // Opening again before the menu had closed drops the entry pressed meanwhile.
  _afterClose = {};
  _open = !_open;
  runAnimation(_open);
}

void FabMenu::pressEntry(int index) {
  if (index < 0 || index >= _entries.size() || _submitting) return;
  const auto action = _entries.at(index).action;
  // With the menu already closed or closing there is no closing to wait for, so the action runs at
  // once.
  if (!_open) {
    if (action) action();
    return;
  }
  // An entry without an action gets one that does nothing, so it closes the menu in the same way.
  _afterClose = action ? action : [] {};
  _open = false;
  runAnimation(false);
}

void FabMenu::runAnimation(bool forward) {
  // Runs from where the menu is now, at the speed of the whole way in 250 ms.
  _animation->stop();
  const double target = forward ? 1.0 : 0.0;
  _animation->setStartValue(_value);
  _animation->setEndValue(target);
  // The time is the share of the way still to go: closing from 0.4 takes 0.4 × 250 = 100 ms. It is
  // at least 1 ms, even if the target is already reached.
  _animation->setDuration(std::max(1, int(std::round(std::abs(target - _value) * kAnimationMs))));
  _animation->start();
  // On opening, _open is already true while _value is still 0, so the entries' places join the
  // mask before the first frame shows them.
  updateMask();
}

void FabMenu::setValue(double value) {
  _value = value;
  _main->setTurn(kTurn * value);
  updateMask();
  update();
}

// The mask limits both drawing and mouse input, so clicks beside the button and the entries reach
// whatever lies beneath. While closing, the entries stay in it until _value is back at 0.
void FabMenu::updateMask() {
  QRegion region(_main->geometry());
  if (_open || _value > 0)
    for (int i = 0; i < _entries.size(); ++i) region += entryRect(i);
  setMask(region);
}

void FabMenu::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  const QMargins& m = _style.outerMargins;
  _main->move(width() - m.right() - FabMainButton::kDiameter,
              height() - m.bottom() - FabMainButton::kDiameter);
  // The mask is built from the main button's geometry, so it has to follow the move.
  updateMask();
}

void FabMenu::changeEvent(QEvent* event) {
  QWidget::changeEvent(event);
  if (event->type() == QEvent::LanguageChange || event->type() == QEvent::PaletteChange) update();
}

void FabMenu::paintEvent(QPaintEvent*) {
  if (_value <= 0) return;
  const ToolkitTheme& theme = AppTheme::theme();
  QPainter p(this);
  p.setRenderHint(QPainter::Antialiasing);
  const QFont font = chipFont();
  for (int i = 0; i < _entries.size(); ++i) {
    const double v = entryValue(i);
    if (v <= 0) continue;
    const QRect rect = entryRect(i);
    p.save();
    p.setOpacity(v);
    // Grow from the bottom-right corner and slide up into place.
    p.translate(rect.bottomRight() + QPointF(1, 1 + (1 - v) * _entries.at(i).position * kShiftStep));
    // At v = 0.5 an entry with position 2 is drawn at half size, 0.5 × 2 × 40 = 40 pixels below
    // its place.
    p.scale(v, v);
    // QRect::bottomRight() lies one pixel inside the true corner, hence the added 1 here and in
    // the first translation.
    p.translate(-(rect.bottomRight() + QPointF(1, 1)));
    const QRectF mini(rect.right() + 1 - kMiniDiameter, rect.top() + (rect.height() - kMiniDiameter) / 2.0,
                      kMiniDiameter, kMiniDiameter);
    // The chip takes what the circle and the gap leave of the row's width, and is centred in the
    // row's height.
    const QRectF chip(rect.left(),
                      rect.top() + (rect.height() - (QFontMetrics(font).height() + _style.chipPadding.top() +
                                                     _style.chipPadding.bottom())) /
                                       2.0,
                      mini.left() - kChipGap - rect.left(),
                      QFontMetrics(font).height() + _style.chipPadding.top() + _style.chipPadding.bottom());
    paintShadow(p, chip, _style.chipRadius, _style.chipElevation, theme.shadowColor);
    p.setPen(Qt::NoPen);
    p.setBrush(theme.cardColor);
    p.drawRoundedRect(chip, _style.chipRadius, _style.chipRadius);
    p.setPen(theme.onSurface);
    p.setFont(font);
    p.drawText(chip.marginsRemoved(QMarginsF(_style.chipPadding)), Qt::AlignCenter,
               tr_(_entries.at(i).labelKey));
    paintShadow(p, mini, kMiniDiameter / 2.0, 2, theme.shadowColor);
    p.setPen(Qt::NoPen);
    p.setBrush(_submitting ? theme.disabledColor : theme.primary);
    p.drawEllipse(mini);
    const int icon = _style.miniIconSize;
    p.drawPixmap(QRectF(mini.center().x() - icon / 2.0, mini.center().y() - icon / 2.0, icon, icon).toRect(),
                 strokeIconPixmap(_entries.at(i).glyph, theme.onPrimary, icon, devicePixelRatioF()));
    p.restore();
  }
}

void FabMenu::mousePressEvent(QMouseEvent* event) {
  // _open turns false as soon as an entry is pressed, so a second press on the fading entries
  // starts nothing.
  if (!_open || event->button() != Qt::LeftButton) {
    QWidget::mousePressEvent(event);
    return;
  }
  for (int i = 0; i < _entries.size(); ++i) {
    if (entryRect(i).contains(event->position().toPoint())) {
      pressEntry(i);
      return;
    }
  }
  QWidget::mousePressEvent(event);
}
