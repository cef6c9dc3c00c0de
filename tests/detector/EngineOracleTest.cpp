// Our BlazeFace engine against OpenCV DNN running the original ONNX model: the raw scores and
// regressors of every anchor agree on a table of inputs, with every kernel set the processor runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>

#include "BlazeNetwork.h"
#include "DetectorPictures.h"
#include "FaceDetector.h"
#include "GLTest.h"
#include "NetworkInput.h"
#include "OpenCvBlazeFace.h"

namespace zoltest {
namespace {

using zol::BlazeNetwork;
constexpr int kSide = OpenCvBlazeFace::kSide;

struct OracleInput {
  std::string name;
  std::vector<float> (*make)();
};

std::vector<float> Noise() {
  std::mt19937 rng(7);
  std::uniform_real_distribution<float> u(-1, 1);
  std::vector<float> v(kSide * kSide * 3);
  for (float& x : v) x = u(rng);
  return v;
}

std::vector<float> Flat() {
  return std::vector<float>(kSide * kSide * 3, 0.3f);
}

// A picture scaled into the input as the detector fills it (black beyond its content).
std::vector<float> Picture(const zolfx::Image& image) {
  zol::BlazeNetwork net(zol::EmbeddedBlazeFace());
  net.Prepare(kSide, kSide);
  const std::vector<uint8_t> bgr = ToBgr(image);
  zol::NetworkInput input;
  input.Fill({bgr.data(), image.width, image.height, image.width * 3},
             float(kSide) / std::max(image.width, image.height), net);
  std::vector<float> v(kSide * kSide * 3);
  for (int y = 0; y < kSide; ++y) std::copy_n(net.InputRow(y), kSide * 3, v.begin() + y * kSide * 3);
  return v;
}

std::vector<float> Grace() {
  return Picture(LoadSample("grace_hopper.jpg"));
}
std::vector<float> Pair() {
  return Picture(SideBySide(LoadSample("astronaut.jpg"), LoadSample("grace_hopper.jpg")));
}
std::vector<float> Cat() {
  return Picture(LoadSample("chelsea.jpg"));
}

class EngineOracle : public ::testing::TestWithParam<OracleInput> {};

TEST_P(EngineOracle, RawOutputsMatchOpenCv) {
  const std::vector<float> rgb = GetParam().make();
  static OpenCvBlazeFace oracle;
  oracle.Run(rgb);
  std::vector<const zol::NetworkKernels*> kernels{&zol::PortableKernels()};
  if (zol::Avx2Kernels()) kernels.push_back(zol::Avx2Kernels());
  if (zol::Avx512Kernels()) kernels.push_back(zol::Avx512Kernels());
  for (const zol::NetworkKernels* k : kernels) {
    BlazeNetwork net(zol::EmbeddedBlazeFace(), *k);
    net.Prepare(kSide, kSide);
    for (int y = 0; y < kSide; ++y) std::copy_n(rgb.begin() + y * kSide * 3, kSide * 3, net.InputRow(y));
    ASSERT_TRUE(net.Run());
    ASSERT_EQ(net.HeadCount(), 2);
    for (int grid = 0; grid < 2; ++grid) {
      const BlazeNetwork::Head head = net.HeadOutput(grid);
      ASSERT_EQ(head.columns, grid == 0 ? 16 : 8);
      ASSERT_EQ(head.anchors, grid == 0 ? 2 : 6);
      const float* scores = oracle.Scores(grid);
      const float* regressors = oracle.Regressors(grid);
      // Raw values reach about 100 (regressors in pixels); the float summation order differs.
      float worst = 0;
      auto compare = [&worst](float ours, float theirs) {
        worst = std::max(worst, std::abs(ours - theirs) / (1.0f + std::abs(theirs)));
      };
      for (int cell = 0; cell < head.columns * head.rows; ++cell)
        for (int a = 0; a < head.anchors; ++a) {
          const float* ours = head.data + cell * head.channels;
          const int anchor = cell * head.anchors + a;
          compare(ours[a], scores[anchor]);
          for (int r = 0; r < BlazeNetwork::kRegressors; ++r)
            compare(ours[head.anchors + a * 16 + r], regressors[anchor * 16 + r]);
        }
      EXPECT_LT(worst, 1e-3f) << k->name << " grid " << grid;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Inputs, EngineOracle,
                         ::testing::Values(OracleInput{"Noise", Noise}, OracleInput{"Flat", Flat},
                                           OracleInput{"Grace", Grace}, OracleInput{"Pair", Pair},
                                           OracleInput{"Cat", Cat}),
                         [](const auto& info) { return info.param.name; });

// A face gives a strong raw score somewhere, so the comparison above is not between two empty maps.
TEST(EngineOracle, FaceScoresHigh) {
  OpenCvBlazeFace oracle;
  oracle.Run(Grace());
  const float* scores = oracle.Scores(0);
  EXPECT_GT(*std::max_element(scores, scores + 512), 2.0f);
}

}  // namespace
}  // namespace zoltest
