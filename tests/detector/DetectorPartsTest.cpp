// The detector's pieces: tiling of a pyramid level, weighted merging, and the mapping of records
// to frame coordinates.
#include <gtest/gtest.h>

#include <utility>

#include "DetectionMapping.h"
#include "FaceCandidate.h"
#include "TilePlan.h"
#include "WeightedNms.h"

namespace zol {
namespace {

struct TileCase {
  int width, height;
};

class Tiling : public ::testing::TestWithParam<TileCase> {};

// Every pixel of the level lies in a tile, tiles stay inside the level and neighbours share at
// least the overlap, so any face up to that size lies whole in one tile.
TEST_P(Tiling, CoversTheLevelWithOverlap) {
  const auto [width, height] = GetParam();
  const TileSettings settings;
  std::vector<cv::Rect> tiles;
  PlanTiles(width, height, settings, tiles);
  ASSERT_FALSE(tiles.empty());
  for (const cv::Rect& t : tiles) {
    EXPECT_TRUE(t.x >= 0 && t.y >= 0 && t.x + t.width <= width && t.y + t.height <= height);
    EXPECT_LE(t.width, settings.size);
    EXPECT_LE(t.height, settings.size);
  }
  const int face = settings.overlap;
  for (int y = 0; y + face <= height; y += 7)
    for (int x = 0; x + face <= width; x += 7) {
      const cv::Rect square(x, y, face, face);
      bool whole = false;
      for (const cv::Rect& t : tiles) whole = whole || (t & square) == square;
      ASSERT_TRUE(whole) << "a " << face << " px face at " << x << "," << y << " is in no tile whole";
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Tiling,
                         ::testing::Values(TileCase{330, 250}, TileCase{400, 266}, TileCase{640, 360},
                                           TileCase{1280, 720}, TileCase{1000, 300}, TileCase{300, 1000}));

// The smallest capture sizes (76800 pixels in 4:3 or 16:9) cost one whole-frame pass; larger
// levels and long strips are tiled.
TEST(Tiling, SmallLevelsAreLeftToTheWholeFramePass) {
  const TileSettings settings;
  std::vector<cv::Rect> tiles{{0, 0, 1, 1}};
  for (auto [w, h] : {std::pair{320, 240}, {368, 207}, {256, 256}, {160, 187}}) {
    PlanTiles(w, h, settings, tiles);
    EXPECT_TRUE(tiles.empty()) << w << "x" << h;
  }
  for (auto [w, h] : {std::pair{384, 384}, {400, 266}, {520, 100}, {100, 520}}) {
    PlanTiles(w, h, settings, tiles);
    EXPECT_FALSE(tiles.empty()) << w << "x" << h;
  }
}

FaceCandidate Box(float score, float x0, float y0, float x1, float y1) {
  FaceCandidate c;
  c.score = score;
  c.x0 = x0, c.y0 = y0, c.x1 = x1, c.y1 = y1;
  for (auto& p : c.keypoints) p = {(x0 + x1) / 2, (y0 + y1) / 2};
  return c;
}

TEST(WeightedMerge, BlendsOverlappingFacesByScoreAndKeepsSeparateOnes) {
  std::vector<FaceCandidate> in = {Box(0.6f, 100, 100, 140, 140), Box(0.9f, 0, 0, 20, 20),
                                   Box(0.8f, 104, 100, 144, 140)};
  std::vector<FaceCandidate> out;
  WeightedNms(0.3f).Merge(in, out);
  ASSERT_EQ(out.size(), 2u);
  EXPECT_FLOAT_EQ(out[0].score, 0.9f);
  EXPECT_FLOAT_EQ(out[0].x0, 0);
  EXPECT_FLOAT_EQ(out[1].score, 0.8f);  // the group keeps its best score
  const float x0 = (0.8f * 104 + 0.6f * 100) / 1.4f;
  EXPECT_NEAR(out[1].x0, x0, 1e-4);
  EXPECT_NEAR(out[1].x1, x0 + 40, 1e-4);
  EXPECT_NEAR(out[1].keypoints[FaceCandidate::kNose].x, x0 + 20, 1e-4);
}

TEST(WeightedMerge, OverlapBelowThresholdStaysApart) {
  // Intersection 10x40 over union 70x40: IoU 1/7.
  std::vector<FaceCandidate> in = {Box(0.9f, 0, 0, 40, 40), Box(0.8f, 30, 0, 70, 40)};
  std::vector<FaceCandidate> out;
  WeightedNms(0.3f).Merge(in, out);
  EXPECT_EQ(out.size(), 2u);
  EXPECT_NEAR(IntersectionOverUnion(in[0], in[1]), 1.0f / 7, 1e-5);
}

TEST(FrameMapping, FlipsYAndScalesToTheFrame) {
  // 200x100 picture: box at (20, 10) 40x30; eyes (30, 20) and (50, 22); nose (40, 28);
  // mouth corners (32, 34) and (48, 36).
  const int16_t record[16] = {87, 20, 10, 40, 30, 30, 20, 50, 22, 40, 28, 32, 34, 48, 36, 0};
  const FrameFace f = ToFrameCoordinates(record, 200, 100);
  EXPECT_FLOAT_EQ(f.score, 0.87f);
  EXPECT_FLOAT_EQ(f.x0, 0.1f);
  EXPECT_FLOAT_EQ(f.x1, 0.3f);
  EXPECT_FLOAT_EQ(f.y0, 1 - 0.4f);
  EXPECT_FLOAT_EQ(f.y1, 1 - 0.1f);
  EXPECT_FLOAT_EQ(f.eye1X, 0.15f);
  EXPECT_FLOAT_EQ(f.eye1Y, 0.8f);
  EXPECT_FLOAT_EQ(f.eye2X, 0.25f);
  EXPECT_FLOAT_EQ(f.eye2Y, 0.78f);
  EXPECT_FLOAT_EQ(f.noseY, 0.72f);
  EXPECT_FLOAT_EQ(f.mouthX, 0.2f);
  EXPECT_FLOAT_EQ(f.mouthY, 0.65f);
}

TEST(FrameMapping, FaceAtTheTopHasYNearOne) {
  const int16_t record[16] = {90, 10, 0, 20, 20, 14, 6, 26, 6, 20, 10, 15, 15, 25, 15, 0};
  const FrameFace f = ToFrameCoordinates(record, 100, 100);
  EXPECT_FLOAT_EQ(f.y1, 1.0f);
  EXPECT_LT(f.y0, f.y1);
  EXPECT_GT(f.eye1Y, f.noseY);
  EXPECT_GT(f.noseY, f.mouthY);
}

}  // namespace
}  // namespace zol
