#include "TilePlan.h"

#include <algorithm>
#include <cstdint>

namespace zol {
namespace {

// Tiles along one axis, evenly spread so that the first starts at 0 and the last ends at
// `length`, neighbours sharing at least `overlap` pixels.
struct Axis {
  int length, size, count;

  Axis(int length, int size, int overlap) : length(length), size(std::min(size, length)) {
    const int step = std::max(1, size - overlap);
    count = length <= size ? 1 : (length - overlap + step - 1) / step;
  }
  int Origin(int i) const { return count == 1 ? 0 : static_cast<int>(int64_t(length - size) * i / (count - 1)); }
};

}  // namespace

bool NeedsTiles(int width, int height, const TileSettings& settings) {
  return int64_t(width) * height > settings.maxUntiledPixels || std::max(width, height) > settings.maxUntiledSide;
}

void PlanTiles(int width, int height, const TileSettings& settings, std::vector<cv::Rect>& tiles) {
  tiles.clear();
  if (!NeedsTiles(width, height, settings)) return;
  const Axis across(width, settings.size, settings.overlap), down(height, settings.size, settings.overlap);
  for (int row = 0; row < down.count; ++row)
    for (int column = 0; column < across.count; ++column)
      tiles.emplace_back(across.Origin(column), down.Origin(row), across.size, down.size);
}

}  // namespace zol
