/*
 * Handles focus and scroll position around text fields in scrolling views.
 * DismissKeyboardOnEmptyTap follows a press to its release through an application-wide event
 * filter and takes the focus itself when the tap hits nothing editable. PinScrollBottomOnShrink
 * records the viewport before a resize and corrects the offset from a zero timer, once the new
 * layout is in place. ModalKeyboardScroll joins both around one scroll area, while
 * PortraitImeFillScroll uses only the pinning. The filters return false throughout, so the widgets
 * inside still receive their events.
 */
#include "helpers/widgets/kit/modal_keyboard_scroll.h"

#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QBoxLayout>
#include <QComboBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextEdit>
#include <QTimer>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr double kTapSlop = 18;

QScrollArea* enclosingScrollArea(QWidget* widget) {
  for (QWidget* w = widget ? widget->parentWidget() : nullptr; w; w = w->parentWidget()) {
    if (auto* area = qobject_cast<QScrollArea*>(w)) {
      // An area is passed over when the widget lies outside its scrolled content, for example in a
      // scroll bar; the mapTo() call in ensureFocusedImeFieldVisible() needs that content as an
      // ancestor.
      if (area->widget() && area->widget()->isAncestorOf(widget)) return area;
    }
  }
  return nullptr;
}

// The pointer often hits an inner part of a field, such as a text edit's viewport, so the widget,
// its parent and its grandparent are tried. The first recognised type decides: a read-only line
// edit inside a spin box gives false, although the spin box itself would give true.
bool isEditable(const QWidget* w) {
  for (int depth = 0; w && depth < 3; ++depth, w = w->parentWidget()) {
    if (const auto* line = qobject_cast<const QLineEdit*>(w)) return !line->isReadOnly();
    if (const auto* plain = qobject_cast<const QPlainTextEdit*>(w)) return !plain->isReadOnly();
    if (const auto* text = qobject_cast<const QTextEdit*>(w)) return !text->isReadOnly();
    if (qobject_cast<const QAbstractSpinBox*>(w)) return true;
    if (const auto* combo = qobject_cast<const QComboBox*>(w)) return combo->isEditable();
  }
  return false;
}

// No layout, or one that is not a box layout, counts as 0, so the height test in
// focusedFieldChromeContains() does not stop at such a widget.
int layoutItemCount(const QWidget* w) {
  const auto* box = qobject_cast<const QBoxLayout*>(w->layout());
  return box ? box->count() : 0;
}
}  // namespace

void ensureFocusedImeFieldVisible() {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !focused->hasFocus() || !focused->isVisible()) return;
  QScrollArea* area = enclosingScrollArea(focused);
  if (!area) return;
  QScrollBar* bar = area->verticalScrollBar();
  // Measured within the content, the position does not depend on the current scrolling and serves
  // directly as the bar's value. A field at 700 in a range ending at 450 scrolls to 450.
  const int top = focused->mapTo(area->widget(), QPoint(0, 0)).y();
  bar->setValue(std::clamp(top, bar->minimum(), bar->maximum()));
}

std::optional<double> anchoredScrollOffset(double oldOffset, double oldViewportHeight, double viewportHeight,
                                           double maxScrollExtent) {
  // At offset 100, a viewport shrinking from 600 to 400 gives a delta of 200 and an offset of 300:
  // the content line at 700 is at the bottom edge before and after. When the viewport grows, delta
  // is negative and the result stops at 0.
  const double delta = oldViewportHeight - viewportHeight;
  if (std::abs(delta) <= 0.5) return std::nullopt;
  return std::clamp(oldOffset + delta, 0.0, std::max(0.0, maxScrollExtent));
}

// Call it after the area has laid out: the height and the maximum are read here, and with the old
// height still in place the difference is 0 and nothing moves.
void keepScrollViewportBottom(QAbstractScrollArea* area, double oldOffset, double oldViewportHeight) {
  if (!area) return;
  QScrollBar* bar = area->verticalScrollBar();
  if (auto target =
          anchoredScrollOffset(oldOffset, oldViewportHeight, area->viewport()->height(), bar->maximum())) {
    bar->setValue(int(std::lround(*target)));
  }
}

