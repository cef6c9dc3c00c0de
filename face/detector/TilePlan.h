#pragma once
// Overlapping square tiles over one level of the detector's image pyramid.
#include <opencv2/core.hpp>
#include <vector>

namespace zol {

struct TileSettings {
  int size = 256;    // the network's input side: a tile runs at its own resolution
  int overlap = 48;  // shared strip between neighbours; faces up to this size fit one tile whole
  // Levels within the smallest capture budget (76800 pixels, with some slack) are left to the
  // whole-frame pass, so the cheapest detection size costs one pass whatever the aspect ratio;
  // long strips are tiled all the same.
  int maxUntiledPixels = 320 * 256;
  int maxUntiledSide = 512;
};

bool NeedsTiles(int width, int height, const TileSettings& settings);

// Fills `tiles` with square tiles (clipped to the level) that cover a width x height level,
// spread evenly so that the first starts at 0, the last ends at the far edge and neighbours share
// at least `overlap` pixels. Empty when the level needs no tiling.
void PlanTiles(int width, int height, const TileSettings& settings, std::vector<cv::Rect>& tiles);

}  // namespace zol
