/*
 * Compares pictures channel by channel and converts unit floats to bytes, for assertions on
 * rendered output.
 */
#include "Pixels.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zoltest {

int MaxChannelDifference(const zolfx::Image& a, const zolfx::Image& b) {
  if (a.width != b.width || a.height != b.height) return 255;
  int worst = 0;
  for (size_t i = 0; i < a.rgba.size(); ++i) worst = std::max(worst, std::abs(int(a.rgba[i]) - int(b.rgba[i])));
  return worst;
}

int CountChangedPixels(const zolfx::Image& a, const zolfx::Image& b, int x0, int y0, int x1, int y1, int tolerance) {
  int count = 0;
  // The rectangle is clipped to both pictures, so bounds outside them, or inverted bounds, count
  // nothing instead of reading outside the data.
  for (int y = std::max(0, y0); y < std::min({y1, a.height, b.height}); ++y)
    for (int x = std::max(0, x0); x < std::min({x1, a.width, b.width}); ++x) {
      const uint8_t* p = a.Pixel(x, y);
      const uint8_t* q = b.Pixel(x, y);
      for (int c = 0; c < 4; ++c)
        if (std::abs(int(p[c]) - int(q[c])) > tolerance) {
          ++count;
          break;
        }
    }
  return count;
}

int ToByte(float v) {
  // Example: 0.5 gives 127.5, which rounds away from zero to 128. Values outside 0..1 clamp to 0
  // or 255.
  return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f));
}

}  // namespace zoltest
