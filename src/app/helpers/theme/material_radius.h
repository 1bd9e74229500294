#pragma once

// One corner radius in logical pixels.
struct MaterialRadius {
  double radius = 4;
};
