#pragma once

#include <QMarginsF>
#include <QSizeF>

class QWidget;

// Metrics of a window or of what an enclosing layout passes down, in logical pixels: the size, the
// part covered by an on-screen keyboard (only the bottom counts), the parts covered by system
// elements, the padding (those less what the keyboard already covers) and the system gesture insets.
struct ViewMetrics {
  QSizeF size;
  QMarginsF viewInsets;
  QMarginsF viewPadding;
  QMarginsF padding;
  QMarginsF systemGestureInsets;

  // The metrics of the window a widget is shown in. A desktop window has no keyboard or system insets.
  static ViewMetrics ofWindow(const QWidget* widget);
};

// What a modal element measures: the window's own metrics and those of its context.
struct ModalMetrics {
  ViewMetrics window;
  ViewMetrics context;

  static ModalMetrics of(const QWidget* widget);
};

// The keyboard height: the larger of the window's and the context's bottom view insets.
double modalKeyboardInset(const ModalMetrics& m);
double modalContentBottomInset(const ModalMetrics& m);
// The window's shorter side is below 600 and it is at least as tall as wide.
bool modalPhonePortrait(const ModalMetrics& m);
// A portrait phone window with a keyboard taller than 24.
bool modalPhoneKeyboardOpen(const ModalMetrics& m);
// The window's shorter side is below 600.
bool modalIsPhone(const ViewMetrics& window);
// The room of a centred modal: the window less its side padding and top padding and, unless it is
// phone-sized, the bottom safe area and the keyboard.
QSizeF modalSafeSize(const ModalMetrics& m);
// The room of a floating modal: the context less the keyboard.
QSizeF modalFloatingSafeSize(const ModalMetrics& m);
// The outer insets of a floating modal.
QMarginsF modalFloatingInsetPadding(const ModalMetrics& m, double horizontal = 16, double vertical = 12);
// The bottom safe-area gap that the context has not yet taken.
double modalFloatingBottomGap(QSizeF contextSize, QSizeF windowSize, double bottomInset, double topPadding);
