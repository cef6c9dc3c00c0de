/*
 * Reproduces the capture's bilinear, clamp-to-edge rescale on the processor. Each output pixel
 * samples its centre in the source and blends the two nearest rows and columns.
 */
#include "CaptureScaling.h"

#include <algorithm>
#include <cmath>

namespace zol {
namespace {

// The source position sampled for output pixel i: its centre mapped into the source, clamped to
// the outermost texel centres as clamp-to-edge filtering does.
struct Tap {
  int a, b;
  float weight;
};

Tap TapFor(int i, int outSize, int size) {
  // Example: 1920 source columns into 640, i = 1: p = 1.5 × 3 - 0.5 = 4.0, so a = 4, b = 5, weight
  // 0.
  const float p = std::clamp((i + 0.5f) * size / outSize - 0.5f, 0.0f, float(size - 1));
  const int a = std::min(static_cast<int>(p), size - 1);
  return {a, std::min(a + 1, size - 1), p - a};
}

}  // namespace

void ScaleLikeCapture(const uint8_t* rgba, int width, int height, int outWidth, int outHeight,
                      std::vector<uint8_t>& bgr) {
  bgr.resize(size_t(outWidth) * outHeight * 3);
  // An empty source leaves bgr sized but unsampled.
  if (width <= 0 || height <= 0) return;
  std::vector<Tap> columns(outWidth);
  for (int x = 0; x < outWidth; ++x) columns[x] = TapFor(x, outWidth, width);
  uint8_t* out = bgr.data();
  for (int y = 0; y < outHeight; ++y) {
    const Tap row = TapFor(y, outHeight, height);
    const uint8_t* r0 = rgba + size_t(row.a) * width * 4;
    const uint8_t* r1 = rgba + size_t(row.b) * width * 4;
    for (int x = 0; x < outWidth; ++x, out += 3) {
      const Tap& c = columns[x];
      for (int k = 0; k < 3; ++k) {
        const float top = r0[c.a * 4 + k] + (r0[c.b * 4 + k] - r0[c.a * 4 + k]) * c.weight;
        const float bottom = r1[c.a * 4 + k] + (r1[c.b * 4 + k] - r1[c.a * 4 + k]) * c.weight;
        // k = 0 is red, stored last for blue-green-red order; the alpha byte is never read.
        out[2 - k] = static_cast<uint8_t>(std::lround(top + (bottom - top) * row.weight));
      }
    }
  }
}

}  // namespace zol
