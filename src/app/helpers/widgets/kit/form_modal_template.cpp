/*
 * Shows a form as a card with a title bar that drags it and a body that scrolls. compute turns the
 * window's metrics and the options into size limits; relayout measures header and body, fits the
 * card between those limits and centres it, adding the drag offset where the card does not float.
 * Construction, resizing, dragging and changes in the body's content all end in relayout, the one
 * place that sets the card's geometry. The event filter on the header feeds the drag, and the one
 * on the body queues a relayout.
 */
#include "helpers/widgets/kit/form_modal_template.h"

#include <QDialog>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

#include "helpers/theme/app_style.h"
#include "helpers/theme/app_theme.h"
#include "helpers/theme/style_notifier.h"
#include "helpers/utils/bounded_text.h"
#include "helpers/widgets/kit/app_modal_dialog.h"
#include "helpers/widgets/kit/modal_keyboard_scroll.h"
#include "helpers/widgets/kit/my_text_style.h"

namespace {
constexpr double kFormCardRadius = 8;

// The card: the theme's surface with rounded corners; presses on it stay on it.
class ModalCard : public QWidget {
 public:
  using QWidget::QWidget;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    painter.setBrush(AppTheme::theme().surface);
    painter.drawRoundedRect(QRectF(rect()), kFormCardRadius, kFormCardRadius);
  }
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override { event->accept(); }
};

// The 18 px icon box plus 4 px on both sides.
constexpr int kCloseIconSide = 26;
// Has to equal the spacing that compute picks for windows at least 768 wide, because
// formModalWidthForTitle reckons the title bar from it.
constexpr int kDesktopSpacing = 24;

// Shared by the title widget and formModalWidthForTitle, so the width is measured in the font that
// is drawn.
QFont modalTitleFont() {
  QFont f(MyTextStyle::fontFamily());
  f.setPixelSize(20);
  f.setWeight(QFont::DemiBold);
  f.setLetterSpacing(QFont::AbsoluteSpacing, 0.15);
  return f;
}

// The title: the theme's large title style (20 px) at weight 600, one line cut with an ellipsis.
class ModalTitle : public QWidget {
 public:
  // A title may name outside data: it is held as one bounded line, which its size hint measures whole.
  explicit ModalTitle(const QString& text, QWidget* parent) : QWidget(parent), _text(shownOneLine(text)) {
    setFont(modalTitleFont());
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Mouse events pass through to the header, so a drag can start on the title as well.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setObjectName(QStringLiteral("formModalTitle"));
  }
  QString text() const { return _text; }
  QSize sizeHint() const override { return {fontMetrics().horizontalAdvance(_text), fontMetrics().height()}; }
  // The zero width lets the row squeeze the title below its full text, which paintEvent then
  // elides.
  QSize minimumSizeHint() const override { return {0, fontMetrics().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setPen(AppTheme::theme().onSurface);
    painter.drawText(rect(), Qt::AlignLeft | Qt::AlignVCenter, elidedToWidth(fontMetrics(), _text, width()));
  }

 private:
  QString _text;
};

// The close (×) icon: 18 px inside 4 px of spacing, on-surface at alpha 153, full while hovered.
class CloseIcon : public QWidget {
 public:
  explicit CloseIcon(QWidget* parent) : QWidget(parent) {
    setFixedSize(kCloseIconSide, kCloseIconSide);
    setCursor(Qt::PointingHandCursor);
    // Without this attribute Qt sends no hover events, and event() could not repaint the icon when
    // the pointer enters or leaves.
    setAttribute(Qt::WA_Hover);
    setObjectName(QStringLiteral("formModalClose"));
    setToolTip(QStringLiteral("×"));
  }
  std::function<void()> onTap;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QColor color = AppTheme::theme().onSurface;
    if (!underMouse()) color.setAlpha(153);
    QPen pen(color, 2);
    pen.setCapStyle(Qt::RoundCap);
    painter.setPen(pen);
    // The box runs from 4 to 22; the 4.5 px inset leaves strokes from 8.5 to 17.5, centred on 13,
    // the middle of the 26 px widget.
    const QRectF glyph = QRectF(4, 4, 18, 18).adjusted(4.5, 4.5, -4.5, -4.5);
    painter.drawLine(glyph.topLeft(), glyph.bottomRight());
    painter.drawLine(glyph.topRight(), glyph.bottomLeft());
  }
  bool event(QEvent* e) override {
    if (e->type() == QEvent::HoverEnter || e->type() == QEvent::HoverLeave) update();
    return QWidget::event(e);
  }
  // An ignored press would go on to the header, whose filter would start a drag.
  void mousePressEvent(QMouseEvent* event) override { event->accept(); }
  void mouseReleaseEvent(QMouseEvent* event) override {
    event->accept();
    // Letting go outside the icon cancels the tap.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) {
      // The callback is copied because closing may destroy this icon while the callback still
      // runs.
      if (auto callback = onTap) callback();
    }
  }
};
}  // namespace

