/*
 * Works out the room and the outer insets of a modal from the metrics of its window and of its
 * context. The functions keep no state and can be called in any order. Metrics read from a widget
 * carry only a size, so all insets are zero unless a caller fills them in.
 */
#include "helpers/widgets/kit/modal_ime_geometry.h"

#include <QWidget>

#include <algorithm>

ViewMetrics ViewMetrics::ofWindow(const QWidget* widget) {
  ViewMetrics m;
  // For a null widget the size stays the default QSizeF, -1 by -1: it counts as phone-sized, and
  // the safe sizes clamp to 0.
  if (widget) m.size = QSizeF(widget->window()->size());
  return m;
}

ModalMetrics ModalMetrics::of(const QWidget* widget) {
  const ViewMetrics window = ViewMetrics::ofWindow(widget);
  return {window, window};
}

double modalKeyboardInset(const ModalMetrics& m) {
  return std::max(m.window.viewInsets.bottom(), m.context.viewInsets.bottom());
}

double modalContentBottomInset(const ModalMetrics& m) {
  return modalKeyboardInset(m);
}

bool modalIsPhone(const ViewMetrics& window) {
  return std::min(window.size.width(), window.size.height()) < 600;
}

bool modalPhonePortrait(const ModalMetrics& m) {
  return modalIsPhone(m.window) && m.window.size.height() >= m.window.size.width();
}

bool modalPhoneKeyboardOpen(const ModalMetrics& m) {
  return modalPhonePortrait(m) && modalKeyboardInset(m) > 24;
}

QSizeF modalSafeSize(const ModalMetrics& m) {
  const ViewMetrics& w = m.window;
  const bool phone = modalIsPhone(w);
  double width = w.size.width() - w.viewPadding.left() - w.viewPadding.right();
  double height = w.size.height() - w.viewPadding.top();
  if (!phone) {
    height -= std::max({w.viewPadding.bottom(), w.padding.bottom(), w.systemGestureInsets.bottom()});
    height -= modalKeyboardInset(m);
  }
  return {std::max(0.0, width), std::max(0.0, height)};
}

QSizeF modalFloatingSafeSize(const ModalMetrics& m) {
  return {std::max(0.0, m.context.size.width()),
          std::max(0.0, m.context.size.height() - modalKeyboardInset(m))};
}

double modalFloatingBottomGap(QSizeF contextSize, QSizeF windowSize, double bottomInset, double topPadding) {
  // With a window 800 high, a context 750 high and a top padding of 24, the context has already
  // given up 26; a bottom inset of 34 then leaves a gap of 8.
  const double taken = std::max(0.0, windowSize.height() - contextSize.height() - topPadding);
  return std::max(0.0, bottomInset - taken);
}

QMarginsF modalFloatingInsetPadding(const ModalMetrics& m, double horizontal, double vertical) {
  double extra = std::max(0.0, modalKeyboardInset(m) - m.context.viewInsets.bottom());
  if (extra == 0) {
    const ViewMetrics& w = m.window;
    const double bottomInset =
        std::max({w.viewPadding.bottom(), w.padding.bottom(), w.systemGestureInsets.bottom()});
    extra = modalFloatingBottomGap(m.context.size, w.size, bottomInset, w.viewPadding.top());
  }
  return {horizontal, vertical, horizontal, extra + vertical};
}
