#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

namespace text {

// One rendered line of text: coverage bytes (0 empty, 255 covered), row-major, top row first.
struct TextBitmap {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint8_t> pixels;

  void Reset(int32_t w, int32_t h) {
    width = w;
    height = h;
    pixels.assign(static_cast<size_t>(w) * h, 0);
  }
  uint8_t& At(int32_t x, int32_t y) { return pixels[static_cast<size_t>(y) * width + x]; }
  uint8_t At(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

// Scales a line wider than targetWidth down uniformly to exactly targetWidth by box averaging; the
// shrunken line keeps the old height and sits vertically centred in it.
void fitRowBitmap(TextBitmap& bitmap, int32_t targetWidth);

}  // namespace text
