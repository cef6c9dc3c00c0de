#pragma once
// Comparing pictures in tests.
#include <cstdint>
#include <vector>

#include "Image.h"

namespace zoltest {

// Largest difference of any channel between two pictures of the same size (255 when sizes differ).
int MaxChannelDifference(const zolfx::Image& a, const zolfx::Image& b);
// Number of pixels in a rectangle whose channels differ by more than `tolerance`.
int CountChangedPixels(const zolfx::Image& a, const zolfx::Image& b, int x0, int y0, int x1, int y1, int tolerance);

// The host's read-back: premultiplied, bottom row first, so (x, y) are the shader's pixel indices.
struct HostPicture {
  std::vector<uint8_t> px;
  int width = 0;
  int Byte(int x, int y, int c) const { return px[(static_cast<size_t>(y) * width + x) * 4 + c]; }
  float At(int x, int y, int c) const { return Byte(x, y, c) / 255.0f; }
};

// A value in 0..1 as the 8-bit channel that stores it.
int ToByte(float v);

}  // namespace zoltest