void dismissKeyboardOnEmptyTap(QWidget* keeper) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused) return;
  if (keeper) {
    keeper->setFocus(Qt::OtherFocusReason);
  } else {
    focused->clearFocus();
  }
}

bool focusedFieldChromeContains(const QPoint& globalPos) {
  QWidget* focused = QApplication::focusWidget();
  if (!focused || !focused->isVisible()) return false;
  QWidget* candidate = focused;
  QWidget* ancestor = focused->parentWidget();
  // The candidate grows outward while the ancestors still fit one field. Around a 200 by 30 line
  // edit, a 240 by 44 box is accepted, being within 80 px in width and 24 px in height; a column
  // of two items 300 high around that box ends the walk.
  for (int level = 0; ancestor && level < 16; ++level, ancestor = ancestor->parentWidget()) {
    if (ancestor->isWindow()) break;
    if (candidate) {
      if (qobject_cast<QAbstractScrollArea*>(ancestor) ||
          qobject_cast<QAbstractScrollArea*>(ancestor->parentWidget())) {
        break;  // a scrolling viewport
      }
      if (layoutItemCount(ancestor) > 1 && ancestor->height() > candidate->height() + 24) break;
      if (ancestor->width() > candidate->width() + 80) break;
    }
    // An ancestor up to 40 px wide or without height is stepped over, and the next one is measured
    // against the last accepted candidate.
    if (ancestor->width() > 40 && ancestor->height() > 0) candidate = ancestor;
  }
  const QRect frame(candidate->mapToGlobal(QPoint(0, 0)), candidate->size());
  return frame.contains(globalPos);
}

DismissKeyboardOnEmptyTap::DismissKeyboardOnEmptyTap(QWidget* child, QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  setChild(child);
  // The pointer events go to the widgets inside; watching them at the application leaves them there.
  qApp->installEventFilter(this);
}

DismissKeyboardOnEmptyTap::~DismissKeyboardOnEmptyTap() {
  // Unhooked before the members go and ~QWidget deletes the children, whose events would otherwise
  // still be offered to this object.
  qApp->removeEventFilter(this);
}

// Takes over the child and schedules the previous one for deletion. Passing the current child
// again must change nothing, or it would be deleted while in use; null leaves the area empty.
void DismissKeyboardOnEmptyTap::setChild(QWidget* child) {
  if (_child == child) return;
  if (_child) {
    layout()->removeWidget(_child);
    _child->deleteLater();
  }
  _child = child;
  if (_child) layout()->addWidget(_child);
}

bool DismissKeyboardOnEmptyTap::hitEditable(const QPoint& globalPos) const {
  // The frame is tested first, because the labels and icons around a focused field are not
  // editable themselves, yet a tap on them must keep the focus.
  if (focusedFieldChromeContains(globalPos)) return true;
  return isEditable(QApplication::widgetAt(globalPos));
}

