// The detector's pieces: the plan of scaled copies, weighted merging, and the mapping of records
// to frame coordinates.
#include <gtest/gtest.h>

#include <cstring>
#include <limits>
#include <utility>
#include <vector>

#include "BlazeWeights.h"
#include "DetectionMapping.h"
#include "Embedded.h"
#include "FaceCandidate.h"
#include "PassPlan.h"
#include "WeightedNms.h"

ZOL_EMBEDDED(blazeface_weights);

namespace zol {
namespace {

struct PlanCase {
  int width, height;
  std::vector<float> scales;
};

class Planning : public ::testing::TestWithParam<PlanCase> {};

// Captures are searched at their own resolution (never enlarged), Full HD and beyond scaled down; frames more than
// twice the trained side end with the copy whose longer side is the trained side. Bands of face sizes follow each other
// without a gap, each overlapping the next, from 0 to unbounded.
TEST_P(Planning, CopiesAndBandsCoverEveryFaceSize) {
  const PlanCase& c = GetParam();
  std::vector<DetectionPass> passes;
  PlanPasses(c.width, c.height, PassSettings{}, passes);
  ASSERT_EQ(passes.size(), c.scales.size());
  for (size_t i = 0; i < passes.size(); ++i) EXPECT_NEAR(passes[i].scale, c.scales[i], 1e-4) << i;
  EXPECT_EQ(passes.front().minFace, 0.0f);
  EXPECT_EQ(passes.back().maxFace, std::numeric_limits<float>::max());
  for (size_t i = 0; i + 1 < passes.size(); ++i) {
    EXPECT_GT(passes[i].maxFace, passes[i + 1].minFace) << "gap after pass " << i;
    EXPECT_LT(passes[i].minFace, passes[i + 1].minFace);
    // A face at the border between two bands is at least 32 pixels wide in the coarser copy.
    EXPECT_GE(passes[i + 1].minFace * passes[i + 1].scale, 31.9f);
  }
}

INSTANTIATE_TEST_SUITE_P(Sizes, Planning,
                         ::testing::Values(PlanCase{320, 240, {1}}, PlanCase{368, 207, {1}}, PlanCase{512, 288, {1}},
                                           PlanCase{640, 360, {1, 0.4f}}, PlanCase{960, 540, {1, 0.4f, 256 / 960.0f}},
                                           PlanCase{1280, 720, {1, 0.4f, 0.2f}},
                                           PlanCase{1920, 1080, {1, 0.4f, 0.2f, 256 / 1920.0f}},
                                           PlanCase{300, 1000, {1, 0.4f, 0.256f}}, PlanCase{420, 300, {1}},
                                           PlanCase{4000, 3000, {0.41723f, 0.2f, 0.1f, 0.064f}}));

// Weights that are cut short, padded or of another format are refused, never read past their end.
TEST(WeightsFile, RefusesDamagedFiles) {
  const std::vector<unsigned char> good(blazeface_weights, blazeface_weights + blazeface_weights_size);
  std::vector<float> aligned(good.size() / 4 + 2);
  auto parse = [&](const std::vector<unsigned char>& bytes) {
    std::memcpy(aligned.data(), bytes.data(), bytes.size());
    BlazeWeights w;
    return w.Parse(reinterpret_cast<const unsigned char*>(aligned.data()), bytes.size());
  };
  ASSERT_TRUE(parse(good));
  for (size_t cut : {size_t(0), size_t(7), size_t(40), good.size() / 2, good.size() - 4})
    EXPECT_FALSE(parse(std::vector<unsigned char>(good.begin(), good.begin() + cut))) << cut;
  std::vector<unsigned char> longer = good;
  longer.resize(good.size() + 4);
  EXPECT_FALSE(parse(longer));
  std::vector<unsigned char> magic = good;
  magic[0] = 'X';
  EXPECT_FALSE(parse(magic));
  std::vector<unsigned char> channels = good;
  channels[20] = 7;  // the first block's input channels: not a multiple of 8
  EXPECT_FALSE(parse(channels));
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
