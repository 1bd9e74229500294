#pragma once

#include <QColor>

#include "helpers/theme/theme_mode.h"

// Colours of the layout parts and of the content area for the current theme mode. Screens and
// dialogs take their colours from AdminTheme::theme().contentTheme.

struct LeftBarTheme {
  QColor background;
  QColor onBackground;
  QColor labelColor;
  QColor activeItemColor;
  QColor activeItemBackground;
};

struct TopBarTheme {
  QColor background;
  QColor onBackground;
};

struct RightBarTheme {
  QColor background;
  QColor onBackground;
  QColor activeColor;
};

struct ContentTheme {
  QColor background;
  QColor onBackground;
  QColor primary;
  QColor onPrimary;
  QColor secondary;
  QColor success;
  QColor danger;
  QColor warning;
  QColor info;
  QColor cardBackground;
  QColor border;
  QColor title;
};

class AdminTheme {
 public:
  LeftBarTheme leftBarTheme;
  RightBarTheme rightBarTheme;
  TopBarTheme topBarTheme;
  ContentTheme contentTheme;

  // The palettes of the current mode; the light ones until the first setTheme().
  static const AdminTheme& theme();
  // Takes the palettes of the mode. Runs first on every theme change.
  static void setTheme(ThemeMode mode);

  static const AdminTheme& light();
  static const AdminTheme& dark();
};
