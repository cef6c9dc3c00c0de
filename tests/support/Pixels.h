#pragma once
// Comparing pictures in tests.
#include <cstdint>

#include "Image.h"

namespace zoltest {

// Largest difference of any channel between two pictures of the same size (255 when sizes differ).
int MaxChannelDifference(const zolfx::Image& a, const zolfx::Image& b);
// Number of pixels in a rectangle whose channels differ by more than `tolerance`.
int CountChangedPixels(const zolfx::Image& a, const zolfx::Image& b, int x0, int y0, int x1, int y1, int tolerance);

}  // namespace zoltest
