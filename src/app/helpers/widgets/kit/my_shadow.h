#pragma once

#include <QColor>
#include <QPointF>
#include <QString>

#include <optional>

// Positions on a 3 by 3 grid from which a shadow falls.
enum class MyShadowPosition {
  topLeft,
  top,
  topRight,
  centerLeft,
  center,
  centerRight,
  bottomLeft,
  bottom,
  bottomRight,
};

// A box shadow made from a position and an elevation e: spread e/8, blur 2e, and an offset of about
// e toward the position.
struct MyShadow {
  int alpha = 25;
  double elevation = 0;
  double spreadRadius = 0;
  double blurRadius = 0;
  QPointF offset;
  MyShadowPosition position = MyShadowPosition::bottom;
  std::optional<QColor> color;
  bool darkShadow = false;

  MyShadow() = default;
  MyShadow(MyShadowPosition position, double elevation);

  // How far the shadow reaches past each side of its box (left, top, right, bottom).
  double extentLeft() const;
  double extentTop() const;
  double extentRight() const;
  double extentBottom() const;

  // "MyShadow{alpha: 25, elevation: 0.5, …}"
  QString toString() const;
};
