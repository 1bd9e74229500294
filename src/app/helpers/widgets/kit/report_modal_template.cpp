/*
 * Draws a framed window inside its host widget and lets the user drag, resize, maximise and close
 * it. ReportModalLayout does the arithmetic and holds the position, size and maximised state; the
 * widgets turn mouse movement into small deltas, hand them to it and then call relayout(). That
 * method places the window once, fits it to the current room, updates margins, cursors and
 * buttons, and only then sets the card's geometry. The layout works in coordinates relative to the
 * safe origin, which relayout() adds at the end. Metrics are read afresh for each step, so no
 * cached screen size can go stale.
 */
#include "helpers/widgets/kit/report_modal_template.h"

#include <QDialog>
#include <QEvent>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <functional>

#include "helpers/services/localizations/translator.h"
#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/my_text_style.h"

namespace {

// Limits a value to [low, high]; when the range is empty the upper limit wins.
double limit(double value, double low, double high) {
  // The order matters: a minimum larger than the room gives way. For example limit(800, 480, 300)
  // yields 300, not 480.
  return std::min(std::max(value, low), high);
}

constexpr int kGripThickness = 6;
constexpr int kCornerGrip = 18;

}  // namespace

// ----- The rules

ReportModalLayout::Terms ReportModalLayout::terms(const ModalMetrics& metrics) const {
  // The two phone modes use different tests: the compact one looks at the window as a whole, the
  // filling one at the safe width. With filling off on a window that is not phone-sized, a safe
  // width under 600 gives neither mode, and desktop() is false too.
  Terms t;
  t.phoneView = modalIsPhone(metrics.window);
  t.compactPhone = !_options.fillPhoneScreen && t.phoneView;
  if (t.compactPhone) {
    t.safe = metrics.context.size;
  } else {
    t.safe = _options.fillPhoneScreen ? modalSafeSize(metrics) : modalFloatingSafeSize(metrics);
  }
  t.fillsPhone = t.safe.width() < 600 && _options.fillPhoneScreen;
  t.origin = QPointF(metrics.context.padding.left(), metrics.context.padding.top());
  if (t.fillsPhone) {
    t.margin = 0;
  } else {
    // The 8 px margin belongs to wide windows; compact and narrow floating ones get 16. A safe
    // width of 1200 therefore leaves a maxWidth of 1184.
    t.margin = !t.compactPhone && t.safe.width() >= 600 ? 8 : 16;
  }
  t.maxWidth = std::max(0.0, t.safe.width() - 2 * t.margin);
  t.maxHeight = std::max(0.0, t.safe.height() - 2 * t.margin);
  t.compactInsets = modalFloatingInsetPadding(metrics);
  return t;
}

void ReportModalLayout::place(const ModalMetrics& metrics) {
  const Terms t = terms(metrics);
  if (t.fillsPhone) {
    _size = QSizeF(t.maxWidth, t.maxHeight);
    _position = QPointF(t.margin, t.margin);
    // Filling a phone counts as maximised, so if the room later grows to 600 or more, fit() keeps
    // the window filling it.
    _maximised = true;
  } else {
    // The preferred size shrinks to the room, and the minimum is capped by the room too. With
    // default options and a safe area of 1200 x 800 this gives 800 x 560 at (200, 120); at a safe
    // width of 640 the width becomes 624.
    const double width = limit(_options.initialWidth, std::min(_options.minWidth, t.maxWidth), t.maxWidth);
    const double height =
        limit(_options.initialHeight, std::min(_options.minHeight, t.maxHeight), t.maxHeight);
    _size = QSizeF(width, height);
    _position =
        QPointF(std::max(0.0, (t.safe.width() - width) / 2), std::max(0.0, (t.safe.height() - height) / 2));
  }
  _initialised = true;
}

