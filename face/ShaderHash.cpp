#include "ShaderHash.h"

#include <cmath>

namespace {

float Fract(float v) {
  return v - std::floor(v);
}

// Far above what the shader's rounding can move a value before its last fract: its terms reach a
// few hundred, where one float step is 3e-5, and an error of the sum is multiplied by about 300.
constexpr double kSlack = 0.02;

void Widen(double v, double& lo, double& hi) {
  if (!std::isfinite(v) || std::floor(v - kSlack) != std::floor(v + kSlack)) {
    lo = 0.0;
    hi = 1.0;
    return;
  }
  const double f = v - std::floor(v);
  lo = f - kSlack < 0.0 ? 0.0 : f - kSlack;
  hi = f + kSlack > 1.0 ? 1.0 : f + kSlack;
}

}  // namespace

HashRange ShaderHash32(float x, float y) {
  float qx = Fract(x * 0.1031f), qy = Fract(y * 0.1030f), qz = Fract(x * 0.0973f);
  const float d = qx * (qy + 33.33f) + qy * (qx + 33.33f) + qz * (qz + 33.33f);
  qx += d;
  qy += d;
  qz += d;
  HashRange h;
  Widen(static_cast<double>((qx + qy) * qz), h.lo[0], h.hi[0]);
  Widen(static_cast<double>((qx + qz) * qy), h.lo[1], h.hi[1]);
  Widen(static_cast<double>((qy + qz) * qx), h.lo[2], h.hi[2]);
  return h;
}
