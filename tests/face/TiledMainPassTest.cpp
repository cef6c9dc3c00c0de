// The main pass drawn in tiles: where no face can reach, the face effect draws with its program
// for a frame without faces. Two instances run in lockstep on the same input and scripted faces,
// one made with FX_NO_TILES set, and their pictures are compared on frames the other drew tiled.
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "DetectionCapture.h"
#include "ExtremeSettings.h"
#include "Face.h"
#include "LockstepTest.h"
#include "Pixels.h"
#include "Probe.h"
#include "ScriptedDetector.h"

namespace {

using facetest::Settings;
using facetest::SquareFace;

constexpr int kSize = 192;

const Face& FaceOf(const zolfx::RenderSession& s) {
  return *static_cast<Face*>(static_cast<CFFGLPlugin*>(s.Instance()));
}

class TiledMainPassTest : public facetest::LockstepTest {
 protected:
  void SetUp() override {
    LockstepTest::SetUp();
    DetectionCapture::CaptureSize(kSize, kSize, 0, captureWidth, captureHeight);
  }

  std::unique_ptr<zolfx::RenderSession> Make(bool noTiles, const char* tileSize) {
    if (noTiles) setenv("FX_NO_TILES", "1", 1);
    if (tileSize) setenv("FX_TILE_SIZE", tileSize, 1);
    auto s = std::make_unique<zolfx::RenderSession>(zoltest::InProcessPlugin(), kSize, kSize);
    std::string error;
    EXPECT_TRUE(s->Start(error)) << error;
    unsetenv("FX_NO_TILES");
    unsetenv("FX_TILE_SIZE");
    s->SetInput(zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), kSize, kSize));
    return s;
  }

  void StartPair(const char* tileSize = nullptr) {
    whole = Make(true, nullptr);
    tiled = Make(false, tileSize);
    SetBoth({{"Detection", 0.0f}, {"Strict_Faces", 0.0f}, {"Smooth", 0.0f}, {"Render_Scale", 1.0f}});
  }

  // Renders until both draw with their specialised program and one of them in tiles, with its
  // quiet program where no face reaches.
  bool RenderUntilTiled() {
    for (int i = 0; i < 300; ++i) {
      RenderBoth();
      if (FaceOf(*tiled).DrewQuiet() && FaceOf(*tiled).DrewSpecialised() && FaceOf(*whole).DrewSpecialised())
        return true;
    }
    return false;
  }

  void Track(const std::vector<facetest::DetectorRecord>& faces, int frames) {
    facetest::ScriptedDetector::Instance().SetRecords(faces);
    for (int i = 0; i < frames; ++i) RenderBoth();
  }

  int captureWidth = 0, captureHeight = 0;
  std::unique_ptr<zolfx::RenderSession>& whole = first;  // drawn over the whole target
  std::unique_ptr<zolfx::RenderSession>& tiled = second;
};