void ReportModalLayout::fit(const ModalMetrics& metrics) {
  const Terms t = terms(metrics);
  const double W = t.safe.width();
  const double H = t.safe.height();
  // The compact dialog is sized from the options each time, not from the previous size, so it
  // grows back when the bottom view inset disappears.
  if (t.compactPhone) {
    const QMarginsF insets = t.compactInsets;
    const double availableWidth = std::max(0.0, W - insets.left() - insets.right());
    const double availableHeight =
        std::max(0.0, H - insets.top() - insets.bottom() - metrics.context.viewInsets.bottom());
    const QSizeF window = metrics.window.size;
    // A landscape window takes 88% of the available width, a portrait one the preferred width.
    // With 800 available in landscape that is 704; with 360 available in portrait the preferred
    // 800 is cut to 360.
    double width = window.width() > window.height() ? 0.88 * availableWidth : _options.initialWidth;
    width = limit(width, limit(_options.minWidth, 0, availableWidth), availableWidth);
    const double height = limit(_options.initialHeight, 0, availableHeight);
    _size = QSizeF(width, height);
    // The position is a placeholder here, since relayout() centres the compact dialog itself. If
    // the room later becomes a desktop, the floating window starts from this corner and the
    // compact size.
    _position = QPointF(0, 0);
    _maximised = false;
    return;
  }
  // Filling a phone does not touch the maximised flag, so a floating window squeezed onto a phone
  // width is still floating when the room widens. A maximised window is stretched again whenever
  // the room changes.
  if (t.fillsPhone || (_maximised && W >= 600)) {
    _size = QSizeF(t.maxWidth, t.maxHeight);
    _position = QPointF(t.margin, t.margin);
    return;
  }
  // Size is settled before position, because the furthest allowed position depends on it. With a
  // safe width of 1000 and a width of 800, x ends between 0 and 200; the margin limits the size
  // but not the position.
  const double width = limit(_size.width(), limit(_options.minWidth, 0, t.maxWidth), t.maxWidth);
  const double height = limit(_size.height(), limit(_options.minHeight, 0, t.maxHeight), t.maxHeight);
  _size = QSizeF(width, height);
  _position = QPointF(limit(_position.x(), 0, std::max(0.0, W - width)),
                      limit(_position.y(), 0, std::max(0.0, H - height)));
}

void ReportModalLayout::drag(const QPointF& delta, const ModalMetrics& metrics) {
  const Terms t = terms(metrics);
  // A maximised window must be restored before it can move, which keeps its position in step with
  // the margin.
  if (_maximised || !t.desktop()) return;
  const QPointF moved = _position + delta;
  _position = QPointF(limit(moved.x(), 0, std::max(0.0, t.safe.width() - _size.width())),
                      limit(moved.y(), 0, std::max(0.0, t.safe.height() - _size.height())));
}

void ReportModalLayout::toggleMaximize(const ModalMetrics& metrics) {
  const Terms t = terms(metrics);
  if (!t.desktop()) return;
  if (!_maximised) {
    // The floating rectangle is saved before it is overwritten, as this is the one place restore
    // can get it from.
    _beforeMaximise = QRectF(_position, _size);
    _position = QPointF(t.margin, t.margin);
    _size = QSizeF(t.maxWidth, t.maxHeight);
    _maximised = true;
  } else {
    // Nothing has been saved when the window became maximised through place(). It then keeps its
    // present rectangle and merely stops being maximised, after which it can be dragged and
    // resized.
    const QRectF before = _beforeMaximise.value_or(QRectF(_position, _size));
    _position = before.topLeft();
    _size = before.size();
    _maximised = false;
  }
}

void ReportModalLayout::resizeLeft(double dx, const ModalMetrics& metrics) {
  if (_maximised) return;
  const Terms t = terms(metrics);
  if (!t.desktop()) return;
  // The right edge is the anchor: the width changes first and x is derived from it, so hitting a
  // limit never pushes the window sideways. With x 100 and width 800 the edge is at 900; a dx of
  // -150 asks for 950, gets 900 and puts x at 0, while a dx of 400 stops at the minimum 480 with x
  // at 420.
  const double right = _position.x() + _size.width();
  const double width = limit(_size.width() - dx, _options.minWidth, right);
  _size.setWidth(width);
  _position.setX(right - width);
}

