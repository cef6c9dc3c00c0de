#pragma once
// One face found by the detector, in frame coordinates: x from 0 (left) to 1 (right), y from 0 (bottom) to 1 (top).
#include <array>

struct DetectedFace {
  std::array<float, 4> box{};        // x0, y0, x1, y1 with x0 < x1 and y0 < y1
  float score = 0.0f;                // detector confidence, 0 to 1
  std::array<float, 4> eyes{};       // eye1 x, y, eye2 x, y in the detector's order
  std::array<float, 4> noseMouth{};  // nose tip x, y, centre between the mouth corners x, y
};

static_assert(sizeof(DetectedFace) == 13 * sizeof(float), "DetectedFace is 13 packed floats");
