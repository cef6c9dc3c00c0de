// Synchronous detection end to end: the real detector on sample photos, through zolfx render
// --tracks and through an instance whose picture changes.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

#include "Face.h"
#include "GLTest.h"

namespace {

// One face as a line of the track log records it, with only the fields the tests check.
struct LoggedFace {
  int id;
  float alpha, x0, y0, x1, y1, eye1x, eye1y, mouthy;
};

// Each line of the log becomes one frame, and each match of the pattern on it one LoggedFace, in
// order. A line without a match gives an empty frame, and a file that can't be opened gives no
// frames, so the size checks fail rather than index out of range. The keys must come in exactly
// this order; score, eye2 and nose are matched but dropped, and only the mouth's y is kept.
std::vector<std::vector<LoggedFace>> ReadTracks(const std::string& path) {
  std::vector<std::vector<LoggedFace>> frames;
  std::ifstream in(path);
  const std::regex face(
      R"(\{"id":(\d+),"alpha":([-0-9.e]+),"score":[-0-9.e]+,"box":\[([-0-9.e]+),([-0-9.e]+),([-0-9.e]+),([-0-9.e]+)\],"eye1":\[([-0-9.e]+),([-0-9.e]+)\],"eye2":\[[^\]]*\],"nose":\[[^\]]*\],"mouth":\[[-0-9.e]+,([-0-9.e]+)\])");
  for (std::string line; std::getline(in, line);) {
    std::vector<LoggedFace> faces;
    for (std::sregex_iterator it(line.begin(), line.end(), face), end; it != end; ++it) {
      const auto& m = *it;
      faces.push_back({std::stoi(m[1]), std::stof(m[2]), std::stof(m[3]), std::stof(m[4]), std::stof(m[5]),
                       std::stof(m[6]), std::stof(m[7]), std::stof(m[8]), std::stof(m[9])});
    }
    frames.push_back(faces);
  }
  return frames;
}

std::vector<std::vector<LoggedFace>> RenderTracks(const std::string& input, int frames,
                                                  const std::string& options = "") {
  // CTest runs the tests of this file as separate processes at the same time: one file set each.
  const std::string name = testing::UnitTest::GetInstance()->current_test_info()->name();
  const std::string tracks = testing::TempDir() + "zol_tracks_" + name + ".jsonl";
  const std::string out = testing::TempDir() + "zol_tracks_" + name + ".png";
  // FX_FACE_SYNC=1 reaches only the child's environment. Its stderr is discarded, and the exit
  // code is only EXPECTed, so the log is still read after a failed render.
  const std::string command = std::string("FX_FACE_SYNC=1 ") + ZOL_ZOLFX_PATH + " render --in " + input + " --out " +
                              out + " --frames " + std::to_string(frames) + " --tracks " + tracks +
                              " --set Style=Surveillance " + options + " 2>/dev/null";
  EXPECT_EQ(std::system(command.c_str()), 0) << command;
  return ReadTracks(tracks);
}

TEST(SyncPipelineTest, OneFaceKeepsItsIdAndFadesIn) {
  const auto frames = RenderTracks(zoltest::SourcePath("samples/astronaut.jpg"), 30);
  ASSERT_EQ(frames.size(), 30u);
  for (size_t f = 0; f < frames.size(); ++f) {
    ASSERT_EQ(frames[f].size(), 1u) << "frame " << f;
    EXPECT_EQ(frames[f][0].id, 1);
  }
  // The first frame gives 0.18, and each frame closes 0.18 of the remaining gap, so after n frames
  // alpha is 1 - 0.82^n. Frame 9 is the tenth: 1 - 0.82^10 ≈ 0.863.
  EXPECT_NEAR(frames[0][0].alpha, 0.18f, 0.001);
  EXPECT_NEAR(frames[9][0].alpha, 1.0f - std::pow(0.82f, 10.0f), 0.002);
  for (size_t f = 1; f < frames.size(); ++f) EXPECT_GT(frames[f][0].alpha, frames[f - 1][0].alpha);
  // The astronaut's face is in the upper middle of the picture; her eyes and mouth inside the box.
  const LoggedFace& last = frames.back()[0];
  EXPECT_GT(last.x0, 0.2f);
  EXPECT_LT(last.x1, 0.7f);
  EXPECT_GT(last.y0, 0.45f);
  EXPECT_GT(last.eye1x, last.x0);
  EXPECT_LT(last.eye1x, last.x1);
  // The eye's y is above the mouth's, so y grows upward in the logged coordinates.
  EXPECT_GT(last.eye1y, last.mouthy);
  EXPECT_LT(last.eye1y, last.y1);
  EXPECT_GT(last.mouthy, last.y0);
}

// An explicit --async wins over an inherited FX_FACE_SYNC: results arrive frames later, as live.
TEST(SyncPipelineTest, AsyncOverridesTheEnvironment) {
  const auto frames = RenderTracks(zoltest::SourcePath("samples/astronaut.jpg"), 2, "--async");
  ASSERT_EQ(frames.size(), 2u);
  // With --async, the first frame's detection has not come back yet, so the log's first line holds
  // no face.
  EXPECT_TRUE(frames[0].empty());
}

TEST(SyncPipelineTest, TwoPhotosSideBySideGiveTwoStableTracks) {
  const zolfx::Image a = zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), 320, 320);
  const zolfx::Image b = zolfx::Resize(zoltest::LoadSample("grace_hopper.jpg"), 320, 375);
  zolfx::Image both = zoltest::SolidImage(640, 375, 0, 0, 0);
  // The 320-row astronaut is centred in the 375-row canvas: (375 - 320) / 2 = 27 rows above it.
  // The second photo fills the right half top to bottom.
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 320; ++x) std::copy_n(a.Pixel(x, y), 4, both.Pixel(x, y + 27));
  for (int y = 0; y < 375; ++y)
    for (int x = 0; x < 320; ++x) std::copy_n(b.Pixel(x, y), 4, both.Pixel(x + 320, y));
  const std::string path = testing::TempDir() + "zol_side_by_side.png";
  std::string error;
  ASSERT_TRUE(zolfx::SavePng(path, both, error)) << error;
  const auto frames = RenderTracks(path, 30);
  ASSERT_EQ(frames.size(), 30u);
  for (const auto& faces : frames) {
    ASSERT_EQ(faces.size(), 2u);
    // Tracks may be logged in either order; whichever comes first decides which half the other
    // must lie in.
    const bool firstLeft = faces[0].x1 < 0.5f;
    EXPECT_TRUE(firstLeft ? faces[1].x0 > 0.5f : faces[1].x1 < 0.5f);
    EXPECT_EQ(faces[0].id + faces[1].id, 3);  // ids 1 and 2 throughout
  }
}