// Every style, with a face half off the frame, a small one, a large one and one that fades out,
// at both ends of the parameter ranges with labels on (digit and font labels), at 75 % render
// scale and with debris: the tiled picture equals the whole-target one. Tiles of 4 pixels follow
// each face's reach closely, so a reach drawn too small shows.
TEST_F(TiledMainPassTest, EveryStyleDrawsTheSamePictureInTiles) {
  StartPair("4");
  const int w = captureWidth, h = captureHeight;
  const std::vector<facetest::DetectorRecord> faces = {
      SquareFace(-0.12f, 0.15f, 0.3f, w, h), SquareFace(0.74f, 0.72f, 0.07f, w, h), SquareFace(0.4f, 0.4f, 0.34f, w, h),
      SquareFace(0.75f, 0.1f, 0.16f, w, h)};
  const std::vector<facetest::DetectorRecord> withoutLast(faces.begin(), faces.end() - 1);
  Track(faces, 40);
  ASSERT_EQ(FaceOf(*tiled).Tracks().size(), 4u);

  Settings high = facetest::HighExtremes(), low = facetest::LowExtremes();
  high.insert(high.end(), {{"Labels", 1.0f}, {"Label_Mode", 1.0f}, {"Render_Scale", 1.0f}, {"Material", 0.0f}});
  low.insert(low.end(), {{"Labels", 1.0f}, {"Label_Mode", 0.0f}, {"Render_Scale", 1.0f}, {"Material", 0.0f}});
  const Settings scaled = {{"Render_Scale", 2.0f}, {"Material", 0.0f}};
  const Settings debris = {{"Render_Scale", 1.0f}, {"Material", 3.0f}, {"Debris", 0.5f}};
  const std::pair<const char*, const Settings*> cases[] = {
      {"high", &high}, {"low", &low}, {"75 %", &scaled}, {"debris", &debris}};
  for (const auto& [name, settings] : cases)
    for (int style = 0; style <= 10; ++style) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", " << name);
      SetBoth(*settings);
      SetBoth({{"Style", static_cast<float>(style)}});
      ASSERT_TRUE(RenderUntilTiled());
      const fx::TileCover& tiles = FaceOf(*tiled).MainTiles();
      EXPECT_GT(tiles.CoveredCount(), 0);
      if (settings == &low && style != 2) {
        EXPECT_LT(tiles.CoveredCount(), tiles.TileCount()) << "some tiles draw without faces";
      }
      // The fourth face fades out over these frames; every one is compared.
      facetest::ScriptedDetector::Instance().SetRecords(withoutLast);
      for (int frame = 0; frame < 12; ++frame) {
        RenderBoth();
        ASSERT_TRUE(FaceOf(*tiled).DrewQuiet());
        EXPECT_LE(zoltest::MaxChannelDifference(whole->ReadOutput(), tiled->ReadOutput()), 1) << "frame " << frame;
      }
      Track(faces, 12);
    }
}

// Surveillance and Crowd Color with labels, from the built-in digits and from the atlas: the
// covered tiles no label can reach draw with the label code left out, and the picture is the
// whole-target one.
TEST_F(TiledMainPassTest, TilesNoLabelReachesDrawWithoutLabelCode) {
  StartPair("8");
  Track({SquareFace(0.1f, 0.35f, 0.5f, captureWidth, captureHeight),
         SquareFace(0.68f, 0.12f, 0.24f, captureWidth, captureHeight)},
        40);
  ASSERT_EQ(FaceOf(*tiled).Tracks().size(), 2u);
  SetBoth({{"Labels", 1.0f}, {"Label_Size", 2.0f}, {"Text_Noise", 1.0f}});
  for (float mode : {0.0f, 1.0f})
    for (int style : {0, 1}) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", Label_Mode " << mode);
      SetBoth({{"Label_Mode", mode}, {"Style", static_cast<float>(style)}});
      bool variant = false;
      for (int i = 0; i < 300 && !variant; ++i) {
        RenderBoth();
        variant = FaceOf(*tiled).DrewVariant() && FaceOf(*tiled).DrewQuiet();
      }
      ASSERT_TRUE(variant);
      for (int frame = 0; frame < 6; ++frame) {
        if (frame > 0) RenderBoth();
        EXPECT_LE(zoltest::MaxChannelDifference(whole->ReadOutput(), tiled->ReadOutput()), 1) << "frame " << frame;
      }
    }
}

// The tiles the face program draws: none without faces, all for a face over the whole frame.
TEST_F(TiledMainPassTest, FacesDecideWhichTilesTheFaceProgramDraws) {
  StartPair();
  SetBoth({{"Style", 7.0f}});
  ASSERT_TRUE(RenderUntilTiled());
  const fx::TileCover& tiles = FaceOf(*tiled).MainTiles();
  EXPECT_EQ(tiles.TileCount(), 36);  // 192 / 32 squared
  EXPECT_EQ(tiles.CoveredCount(), 0);
  EXPECT_LE(zoltest::MaxChannelDifference(whole->ReadOutput(), tiled->ReadOutput()), 1);

  SetBoth({{"Max_Box_Size", 1.0f}});
  Track({SquareFace(0.02f, 0.02f, 0.96f, captureWidth, captureHeight)}, 30);
  ASSERT_EQ(FaceOf(*tiled).Tracks().size(), 1u);
  ASSERT_TRUE(FaceOf(*tiled).DrewQuiet());
  EXPECT_EQ(tiles.CoveredCount(), 36);
  EXPECT_LE(zoltest::MaxChannelDifference(whole->ReadOutput(), tiled->ReadOutput()), 1);
}

}  // namespace
