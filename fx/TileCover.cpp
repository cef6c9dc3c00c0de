/*
 * Keeps one bit mask per tile of a grid laid over a target. Reset sizes and empties the grid. Add
 * ORs a set into one tile and counts in coveredCount each tile that goes from empty to non-empty.
 */
#include "TileCover.h"

#include <algorithm>
#include <cmath>

namespace fx {

void TileCover::Reset(int w, int h, int side) {
  tile = std::max(side, 1);
  width = std::max(w, 1);
  height = std::max(h, 1);
  // Ceiling division: width 1000 with side 64 gives 16 columns.
  columns = (width + tile - 1) / tile;
  rows = (height + tile - 1) / tile;
  items.assign(static_cast<std::size_t>(columns) * rows, 0);
  coveredCount = 0;
  variantItems = 0;
}

void TileCover::Add(std::size_t tile, uint32_t set) {
  // A zero set or a repeat on a covered tile leaves the count unchanged.
  coveredCount += items[tile] == 0 && set != 0;
  items[tile] |= set;
}

void TileCover::CoverAll(uint32_t set) {
  for (std::size_t tile = 0; tile < items.size(); ++tile) Add(tile, set);
}

void TileCover::CoverFrameRect(double u0, double v0, double u1, double v1, uint32_t set) {
  if (!std::isfinite(u0) || !std::isfinite(v0) || !std::isfinite(u1) || !std::isfinite(v1)) {
    CoverAll(set);
    return;
  }
  const double x0 = std::min(u0, u1) * width, x1 = std::max(u0, u1) * width;
  const double y0 = std::min(v0, v1) * height, y1 = std::max(v0, v1) * height;
  // A rectangle touching an edge still counts, and parts past the edges are clamped to the outer
  // tiles. Example: u from 0.5 to 0.6 on width 1000 with side 64 covers columns 7 to 9.
  if (x1 < 0.0 || y1 < 0.0 || x0 > width || y0 > height) return;  // beside the target
  auto index = [&](double pixel, int last) {
    return static_cast<int>(std::clamp(std::floor(pixel / tile), 0.0, static_cast<double>(last)));
  };
  const int c0 = index(x0, columns - 1), c1 = index(x1, columns - 1);
  const int r0 = index(y0, rows - 1), r1 = index(y1, rows - 1);
  for (int r = r0; r <= r1; ++r)
    for (int c = c0; c <= c1; ++c) Add(static_cast<std::size_t>(r) * columns + c, set);
}

}  // namespace fx
