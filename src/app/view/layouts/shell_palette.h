#pragma once

#include <QColor>

// The colours of the shell's frames in the current theme mode.
struct ShellPalette {
  struct Bar {
    QColor background;
    QColor onBackground;
    QColor labelColor;
    QColor activeItemColor;
    QColor activeItemBackground;
  };
  Bar leftBar;
  Bar topBar;
  Bar rightBar;
  QColor contentBackground;
  QColor contentOnBackground;
  QColor cardBackground;
  QColor border;
  QColor primary;
  QColor onPrimary;
  bool dark = false;
};

const ShellPalette& shellPalette();

// "#rrggbb" or "rgba(r,g,b,a)" for style sheets.
QString cssColor(const QColor& color);