class FadeOutTest : public zoltest::GLTest {};

TEST_F(FadeOutTest, FacesFadeAndAreRemovedWhenThePictureLosesThem) {
  // Set in this process before the session starts, so the in-process instance detects
  // synchronously.
  setenv("FX_FACE_SYNC", "1", 1);
  auto s = StartSession(320, 320);
  s->SetInput(zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), 320, 320));
  double t = 0;
  for (int i = 0; i < 30; ++i) ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
  // The instance is reached as a CFFGLPlugin first and then down to Face, to read its tracks
  // directly.
  auto& face = *static_cast<Face*>(static_cast<CFFGLPlugin*>(s->Instance()));
  ASSERT_EQ(face.Tracks().size(), 1u);
  s->SetInput(zolfx::Resize(zoltest::LoadSample("coffee.jpg"), 320, 320));
  float previous = face.Tracks()[0].alpha;
  int removedAt = -1;
  // i counts frames since the picture changed, and the loop stops at the first frame with no track
  // left.
  for (int i = 1; i <= 40 && removedAt < 0; ++i) {
    ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
    if (face.Tracks().empty()) {
      removedAt = i;
    } else if (i > 5) {
      EXPECT_LT(face.Tracks()[0].alpha, previous) << "frame " << i;
      previous = face.Tracks()[0].alpha;
    } else {
      previous = face.Tracks()[0].alpha;
    }
  }
  // Faded out from full visibility in the 20th frame after the fifth missed result.
  EXPECT_GE(removedAt, 20);
  EXPECT_LE(removedAt, 26);
}

}  // namespace