void ReportModalLayout::resizeRight(double dx, const ModalMetrics& metrics) {
  if (_maximised) return;
  const Terms t = terms(metrics);
  if (!t.desktop()) return;
  // The left edge stays put, so the width may reach from x to the end of the safe area: with a
  // safe width of 1000 and x at 200, at most 800. The fit() that follows in relayout() also
  // applies the maxWidth cap.
  _size.setWidth(limit(_size.width() + dx, _options.minWidth, t.safe.width() - _position.x()));
}

void ReportModalLayout::resizeBottom(double dy, const ModalMetrics& metrics) {
  if (_maximised) return;
  const Terms t = terms(metrics);
  if (!t.desktop()) return;
  // The top edge stays put, and the height may reach the bottom of the safe area.
  _size.setHeight(limit(_size.height() + dy, _options.minHeight, t.safe.height() - _position.y()));
}

void ReportModalLayout::resizeCorner(const QPointF& delta, const ModalMetrics& metrics) {
  // The two calls change separate axes and each checks for the maximised state and the desktop
  // itself, so their order is free.
  resizeRight(delta.x(), metrics);
  resizeBottom(delta.y(), metrics);
}

// ----- The widgets

namespace {

QColor onSurface(int alpha = 255) {
  QColor color = AppTheme::theme().onSurface;
  color.setAlpha(alpha);
  return color;
}

// The card of the window: surface colour, radius 8 (0 when it fills a phone screen). Presses on it
// stay on it, so they never reach the dialog's barrier.
class WindowCard : public QWidget {
 public:
  using QWidget::QWidget;
  // Written by applyChrome() and read at paint time.
  double radius = 8;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::theme().surface);
    painter.drawRoundedRect(QRectF(rect()), radius, radius);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// The title: the large title style at weight 600, one line cut with an ellipsis.
class WindowTitle : public QWidget {
 public:
  // A title may name outside data (a notice's title, a product): it is held as one bounded line, which
  // its size hint measures whole.
  WindowTitle(const QString& text, QWidget* parent) : QWidget(parent), _text(shownOneLine(text)) {
    setObjectName(QStringLiteral("reportModalTitle"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Presses on the text must fall through to the title bar, whose event filter starts the drag
    // and handles the double click.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    restyle();
  }
  // Runs at construction and again on a style change, since the font is stored in the widget. The
  // new metrics alter the size hint, hence updateGeometry().
  void restyle() {
    QFont font(MyTextStyle::fontFamily());
    font.setPixelSize(int(MyTextStyle::defaultTextSize(MyTextType::titleLarge)));
    font.setWeight(QFont::DemiBold);
    setFont(font);
    updateGeometry();
    update();
  }
  QString text() const { return _text; }
  void setText(const QString& text) {
    _text = shownOneLine(text);
    updateGeometry();
    update();
  }
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(_text), fontMetrics().height()}; }
  // A zero minimum width lets the layout squeeze the title below its full text, and painting then
  // elides it, so a long title cannot force the window wider.
  QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(onSurface());
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, elidedToWidth(fontMetrics(), _text, width()));
  }

 private:
  QString _text;
};

// These sizes build the title bar and are also summed in reportModalWidthForTitle(), so a change
// here reaches both; an item added to the bar must be added to that sum as well.
constexpr int kTitleButtonSize = 30;
constexpr int kTitleGap = 8;
constexpr int kTitleButtonGap = 4;
constexpr QMargins kDesktopTitleMargins(20, 12, 12, 12);

enum class Symbol { fullscreen, exitFullscreen, close };