double formModalWidthForTitle(const QString& title) {
  // The title bar's margins (s on the left, s/2 on the right), the gap before the close icon and the icon.
  const double chrome = kDesktopSpacing + kDesktopSpacing / 2 + 8 + kCloseIconSide;
  // The fixed parts add up to 24 + 12 + 8 + 26 = 70, so a title 200.4 px wide gives 201 + 1 + 70 =
  // 272. A header action is not counted.
  return std::ceil(QFontMetricsF(modalTitleFont()).horizontalAdvance(title)) + 1 + chrome;
}

FormModalGeometry FormModalGeometry::compute(const ModalMetrics& metrics, const FormModalOptions& options) {
  FormModalGeometry g;
  const QSizeF window = metrics.window.size;
  // The two tests differ: phone looks at the shorter side, mobile at the width alone. A 900 × 500
  // window is a phone but not mobile, so it floats yet keeps the wide margin and spacing.
  g.phone = std::min(window.width(), window.height()) < 600;
  g.mobile = window.width() < 768;
  g.floating = g.mobile || g.phone;
  g.safeSize = g.floating ? modalFloatingSafeSize(metrics) : modalSafeSize(metrics);
  g.margin = g.mobile ? 16 : 28;
  g.spacing = g.mobile ? 16 : 24;

  const double available = std::max(0.0, g.safeSize.width() - 2 * g.margin);
  const double preferred = options.width.value_or(options.minWidth);
  // The card takes its preferred width, cut to maxWidth and to the room between the margins. With
  // a safe width of 800 and margins of 28, 744 is available, so a wish for 900 under a maxWidth of
  // 1000 ends at 744.
  g.cardWidth = std::min(std::min(std::max(preferred, 0.0), options.maxWidth), available);
  g.minCardWidth = g.floating ? 0 : std::clamp(options.minWidth, 0.0, g.cardWidth);

  g.maxCardHeight = options.maxHeightFactor * g.safeSize.height();
  // The minimum gives way to the maximum when the window is low; a floating card has no minimum
  // and follows its content.
  g.minCardHeight = g.floating ? 0 : std::clamp(options.minHeight, 0.0, g.maxCardHeight);
  if (g.floating) {
    g.floatingInsets = modalFloatingInsetPadding(metrics, g.margin, g.mobile ? 12 : 24);
  }
  return g;
}

