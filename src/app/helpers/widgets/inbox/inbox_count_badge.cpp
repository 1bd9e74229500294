#include "helpers/widgets/inbox/inbox_count_badge.h"

#include <QEasingCurve>
#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QVariantAnimation>

#include <algorithm>

#include "core/observable_int.h"
#include "helpers/widgets/kit/my_text_style.h"

namespace {

constexpr int kArea = 36;      // the mark's drawing area
constexpr int kMarkBox = 16;   // the red mark itself
constexpr int kOverhang = 14;  // how far an overlaid mark reaches beyond the icon's corner

double easeOut(double t) {
  static const QEasingCurve curve = [] {
    QEasingCurve bezier(QEasingCurve::BezierSpline);
    bezier.addCubicBezierSegment(QPointF(0, 0), QPointF(0.58, 1), QPointF(1, 1));
    return bezier;
  }();
  return curve.valueForProgress(std::clamp(t, 0.0, 1.0));
}

QFont markFont(double pointSize) {
  QFont font(MyTextStyle::fontFamily());
  font.setPointSizeF(pointSize);
  font.setBold(true);
  return font;
}

}  // namespace

QString inboxCountBadgeLabel(int count) {
  if (count < 1) return QString();
  return count < 100 ? QString::number(count) : QStringLiteral("99+");
}

double inboxBadgePulse(double t) {
  if (t <= 0 || t >= 1) return 1;
  if (t < 0.28) return 1 + 0.28 * easeOut(t / 0.28);
  return 1 + 0.28 * (1 - easeOut((t - 0.28) / 0.72));
}

QList<InboxRippleRing> inboxRippleRings(double progress) {
  QList<InboxRippleRing> rings;
  if (progress <= 0) return rings;
  for (int i = 0; i < 3; ++i) {
    const double r = std::clamp((progress - 0.16 * i) / 0.72, 0.0, 1.0);
    if (r <= 0 || r >= 1) continue;
    rings.append({8 + 14 * r, 2.2 * (1 - 0.55 * r), 0.55 * (1 - r)});
  }
  return rings;
}

// The 36 x 36 mark with its rings, on a layer of the window above the badge's own box.
class InboxCountMark : public QWidget {
 public:
  explicit InboxCountMark(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("inboxCountMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFixedSize(kArea, kArea);
  }
  void set(const QString& label, double progress) {
    if (label == _label && progress == _progress) return;
    _label = label;
    _progress = progress;
    update();
  }
  const QString& text() const { return _label; }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (_label.isEmpty()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(kArea / 2.0, kArea / 2.0);
    for (const InboxRippleRing& ring : inboxRippleRings(_progress)) {
      QColor color = kInboxBadgeColor;
      color.setAlphaF(ring.opacity);
      painter.setPen(QPen(color, ring.lineWidth));
      painter.setBrush(Qt::NoBrush);
      painter.drawEllipse(centre, ring.radius, ring.radius);
    }
    const double scale = inboxBadgePulse(_progress);
    painter.translate(centre);
    painter.scale(scale, scale);
    const QRectF box(-kMarkBox / 2.0, -kMarkBox / 2.0, kMarkBox, kMarkBox);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kInboxBadgeColor);
    painter.drawRoundedRect(box, 8, 8);
    painter.setPen(Qt::white);
    painter.setFont(markFont(9));
    // "99+" is wider than the mark: it overflows it, centred.
    painter.drawText(box.adjusted(-10, 0, 10, 0), Qt::AlignCenter, _label);
  }

 private:
  QString _label;
  double _progress = 0;
};

// --- InboxCountBadge ---

InboxCountBadge::InboxCountBadge(QWidget* icon, bool overlay, bool compact, QWidget* parent)
    : QWidget(parent), _icon(icon), _overlay(overlay), _compact(compact) {
  setObjectName(QStringLiteral("inboxCountBadge"));
  if (_icon) _icon->setParent(this);
  _mark = new InboxCountMark(this);
  _mark->hide();
  relayout();
  watchAncestors();
}

InboxCountBadge::~InboxCountBadge() {
  // The mark may live on the window's layer: it goes with the badge.
  if (_mark && _mark->parentWidget() != this) delete _mark.data();
}

void InboxCountBadge::setCount(int count) {
  if (count == _count) return;
  const bool shownBefore = _count >= 1;
  _count = count;
  if (shownBefore != (_count >= 1)) relayout();
  placeMark();
}

void InboxCountBadge::setProgress(double progress) {
  _progress = progress;
  placeMark();
}

bool InboxCountBadge::markShown() const {
  return _mark && _mark->isVisible() && !_mark->text().isEmpty();
}

QWidget* InboxCountBadge::markLayer() const {
  return _mark;
}

QSize InboxCountBadge::sizeHint() const {
  const QSize iconSize = _icon ? _icon->sizeHint().expandedTo(_icon->minimumSize()) : QSize();
  if (_count < 1) return _icon ? iconSize : QSize(0, 0);
  const int box = _compact ? kMarkBox : kArea;
  if (!_icon) return {box, box};
  if (_overlay) return iconSize;
  return {iconSize.width() + box, std::max(iconSize.height(), box)};
}

void InboxCountBadge::relayout() {
  if (_icon) {
    const QSize iconSize = _icon->sizeHint().expandedTo(_icon->minimumSize());
    const int y =
        (!_overlay && _count >= 1) ? std::max(0, ((_compact ? kMarkBox : kArea) - iconSize.height()) / 2) : 0;
    _icon->setGeometry(QRect(QPoint(0, y), iconSize));
    _icon->show();
  }
  setFixedSize(sizeHint());
  updateGeometry();
  placeMark();
}

