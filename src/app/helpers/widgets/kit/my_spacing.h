#pragma once

#include <QMargins>

#include <optional>

class QSpacerItem;
class QWidget;

// Spacing helpers: fixed empty boxes and insets.
class MySpacing {
 public:
  // Empty boxes for layouts (owned by the layout they are added to).
  static QSpacerItem* width(int w);
  static QSpacerItem* height(int h);
  static QSpacerItem* empty();

  static QMargins x(int v) { return {v, 0, v, 0}; }
  static QMargins y(int v) { return {0, v, 0, v}; }
  static QMargins xy(int x, int y) { return {x, y, x, y}; }
  static QMargins all(int v) { return {v, v, v, v}; }
  static QMargins only(std::optional<int> left = {}, std::optional<int> top = {},
                       std::optional<int> right = {}, std::optional<int> bottom = {}) {
    return {left.value_or(0), top.value_or(0), right.value_or(0), bottom.value_or(0)};
  }
  // The top inset of the window's safe area: nothing covers a desktop window's content.
  static int safeAreaTop(const QWidget* widget);
};