FormModalTemplate::FormModalTemplate(QWidget* child, const FormModalOptions& options, QWidget* parent)
    : QWidget(parent), _options(options), _child(child) {
  setObjectName(QStringLiteral("formModal"));
  _card = new ModalCard(this);
  _card->setObjectName(QStringLiteral("formModalCard"));
  auto* column = new QVBoxLayout(_card);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);

  // 1. The title bar, which also carries the drag.
  _header = new QWidget(_card);
  _header->setObjectName(QStringLiteral("formModalHeader"));
  keepClearOfMessages(_header);
  _header->setCursor(Qt::SizeAllCursor);
  _header->installEventFilter(this);
  auto* row = new QHBoxLayout(_header);
  row->setSpacing(0);
  auto* close = new CloseIcon(_header);
  close->onTap = [this] { closeFromIcon(); };
  _closeIcon = close;
  const bool titled = _options.title.has_value();
  if (titled) {
    _title = new ModalTitle(*_options.title, _header);
    // The stretch gives the title all spare width and keeps the action and the close icon at the
    // right edge.
    row->addWidget(_title, 1);
    if (_options.headerAction) {
      row->addSpacing(8);
      _options.headerAction->setParent(_header);
      row->addWidget(_options.headerAction, 0, Qt::AlignVCenter);
    }
    row->addSpacing(8);
    row->addWidget(close, 0, Qt::AlignVCenter);
  } else {
    if (_options.headerAction) {
      // Without a title there is no header action; the frame still owns it.
      _options.headerAction->setParent(_header);
      _options.headerAction->hide();
    }
    row->addStretch(1);
    row->addWidget(close, 0, Qt::AlignTop);
  }
  column->addWidget(_header);

  // 2. The body: a scroll view inside the scope that takes the focus from fields on empty taps.
  _scroll = new QScrollArea;
  _scroll->setObjectName(QStringLiteral("formModalBody"));
  _scroll->setFrameShape(QFrame::NoFrame);
  // The body takes the viewport's width, so its content is laid out to fit instead of running out
  // sideways, where no scroll bar would show.
  _scroll->setWidgetResizable(true);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->viewport()->setAutoFillBackground(false);
  _body = new QWidget;
  auto* bodyLayout = new QVBoxLayout(_body);
  bodyLayout->setSpacing(0);
  if (child) bodyLayout->addWidget(child);
  _body->installEventFilter(this);
  _scroll->setWidget(_body);
  _body->setAutoFillBackground(false);  // setWidget fills it; the card shows through
  // The stretch gives the body what the header leaves, so in a card too low for its content the
  // body scrolls and the header stays put.
  column->addWidget(new PortraitImeScope(_scroll), 1);

  // A repaint is enough because the paint events read the theme's colours afresh.
  connect(AppStyle::notifier(), &StyleNotifier::restyled, _card, [this] { _card->update(); });
  // Comes last because relayout uses the header, the body and the card with their layouts.
  relayout();
}

FormModalGeometry FormModalTemplate::currentGeometry() const {
  return FormModalGeometry::compute(ModalMetrics::of(this), _options);
}

void FormModalTemplate::relayout() {
  const FormModalGeometry g = currentGeometry();
  const int s = int(g.spacing);
  const bool titled = _options.title.has_value();
  if (titled) {
    // On a wide window s is 24, giving the header margins of 24, 24, 12, 24 and the body 12 above.
    // Without a title only the close icon needs room, and the body starts directly below it.
    _header->layout()->setContentsMargins(s, s, s / 2, s);
  } else {
    _header->layout()->setContentsMargins(0, s / 2, s / 2, 0);
  }
  _body->layout()->setContentsMargins(s, titled ? s / 2 : 0, s, s);

  const int cardWidth = int(std::floor(g.cardWidth));
  // Brings the layout up to date with the margins just set, so that the height measured next
  // includes them.
  _header->layout()->activate();
  const int headerHeight = _header->layout()->hasHeightForWidth()
                               ? _header->layout()->heightForWidth(cardWidth)
                               : _header->sizeHint().height();
  _body->layout()->activate();
  // Wrapped text grows taller as the card narrows, so the height is asked for at the card's width
  // where the layout supports it.
  const int bodyHeight =
      _body->hasHeightForWidth() ? _body->heightForWidth(cardWidth) : _body->sizeHint().height();

  double maxHeight = g.maxCardHeight;
  QRectF area = rect();
  if (g.floating) {
    area = area.marginsRemoved(g.floatingInsets);
    maxHeight = std::min(maxHeight, std::max(0.0, area.height()));
  }
  // Lowering the minimum to the maximum keeps the bounds of the clamp in order. With limits of 400
  // and 720, a content height of 362 gives a card of 400, and one of 962 gives 720 with a
  // scrolling body.
  const double minHeight = std::min(g.minCardHeight, maxHeight);
  const double cardHeight =
      std::clamp(double(headerHeight + bodyHeight), minHeight, std::max(minHeight, maxHeight));

  QPointF topLeft(area.center().x() - cardWidth / 2.0, area.center().y() - cardHeight / 2.0);
  // A floating card stays centred between its insets; the stored offset is kept and applies again
  // once the window is large enough.
  if (!g.floating) topLeft += _dragOffset;
  _card->setGeometry(QRect(QPoint(int(std::round(topLeft.x())), int(std::round(topLeft.y()))),
                           QSize(cardWidth, int(std::round(cardHeight)))));
}

