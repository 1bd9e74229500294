#pragma once

#include <QColor>
#include <QPalette>

#include "helpers/theme/theme_mode.h"

// The colour with the given alpha (0..255).
inline QColor withAlpha(QColor color, int alpha) {
  color.setAlpha(alpha);
  return color;
}

// One complete look of the toolkit (Material 2 design, primary colour #1E88E5, a colour scheme
// from that seed for its brightness). Widgets of the kit read their colours from here; the palette
// and the application style give plain Qt widgets the same look.
struct ToolkitTheme {
  bool dark = false;

  QColor primary;
  QColor onPrimary;
  QColor surface;
  QColor onSurface;
  QColor scaffoldBackground;
  QColor appBarBackground;
  QColor appBarIcon;
  QColor cardColor;
  QColor dividerColor;
  double dividerThickness = 1;
  QColor disabledColor;
  QColor highlightColor;
  QColor splashColor;
  QColor shadowColor;
  QColor unselectedTabLabel;
  QColor tabIndicator;
  double tabIndicatorThickness = 2;
  double sliderTrackHeight = 4;
  QColor sliderTrack;
  QColor snackBarActionText;
  QColor checkboxFill;
  QColor checkboxCheck;
  double checkboxRadius = 2;
  QColor switchThumbSelected;
  QColor switchThumbUnselected;
  QColor floatingActionButton;
  double floatingActionButtonElevation = 4;
  double floatingActionButtonPressedElevation = 8;

  // The palette that plain Qt widgets draw with.
  QPalette palette() const;
};

class AppTheme {
 public:
  static QColor primaryColor();                // #1E88E5
  static Qt::LayoutDirection textDirection();  // both languages are written left to right

  static const ToolkitTheme& lightTheme();
  static const ToolkitTheme& darkTheme();
  // The theme of the current mode: the light one until the first setThemeFromMode().
  static const ToolkitTheme& theme();
  static const ToolkitTheme& getThemeFromThemeMode(ThemeMode mode);
  static void setThemeFromMode(ThemeMode mode);
};
