// The tile cover of the main pass and the rectangles it is drawn in.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "TileCover.h"
#include "TileRects.h"

namespace {

struct CoverCase {
  const char* name;
  int width, height, tile;
  double u0, v0, u1, v1;
  int covered;
};

TEST(TileCoverTest, RectanglesCoverTheTilesTheyTouch) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const CoverCase cases[] = {
      {"inside one tile", 128, 64, 32, 0.30, 0.60, 0.45, 0.90, 1},    // x 38..58, y 38..58
      {"across tile edges", 128, 64, 32, 0.20, 0.20, 0.30, 0.60, 4},  // x 25.6..38.4, y 12.8..38.4
      {"corners given the other way", 128, 64, 32, 0.30, 0.60, 0.20, 0.20, 4},
      {"half off the frame", 128, 64, 32, -0.5, -0.5, 0.1, 0.1, 1},
      {"beside the frame", 128, 64, 32, 1.01, 0.2, 1.5, 0.8, 0},
      {"below the frame", 128, 64, 32, 0.2, -0.8, 0.8, -0.01, 0},
      {"last partial tile", 100, 70, 32, 0.99, 0.99, 1.0, 1.0, 1},  // a 4 x 3 grid
      {"the whole frame and more", 100, 70, 32, -1.0, -1.0, 2.0, 2.0, 12},
      {"not a number", 100, 70, 32, nan, 0.2, 0.3, 0.4, 12},
      {"infinite", 100, 70, 32, 0.1, 0.2, std::numeric_limits<double>::infinity(), 0.4, 12},
      {"fine tiles", 64, 64, 4, 0.25, 0.25, 0.49, 0.49, 16},  // x 16..31.4 -> 4 x 4
  };
  for (const CoverCase& c : cases) {
    SCOPED_TRACE(c.name);
    fx::TileCover cover;
    cover.Reset(c.width, c.height, c.tile);
    cover.CoverFrameRect(c.u0, c.v0, c.u1, c.v1);
    EXPECT_EQ(cover.CoveredCount(), c.covered);
  }
}

// Every pixel lies in exactly one rectangle, among the covered ones exactly when its tile is, and
// the rectangle carries its tile's items.
TEST(TileCoverTest, RectanglesSplitTheTargetExactlyOnce) {
  struct Pattern {
    int width, height;
    std::vector<std::vector<double>> rects;
  };
  const Pattern patterns[] = {
      {100, 70, {}},
      {100, 70, {{-1, -1, 2, 2}}},
      {256, 160, {{0.1, 0.1, 0.3, 0.5}, {0.25, 0.4, 0.6, 0.7}, {0.8, 0.0, 1.0, 0.1}, {0.5, 0.9, 0.55, 0.95}}},
      {200, 200, {{0.0, 0.0, 0.2, 1.0}, {0.0, 0.0, 1.0, 0.2}, {0.6, 0.6, 0.7, 0.7}}},
  };
  for (const Pattern& p : patterns) {
    fx::TileCover cover;
    cover.Reset(p.width, p.height);
    for (size_t i = 0; i < p.rects.size(); ++i) {
      const auto& r = p.rects[i];
      cover.CoverFrameRect(r[0], r[1], r[2], r[3], 1u << i);
    }
    fx::TileRects rects;
    rects.Make(cover);
    std::vector<int> hits(static_cast<size_t>(p.width) * p.height, 0), coveredHits(hits.size(), 0);
    std::vector<uint32_t> items(hits.size(), 0);
    for (bool covered : {true, false})
      for (const auto& r : covered ? rects.Covered() : rects.Uncovered())
        for (int y = r.y; y < r.y + r.height; ++y)
          for (int x = r.x; x < r.x + r.width; ++x) {
            ASSERT_TRUE(x >= 0 && y >= 0 && x < p.width && y < p.height);
            ++hits[static_cast<size_t>(y) * p.width + x];
            coveredHits[static_cast<size_t>(y) * p.width + x] += covered;
            items[static_cast<size_t>(y) * p.width + x] = r.items;
          }
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) {
        ASSERT_EQ(hits[static_cast<size_t>(y) * p.width + x], 1) << x << ", " << y;
        const uint32_t tile = cover.Items(x / fx::TileCover::kDefaultTile, y / fx::TileCover::kDefaultTile);
        ASSERT_EQ(coveredHits[static_cast<size_t>(y) * p.width + x], tile != 0 ? 1 : 0) << x << ", " << y;
        ASSERT_EQ(items[static_cast<size_t>(y) * p.width + x], tile) << x << ", " << y;
      }
    // Rows of tiles with the same runs and items become one rectangle: the L-shaped cover takes
    // four (column, row, their corner, the square).
    if (p.width == 200) {
      EXPECT_EQ(rects.Covered().size(), 4u);
    }
  }
}

}  // namespace