// A title bar button: an 18 px symbol inside 6 px of spacing, on-surface at alpha 153, full while
// hovered; a press anywhere on it presses it.
class HeaderIconButton : public QWidget {
 public:
  HeaderIconButton(Symbol symbol, QWidget* parent) : QWidget(parent), symbol(symbol) {
    setFixedSize(kTitleButtonSize, kTitleButtonSize);
    setCursor(Qt::PointingHandCursor);
    // Without this attribute Qt sends no hover events, and event() would not repaint the button
    // when the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
  }
  Symbol symbol;
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(onSurface(underMouse() ? 255 : 153), 2);
    pen.setCapStyle(Qt::SquareCap);
    painter.setPen(pen);
    // The symbol's drawing area comes to a 12 x 12 square from (9, 9) to (21, 21), which leaves
    // space for the pen width.
    const QRectF g = QRectF(6, 6, 18, 18).adjusted(3, 3, -3, -3);
    const double a = 4;  // arm of a corner
    switch (symbol) {
      case Symbol::close:
        // The painter holds its own copy of the pen, so the changed cap has to be set again before
        // drawing.
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        painter.drawLine(g.topLeft() + QPointF(1, 1), g.bottomRight() - QPointF(1, 1));
        painter.drawLine(g.topRight() + QPointF(-1, 1), g.bottomLeft() + QPointF(1, -1));
        break;
      case Symbol::fullscreen:
        // Each corner's arms run inwards along the square's sides; the top left one goes (9, 13),
        // (9, 9), (13, 9).
        painter.drawPolyline(
            QPolygonF({g.topLeft() + QPointF(0, a), g.topLeft(), g.topLeft() + QPointF(a, 0)}));
        painter.drawPolyline(
            QPolygonF({g.topRight() - QPointF(a, 0), g.topRight(), g.topRight() + QPointF(0, a)}));
        painter.drawPolyline(
            QPolygonF({g.bottomLeft() - QPointF(0, a), g.bottomLeft(), g.bottomLeft() + QPointF(a, 0)}));
        painter.drawPolyline(
            QPolygonF({g.bottomRight() - QPointF(a, 0), g.bottomRight(), g.bottomRight() - QPointF(0, a)}));
        break;
      case Symbol::exitFullscreen: {
        // The corner points move 4 px inwards and their arms point outwards, so the top left one
        // sits at (13, 13) with arms to (9, 13) and (13, 9).
        const QPointF tl = g.topLeft() + QPointF(a, a), tr = g.topRight() + QPointF(-a, a);
        const QPointF bl = g.bottomLeft() + QPointF(a, -a), br = g.bottomRight() - QPointF(a, a);
        painter.drawPolyline(QPolygonF({tl - QPointF(a, 0), tl, tl - QPointF(0, a)}));
        painter.drawPolyline(QPolygonF({tr + QPointF(a, 0), tr, tr - QPointF(0, a)}));
        painter.drawPolyline(QPolygonF({bl - QPointF(a, 0), bl, bl + QPointF(0, a)}));
        painter.drawPolyline(QPolygonF({br + QPointF(a, 0), br, br + QPointF(0, a)}));
        break;
      }
    }
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
    return QWidget::event(e);
  }
  // Presses and double clicks are accepted here so that they do not travel up to the title bar,
  // where they would start a drag or toggle maximising.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseDoubleClickEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // Releasing outside the button cancels the press.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      // The callback is copied because closing may destroy this button while it runs; nothing of
      // the widget is touched afterwards.
      if (auto callback = onTap) callback();
    }
  }
};

// The title bar: its bottom line in the divider colour.
class TitleBar : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(QPen(AppTheme::theme().dividerColor, 0.5));
    // Half a pixel thick and centred a quarter pixel above the edge, the line stays inside the
    // widget instead of being clipped.
    painter.drawLine(QPointF(0, height() - 0.25), QPointF(width(), height() - 0.25));
  }
};

enum class GripKind { left, right, bottom, corner };

}  // namespace

// An invisible resize grip over an edge or the corner of the window; the corner draws three strokes.
class ReportModalGrip : public QWidget {
 public:
  ReportModalGrip(GripKind kind, ReportModalTemplate* frame, QWidget* parent)
      : QWidget(parent), _kind(kind), _frame(frame) {
    switch (kind) {
      case GripKind::left:
        setObjectName(QStringLiteral("reportModalGripLeft"));
        setCursor(Qt::SizeHorCursor);
        break;
      case GripKind::right:
        setObjectName(QStringLiteral("reportModalGripRight"));
        setCursor(Qt::SizeHorCursor);
        break;
      case GripKind::bottom:
        setObjectName(QStringLiteral("reportModalGripBottom"));
        setCursor(Qt::SizeVerCursor);
        break;
      case GripKind::corner:
        setObjectName(QStringLiteral("reportModalGripCorner"));
        setCursor(Qt::SizeFDiagCursor);
        break;
    }
  }