QPointF FormModalTemplate::clampOffset(const QPointF& offset) const {
  const FormModalGeometry g = currentGeometry();
  if (_card->width() <= 0) return offset;  // not laid out yet
  const double cw = _card->width();
  const double ch = _card->height();
  // A centred card can move by half the free space either way: a safe width of 1000 and a card of
  // 600 allow 200 to each side. A card larger than the safe area gets 0 and stays centred.
  const double maxX = std::max(0.0, g.safeSize.width() - cw) / 2;
  const double maxY = std::max(0.0, g.safeSize.height() - ch) / 2;
  return {std::clamp(offset.x(), -maxX, maxX), std::clamp(offset.y(), -maxY, maxY)};
}

void FormModalTemplate::dragBy(const QPointF& delta) {
  if (currentGeometry().mobile) return;
  // The clamped sum is stored, so movement past the edge is not saved up and the card follows at
  // once when the pointer turns back.
  _dragOffset = clampOffset(_dragOffset + delta);
  relayout();
}

void FormModalTemplate::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  relayout();
  // The first size is the frame appearing, not the window's metrics changing: scrolling the focused
  // field to the top then hides what stands above it (a dialog's first field loses its label).
  if (!event->oldSize().isValid()) return;
  // After the frame: pull a dragged card back inside a smaller window, and keep the focused field in view.
  QTimer::singleShot(0, this, [this] {
    if (!currentGeometry().mobile) {
      const QPointF clamped = clampOffset(_dragOffset);
      if (clamped != _dragOffset) {
        _dragOffset = clamped;
        relayout();
      }
    }
    ensureFocusedImeFieldVisible();
  });
}

bool FormModalTemplate::eventFilter(QObject* watched, QEvent* event) {
  // The flag merges a burst of layout requests into one relayout. The event is not consumed here,
  // so the body's own layout still handles it.
  if (watched == _body && event->type() == QEvent::LayoutRequest && !_relayoutQueued) {
    // The body's content changed size: fit the card to it once the layouts have settled.
    _relayoutQueued = true;
    QTimer::singleShot(0, this, [this] {
      // Cleared before relayout, so a request that arrives during it can queue another pass.
      _relayoutQueued = false;
      relayout();
    });
  }
  if (watched == _header) {
    switch (event->type()) {
      case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // Other buttons start no drag, though their presses are consumed as well.
        if (mouse->button() == Qt::LeftButton) _dragFrom = mouse->globalPosition();
        event->accept();
        return true;
      }
      case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (_dragFrom) {
          const QPointF now = mouse->globalPosition();
          dragBy(now - *_dragFrom);
          // The start point moves along because dragBy expects the step since the last move, not
          // the whole distance.
          _dragFrom = now;
        }
        return true;
      }
      case QEvent::MouseButtonRelease:
        _dragFrom.reset();
        return true;
      default:
        break;
    }
  }
  return QWidget::eventFilter(watched, event);
}

void FormModalTemplate::closeFromIcon() {
  // The signal goes out before the nearest enclosing dialog is rejected; a template with no dialog
  // above it only emits, and its owner has to close it.
  emit closeRequested();
  for (QWidget* w = parentWidget(); w; w = w->parentWidget()) {
    if (auto* dialog = qobject_cast<QDialog*>(w)) {
      dialog->reject();
      return;
    }
  }
}
