#pragma once
// The picture the plug-in's worker hands the detector, made on the processor from an RGBA picture:
// the capture shader takes one bilinear sample of the input texture (linear filtering, clamped to
// its edges) at the centre of every capture pixel, and the worker reorders it to blue, green, red,
// the top row first. `zolfx detect` uses this to see what the plug-in sees.
#include <cstdint>
#include <vector>

namespace zol {

// `rgba` is width x height pixels, the top row first, rows packed; `bgr` receives outWidth x
// outHeight pixels, rows packed.
void ScaleLikeCapture(const uint8_t* rgba, int width, int height, int outWidth, int outHeight,
                      std::vector<uint8_t>& bgr);

}  // namespace zol