  // Its area along the window's edges.
  void place(const QSize& window) {
    const int w = window.width();
    const int h = window.height();
    // The side grips start 6 px down and stop where the corner grip begins: for a height of 560
    // the span is 536, from 6 to 542. The clamp keeps a tiny window from producing a negative
    // length.
    const int span = std::max(0, h - kGripThickness - kCornerGrip);
    switch (_kind) {
      case GripKind::left:
        setGeometry(0, kGripThickness, kGripThickness, span);
        break;
      case GripKind::right:
        setGeometry(w - kGripThickness, kGripThickness, kGripThickness, span);
        break;
      case GripKind::bottom:
        setGeometry(kGripThickness, h - kGripThickness, std::max(0, w - kGripThickness - kCornerGrip),
                    kGripThickness);
        break;
      case GripKind::corner:
        setGeometry(w - kCornerGrip, h - kCornerGrip, kCornerGrip, kCornerGrip);
        break;
    }
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // The edge grips paint nothing but still take the mouse and show their cursor.
    if (_kind != GripKind::corner) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPen pen(onSurface(80), 1.4);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    const double w = kCornerGrip;
    const double h = kCornerGrip;
    // The strokes grow with i: a dot at (14, 14) from the round cap, then (10, 14) to (14, 10),
    // then (6, 14) to (14, 6).
    for (int i = 0; i < 3; ++i)
      painter.drawLine(QPointF(w - 4 - 4 * i, h - 4), QPointF(w - 4, h - 4 - 4 * i));
  }
  void mousePressEvent(QMouseEvent* event) override {
    event->accept();
    // Global coordinates are needed because the grip moves along with the edge it resizes, which
    // would distort local ones.
    if (event->button() == Qt::LeftButton) _from = event->globalPosition();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    event->accept();
    if (!_from) return;
    const QPointF now = event->globalPosition();
    const QPointF delta = now - *_from;
    // Each move is measured from the previous one, so the layout gets small steps rather than the
    // total distance.
    _from = now;
    const ModalMetrics metrics = _frame->metrics();
    ReportModalLayout& layout = _frame->_layout;
    switch (_kind) {
      case GripKind::left:
        layout.resizeLeft(delta.x(), metrics);
        break;
      case GripKind::right:
        layout.resizeRight(delta.x(), metrics);
        break;
      case GripKind::bottom:
        layout.resizeBottom(delta.y(), metrics);
        break;
      case GripKind::corner:
        layout.resizeCorner(delta, metrics);
        break;
    }
    // The layout has only changed its numbers so far; this fits them to the room and moves the
    // card and the grips.
    _frame->relayout();
  }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    _from.reset();
  }

 private:
  GripKind _kind;
  ReportModalTemplate* _frame;
  std::optional<QPointF> _from;
};

double reportModalWidthForTitle(const QString& title) {
  QFont font(MyTextStyle::fontFamily());
  font.setPixelSize(int(MyTextStyle::defaultTextSize(MyTextType::titleLarge)));
  font.setWeight(QFont::DemiBold);
  // The fixed parts add up to 104: margins 20 and 12, a gap of 8, two buttons of 30 and 4 between
  // them. A title measuring 301.2 becomes 302, for a total of 406. The font must match
  // WindowTitle::restyle(), or the title would be cut or leave a gap.
  return std::ceil(QFontMetricsF(font).horizontalAdvance(shownOneLine(title))) + kDesktopTitleMargins.left() +
         kTitleGap + 2 * kTitleButtonSize + kTitleButtonGap + kDesktopTitleMargins.right();
}

