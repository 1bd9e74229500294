#pragma once

#include <QColor>

// One border line: its colour and width in logical pixels.
struct MyBorderSide {
  QColor color;
  double width = 1;
};