void InboxCountBadge::placeMark() {
  if (!_mark) return;
  const QString text = inboxCountBadgeLabel(_count);
  _mark->set(text, _progress);
  // The centre of the red mark in the badge's coordinates.
  QPointF centre;
  if (_icon && _overlay) {
    const QRect icon = _icon->geometry();
    centre = QPointF(icon.right() + 1 + kOverhang - kArea / 2.0, icon.top() - kOverhang + kArea / 2.0);
  } else {
    const int box = _compact ? kMarkBox : kArea;
    const int x = _icon ? _icon->geometry().right() + 1 : 0;
    centre = QPointF(x + box / 2.0, height() / 2.0);
  }
  QWidget* layer = window();
  if (_mark->parentWidget() != layer) {
    _mark->setParent(layer);
    _mark->setAttribute(Qt::WA_TransparentForMouseEvents);
  }
  const QPoint topLeft = mapTo(
      layer, QPoint(int(std::lround(centre.x() - kArea / 2.0)), int(std::lround(centre.y() - kArea / 2.0))));
  _mark->move(layer == this ? QPoint(int(centre.x() - kArea / 2.0), int(centre.y() - kArea / 2.0)) : topLeft);
  const bool visible = !text.isEmpty() && isVisible();
  _mark->setVisible(visible);
  if (visible) _mark->raise();
}

void InboxCountBadge::watchAncestors() {
  for (const QPointer<QWidget>& watched : _watched)
    if (watched) watched->removeEventFilter(this);
  _watched.clear();
  for (QWidget* ancestor = parentWidget(); ancestor; ancestor = ancestor->parentWidget()) {
    ancestor->installEventFilter(this);
    _watched.append(ancestor);
    if (ancestor->isWindow()) break;
  }
}

void InboxCountBadge::follow(QEvent::Type type, bool fromAncestor) {
  switch (type) {
    case QEvent::ParentChange:
      watchAncestors();
      placeMark();
      break;
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
      // After an ancestor's event the badge's own visibility follows only later: look again then.
      if (fromAncestor) QTimer::singleShot(0, this, [this] { placeMark(); });
      placeMark();
      break;
    default:
      break;
  }
}

bool InboxCountBadge::event(QEvent* event) {
  const bool handled = QWidget::event(event);
  follow(event->type(), false);
  return handled;
}

bool InboxCountBadge::eventFilter(QObject* watched, QEvent* event) {
  follow(event->type(), true);
  return QWidget::eventFilter(watched, event);
}

// --- InboxCountBadgeHost ---

InboxCountBadgeHost::InboxCountBadgeHost(ObservableInt* count, QWidget* icon, bool overlay, bool compact,
                                         QWidget* parent)
    : QWidget(parent),
      _badge(new InboxCountBadge(icon, overlay, compact, this)),
      _ripple(new QVariantAnimation(this)) {
  setObjectName(QStringLiteral("inboxCountBadgeHost"));
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  row->addWidget(_badge);
  _ripple->setStartValue(0.0);
  _ripple->setEndValue(1.0);
  _ripple->setDuration(rippleMs);
  connect(_ripple, &QVariantAnimation::valueChanged, this,
          [this](const QVariant& value) { _badge->setProgress(value.toDouble()); });
  connect(_ripple, &QVariantAnimation::finished, this, [this] { _badge->setProgress(0); });
  setCountSource(count);
}

InboxCountBadgeHost::~InboxCountBadgeHost() {
  _ripple->stop();
}

void InboxCountBadgeHost::setCountSource(ObservableInt* count) {
  if (_listener) disconnect(_listener);
  _source = count;
  if (_source)
    _listener = connect(_source, &ObservableInt::changed, this, [this](int value) { onCountChanged(value); });
  _count = _source ? _source->value() : 0;
  _badge->setCount(_count);
}

bool InboxCountBadgeHost::isRippling() const {
  return _ripple->state() == QAbstractAnimation::Running;
}

void InboxCountBadgeHost::onCountChanged(int value) {
  const int previous = _count;
  _count = value;
  _badge->setCount(_count);
  update();
  if (_count <= previous) return;
  // After the current frame, from the start (also while a ripple runs).
  QTimer::singleShot(0, this, [this] {
    ++_rippleStarts;
    _ripple->stop();
    _ripple->setCurrentTime(0);
    _ripple->start();
  });
}

// --- InboxUnreadPill ---

InboxUnreadPill::InboxUnreadPill(ObservableInt* count, QWidget* parent) : QWidget(parent), _source(count) {
  setObjectName(QStringLiteral("inboxUnreadPill"));
  if (_source) connect(_source, &ObservableInt::changed, this, [this](int value) { take(value); });
  take(_source ? _source->value() : 0);
}

QSize InboxUnreadPill::sizeHint() const {
  const QString text = label();
  const int width = text.size() <= 1 ? 22 : (text.size() == 2 ? 28 : 32);
  return {width, 22};
}

void InboxUnreadPill::take(int count) {
  _count = count;
  setFixedSize(sizeHint());
  // Shown with its parent from 1 on (never on its own, as a window, before it has one).
  if (_count < 1) {
    hide();
  } else if (parentWidget()) {
    show();
  }
  update();
}

void InboxUnreadPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(Qt::NoPen);
  painter.setBrush(kInboxBadgeColor);
  painter.drawRoundedRect(QRectF(rect()), 11, 11);
  painter.setPen(Qt::white);
  painter.setFont(markFont(11));
  painter.drawText(rect(), Qt::AlignCenter, label());
}