ReportModalTemplate::ReportModalTemplate(QWidget* child, const ReportModalOptions& options, QWidget* parent)
    : QWidget(parent), _options(options), _layout(options), _child(child) {
  setObjectName(QStringLiteral("reportModal"));

  // 1. The window: a card holding the title bar and the body.
  auto* card = new WindowCard(this);
  card->setObjectName(QStringLiteral("reportModalWindow"));
  _window = card;
  auto* column = new QVBoxLayout(card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  _titleBar = new TitleBar(card);
  _titleBar->setObjectName(QStringLiteral("reportModalTitleBar"));
  keepClearOfMessages(_titleBar);
  // The filter lets this class handle dragging and double clicks on the bar without TitleBar
  // knowing the layout.
  _titleBar->installEventFilter(this);
  auto* row = new QHBoxLayout(_titleBar);
  row->setSpacing(0);
  _title = new WindowTitle(options.title, _titleBar);
  row->addWidget(_title, 1);
  row->addSpacing(kTitleGap);
  auto* maximize = new HeaderIconButton(Symbol::fullscreen, _titleBar);
  maximize->setObjectName(QStringLiteral("reportModalMaximize"));
  maximize->onTap = [this] { toggleMaximize(); };
  _maximize = maximize;
  row->addWidget(maximize, 0, Qt::AlignVCenter);
  // The gap is a widget rather than layout spacing so that applyChrome() can hide it together with
  // the maximise button.
  _maximizeGap = new QWidget(_titleBar);
  _maximizeGap->setFixedWidth(kTitleButtonGap);
  row->addWidget(_maximizeGap);
  auto* close = new HeaderIconButton(Symbol::close, _titleBar);
  close->setObjectName(QStringLiteral("reportModalClose"));
  close->onTap = [this] { closeFromButton(); };
  _close = close;
  row->addWidget(close, 0, Qt::AlignVCenter);
  column->addWidget(_titleBar);

  _body = new QWidget;
  _body->setObjectName(QStringLiteral("reportModalBody"));
  auto* bodyLayout = new QVBoxLayout(_body);
  bodyLayout->setSpacing(0);
  if (child) bodyLayout->addWidget(child);
  column->addWidget(new PortraitImeScope(_body), 1);

  // 2. The grips over the window's edges.
  const GripKind kinds[] = {GripKind::left, GripKind::right, GripKind::bottom, GripKind::corner};
  // The grips are children of the card but not in its layout; relayout() positions and raises them
  // by hand.
  for (int i = 0; i < 4; ++i) _grips[i] = new ReportModalGrip(kinds[i], this, card);

  // Colours are looked up while painting, so repainting is enough for them; the title's font and
  // the translated tooltips are stored and must be set again.
  connect(AppStyle::notifier(), &StyleNotifier::restyled, this, [this] {
    static_cast<WindowTitle*>(_title)->restyle();
    applyChrome(currentTerms());
    update();
    _window->update();
  });
}

void ReportModalTemplate::setTitle(const QString& title) {
  // title() returns the text as given, while the title widget shows its bounded single line.
  _options.title = title;
  static_cast<WindowTitle*>(_title)->setText(title);
}

ModalMetrics ReportModalTemplate::metrics() const {
  return ModalMetrics::of(this);
}

ReportModalLayout::Terms ReportModalTemplate::currentTerms() const {
  return _layout.terms(metrics());
}

void ReportModalTemplate::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  relayout();
}

void ReportModalTemplate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
}

void ReportModalTemplate::relayout() {
  const ModalMetrics m = metrics();
  // Placing against an empty window would fix a zero size as the first placement, so it waits for
  // a later show or resize.
  if (m.window.size.isEmpty()) return;
  if (!_layout.initialised()) _layout.place(m);
  // Fitting comes before applyChrome(), which reads the maximised flag that fit() may clear.
  _layout.fit(m);
  const ReportModalLayout::Terms t = _layout.terms(m);
  applyChrome(t);

  QRectF frame;
  if (t.compactPhone) {
    // Centred in the space the compact dialog leaves, never larger than that space.
    const QRectF area = QRectF(rect()).marginsRemoved(t.compactInsets);
    const QSizeF size(std::min(_layout.size().width(), std::max(0.0, area.width())),
                      std::min(_layout.size().height(), std::max(0.0, area.height())));
    frame = QRectF(area.center() - QPointF(size.width() / 2, size.height() / 2), size);
  } else {
    frame = QRectF(t.origin + _layout.position(), _layout.size());
  }
  _window->setGeometry(QRect(QPoint(int(std::lround(frame.x())), int(std::lround(frame.y()))),
                             QSize(int(std::lround(frame.width())), int(std::lround(frame.height())))));
  // The grips follow the card's new size, so this must come after setGeometry(). Raising keeps
  // them above the title bar and body, which would otherwise take their presses.
  for (QWidget* grip : _grips) {
    static_cast<ReportModalGrip*>(grip)->place(_window->size());
    grip->raise();
  }
  update();
}

