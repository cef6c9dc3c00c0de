#pragma once
// A view of an 8-bit picture in blue, green, red order, the top row first.
#include <cstddef>
#include <cstdint>

namespace zol {

struct BgrImage {
  const uint8_t* data = nullptr;
  int width = 0, height = 0;
  int step = 0;  // bytes from one row to the next

  const uint8_t* Row(int y) const { return data + static_cast<std::ptrdiff_t>(y) * step; }
};

}  // namespace zol