bool DismissKeyboardOnEmptyTap::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::MouseButtonPress && type != QEvent::MouseMove && type != QEvent::MouseButtonRelease &&
      type != QEvent::Wheel && type != QEvent::TouchCancel) {
    return false;
  }
  auto* widget = qobject_cast<QWidget*>(watched);
  // The application filter sees events of all widgets, so those outside this area are dropped
  // here. isAncestorOf() stops at window borders, which also leaves out popups and dialogs opened
  // from inside.
  if (!widget || (widget != this && !isAncestorOf(widget))) return false;
  // Nested areas: the innermost one around the pointer decides.
  for (QWidget* w = widget; w && w != this; w = w->parentWidget()) {
    if (qobject_cast<DismissKeyboardOnEmptyTap*>(w)) return false;
  }
  switch (type) {
    case QEvent::MouseButtonPress:
      _down = static_cast<QMouseEvent*>(event)->globalPosition();
      // A press on a scroll bar starts scrolling, never a tap.
      _dragged = qobject_cast<QAbstractSlider*>(widget) != nullptr;
      break;
    case QEvent::MouseMove:
      // The flag stays set until the release, so a pointer that moves 30 px away and comes back is
      // no tap, although the distance at the release is small.
      if (_down && QLineF(*_down, static_cast<QMouseEvent*>(event)->globalPosition()).length() > kTapSlop) {
        _dragged = true;
      }
      break;
    case QEvent::Wheel:
      _dragged = true;
      break;
    case QEvent::TouchCancel:
      _down.reset();
      _dragged = false;
      break;
    case QEvent::MouseButtonRelease: {
      const auto down = _down;
      const bool dragged = _dragged;
      // Cleared before the tap is judged: a release that a widget ignores passes on to its parent
      // and comes through here again, and then finds no press to act on.
      _down.reset();
      _dragged = false;
      const QPointF up = static_cast<QMouseEvent*>(event)->globalPosition();
      if (!down || dragged || QLineF(*down, up).length() > kTapSlop) break;
      if (!hitEditable(up.toPoint())) dismissKeyboardOnEmptyTap(this);
      break;
    }
    default:
      break;
  }
  return false;
}

// The area becomes the parent, so callers can create this object without keeping a pointer to it.
PinScrollBottomOnShrink::PinScrollBottomOnShrink(QAbstractScrollArea* area) : QObject(area), _area(area) {
  area->installEventFilter(this);
}

bool PinScrollBottomOnShrink::eventFilter(QObject* watched, QEvent* event) {
  // The area's resize arrives before it lays out its viewport: the old height and offset are still there.
  // The type comes first: while the area is being destroyed it still sends events here, and reading the
  // guarded pointer then would take a half-destroyed widget for a scroll area.
  if (event->type() == QEvent::Resize && !_pending && watched == _area) {
    const auto* resize = static_cast<QResizeEvent*>(event);
    // The first resize has an invalid old size: there is no earlier position to keep.
    if (std::abs(resize->size().height() - resize->oldSize().height()) > 0.5 && resize->oldSize().isValid()) {
      // Further resizes before the timer fires keep the first record, so 600 to 500 to 400 is
      // corrected once, by 200.
      _pending = true;
      _viewportHeight = _area->viewport()->height();
      _offset = _area->verticalScrollBar()->value();
      QTimer::singleShot(0, this, [this] {
        _pending = false;
        if (_area) keepScrollViewportBottom(_area, _offset, _viewportHeight);
      });
    }
  }
  return false;
}

ModalKeyboardScroll::ModalKeyboardScroll(QWidget* content, QWidget* parent)
    : DismissKeyboardOnEmptyTap(nullptr, parent), _scroll(nullptr), _content(content) {
  // The base filters the application's events already: the scroll area exists only once assigned.
  _scroll = new QScrollArea;
  _scroll->setWidgetResizable(true);
  _scroll->setFrameShape(QFrame::NoFrame);
  _scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  _scroll->setWidget(content);
  content->setAutoFillBackground(false);
  _scroll->viewport()->setAutoFillBackground(false);
  _scroll->viewport()->installEventFilter(this);
  new PinScrollBottomOnShrink(_scroll);
  setChild(_scroll);
}

int ModalKeyboardScroll::minHeight() const {
  return _scroll->viewport()->height();
}

bool ModalKeyboardScroll::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::Resize && _scroll && watched == _scroll->viewport() && _content) {
    // Short content is stretched to fill the viewport, while taller content keeps its height and
    // scrolls.
    _content->setMinimumHeight(_scroll->viewport()->height());
  }
  // The tap handling lives in the base class, so the viewport's resize events and all others must
  // be passed on to it.
  return DismissKeyboardOnEmptyTap::eventFilter(watched, event);
}

PortraitImeFillScroll::PortraitImeFillScroll(QWidget* column, QWidget* parent) : QScrollArea(parent) {
  setWidgetResizable(true);
  setFrameShape(QFrame::NoFrame);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(column);
  // This follows setWidget() because that call turns the column's background fill on.
  column->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  new PinScrollBottomOnShrink(this);
}