void ReportModalTemplate::applyChrome(const ReportModalLayout::Terms& t) {
  static_cast<WindowCard*>(_window)->radius = t.fillsPhone ? 0 : 8;
  const bool wide = t.desktop();
  _titleBar->layout()->setContentsMargins(wide ? kDesktopTitleMargins : QMargins(12, 8, 4, 8));
  // The move cursor appears under the same conditions in which drag() acts.
  _titleBar->setCursor(!_layout.maximised() && wide ? Qt::SizeAllCursor : Qt::ArrowCursor);

  QMargins body(20, 12, 20, 20);
  if (t.fillsPhone) {
    // The bottom margin adds the inset reported for the content to a fixed 10, so an inset of 34
    // gives 44.
    body = QMargins(6, 8, 6, int(std::lround(modalContentBottomInset(metrics()))) + 10);
  } else if (t.compactPhone) {
    body = QMargins(12, 10, 12, 12);
  }
  _body->layout()->setContentsMargins(body);

  auto* maximize = static_cast<HeaderIconButton*>(_maximize);
  maximize->setVisible(!t.compactPhone);
  _maximizeGap->setVisible(!t.compactPhone);
  maximize->symbol = _layout.maximised() ? Symbol::exitFullscreen : Symbol::fullscreen;
  maximize->setToolTip(tr_(_layout.maximised() ? "rpt_modal_restore" : "rpt_modal_maximize"));
  maximize->update();
  _close->setToolTip(tr_("rpt_modal_close"));

  // The grips are shown just where the resize methods would accept them.
  const bool grips = !_layout.maximised() && wide;
  for (QWidget* grip : _grips) grip->setVisible(grips);
}

void ReportModalTemplate::paintEvent(QPaintEvent*) {
  // A window that fills a phone screen covers it entirely.
  if (!currentTerms().fillsPhone) return;
  QPainter painter(this);
  painter.fillRect(rect(), AppTheme::theme().surface);
}

void ReportModalTemplate::toggleMaximize() {
  _layout.toggleMaximize(metrics());
  // The restored rectangle may date from a larger room; relayout() brings it back inside.
  relayout();
}

bool ReportModalTemplate::eventFilter(QObject* watched, QEvent* event) {
  if (watched != _titleBar) return QWidget::eventFilter(watched, event);
  switch (event->type()) {
    case QEvent::MouseButtonPress: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (mouse->button() == Qt::LeftButton) _dragFrom = mouse->globalPosition();
      // Returning true consumes the event, so neither the bar nor its parents see it.
      return true;
    }
    case QEvent::MouseMove: {
      auto* mouse = static_cast<QMouseEvent*>(event);
      if (_dragFrom) {
        const QPointF now = mouse->globalPosition();
        _layout.drag(now - *_dragFrom, metrics());
        // Updated even when drag() stopped at an edge, so travel beyond the limit is dropped and
        // the window follows as soon as the pointer turns back.
        _dragFrom = now;
        relayout();
      }
      return true;
    }
    case QEvent::MouseButtonRelease:
      _dragFrom.reset();
      return true;
    case QEvent::MouseButtonDblClick:
      // Qt sends this in place of the second press, so clearing the start point keeps the rest of
      // the gesture from dragging.
      _dragFrom.reset();
      toggleMaximize();
      return true;
    default:
      return QWidget::eventFilter(watched, event);
  }
}

void ReportModalTemplate::closeFromButton() {
  // A slot on closeRequested may delete this widget, so the guard is checked before the parents
  // are walked. The signal goes out before the dialog is rejected.
  QPointer<ReportModalTemplate> self(this);
  emit closeRequested();
  if (!self) return;
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    // The nearest enclosing dialog is rejected and the method leaves at once; without one, the
    // signal is the sole effect.
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->reject();
      return;
    }
  }
}
