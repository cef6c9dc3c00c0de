// Specialised main programs against the general program: two instances run in lockstep on the
// same input and scripted faces, one made with FX_GENERAL_PROGRAM set, and their pictures are
// compared once the other draws with its specialised program. Also: switching styles every frame
// never waits for a compile, and GL release leaves no program or shader behind.
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <utility>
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

constexpr int kSize = 160;

// Three upright faces of different sizes, in capture pixels (y down).
std::vector<facetest::DetectorRecord> ThreeFaces(int w, int h) {
  std::vector<facetest::DetectorRecord> records;
  const float boxes[3][3] = {{0.20f, 0.30f, 0.26f}, {0.58f, 0.22f, 0.30f}, {0.40f, 0.62f, 0.18f}};
  for (const auto& b : boxes) records.push_back(facetest::SquareFace(b[0], b[1], b[2], w, h));
  return records;
}

const FXBase& Instance(const zolfx::RenderSession& s) {
  return *static_cast<FXBase*>(static_cast<CFFGLPlugin*>(s.Instance()));
}

// Program and shader names alive in the current context.
std::set<GLuint> LiveProgramNames() {
  std::set<GLuint> names;
  for (GLuint n = 1; n < 4096; ++n)
    if (glIsProgram(n) || glIsShader(n)) names.insert(n);
  return names;
}

class SpecialisedProgramTest : public facetest::LockstepTest {
 protected:
  void TearDown() override {
    LockstepTest::TearDown();
    unsetenv("ZOL_PROBE_SHADER");
  }

  std::unique_ptr<zolfx::RenderSession> Make(const zolfx::PluginClient& plugin, bool generalOnly) {
    if (generalOnly) setenv("FX_GENERAL_PROGRAM", "1", 1);
    auto s = std::make_unique<zolfx::RenderSession>(plugin, kSize, kSize);
    std::string error;
    EXPECT_TRUE(s->Start(error)) << error;
    unsetenv("FX_GENERAL_PROGRAM");
    s->SetInput(zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), kSize, kSize));
    return s;
  }

  void StartPair(const zolfx::PluginClient& plugin) {
    general = Make(plugin, true);
    special = Make(plugin, false);
  }

  // Renders both until the specialised instance draws with a specialised program, then returns
  // the largest channel difference of that frame.
  int DifferenceOnceSpecialised() {
    for (int i = 0; i < 300; ++i) {
      RenderBoth();
      if (Instance(*special).DrewSpecialised()) {
        EXPECT_FALSE(Instance(*general).DrewSpecialised());
        return zoltest::MaxChannelDifference(general->ReadOutput(), special->ReadOutput());
      }
    }
    ADD_FAILURE() << "no specialised program became ready";
    return 255;
  }

  void TrackThreeFaces() {
    int w = 0, h = 0;
    DetectionCapture::CaptureSize(kSize, kSize, 0, w, h);
    facetest::ScriptedDetector::Instance().SetRecords(ThreeFaces(w, h));
    SetBoth({{"Detection", 0.0f}, {"Strict_Faces", 0.0f}, {"Smooth", 0.0f}, {"Render_Scale", 1.0f}});
    for (int i = 0; i < 60; ++i) RenderBoth();
    const auto& tracks = static_cast<const Face&>(Instance(*special)).Tracks();
    ASSERT_EQ(tracks.size(), 3u);
    ASSERT_GT(tracks[0].alpha, 0.999f);
  }

  std::unique_ptr<zolfx::RenderSession>& general = first;  // draws with the general program only
  std::unique_ptr<zolfx::RenderSession>& special = second;
};

TEST_F(SpecialisedProgramTest, EveryStyleMatchesTheGeneralProgramAtExtremeSettings) {
  StartPair(zoltest::InProcessPlugin());
  TrackThreeFaces();
  // Labels, palette, background and 3D at their ends too.
  Settings low = facetest::LowExtremes(), high = facetest::HighExtremes();
  low.insert(low.end(), {{"Labels", 0.0f}, {"Palette", 0.0f}, {"Background", 0.0f}, {"Studio_3D", 0.0f}});
  high.insert(high.end(), {{"Labels", 1.0f}, {"Palette", 3.0f}, {"Background", 1.0f}, {"Studio_3D", 1.0f}});
  for (const Settings* extreme : {&low, &high})
    for (int style = 0; style <= 10; ++style) {
      SCOPED_TRACE(testing::Message() << "style " << style << (extreme == &low ? " low" : " high"));
      SetBoth(*extreme);
      SetBoth({{"Style", static_cast<float>(style)}});
      EXPECT_LE(DifferenceOnceSpecialised(), 1);
    }
}

// Labels from the label atlas (a mode with names) and from the built-in digits take different code,
// fixed when the program is compiled: each matches the general program in the styles with labels.
TEST_F(SpecialisedProgramTest, AtlasAndDigitLabelsMatchTheGeneralProgram) {
  StartPair(zoltest::InProcessPlugin());
  TrackThreeFaces();
  SetBoth({{"Labels", 1.0f}, {"Label_Size", 2.0f}});
  for (float mode : {1.0f, 0.0f})
    for (int style : {0, 1, 4, 10}) {
      SCOPED_TRACE(testing::Message() << "style " << style << ", Label_Mode " << mode);
      SetBoth({{"Label_Mode", mode}, {"Style", static_cast<float>(style)}});
      EXPECT_LE(DifferenceOnceSpecialised(), 1);
    }
}

// The framework around an effect that returns its input: 3D, generic inertia and motion reveal
// each switched off and on.
TEST_F(SpecialisedProgramTest, PassThroughMatchesTheGeneralProgram) {
  zoltest::SetProbeShader("void main() { fragColor = texture(inputTexture, i_uv); }\n");
  StartPair(zoltest::ProbePlugin());
  SetBoth({{"Render_Scale", 1.0f}});
  const Settings cases[] = {
      {{"Studio_3D", 0.0f}, {"Inertia", 0.0f}, {"Motion_Mode", 0.0f}},
      {{"Studio_3D", 1.0f}, {"Inertia", 2.0f}, {"Motion_Mode", 1.0f}, {"Motion", 1.0f}},
      {{"Studio_3D", 0.0f}, {"Inertia", 1.0f}, {"Motion_Mode", 1.0f}, {"Motion", 0.0f}},
  };
  for (const Settings& settings : cases) {
    SCOPED_TRACE(testing::Message() << "Studio_3D " << settings[0].second << ", Inertia " << settings[1].second);
    SetBoth(settings);
    EXPECT_LE(DifferenceOnceSpecialised(), 1);
  }
}

// A new style every frame: at most one compile starts per frame, every frame draws with what is
// ready (the general program while a driver compiles in the background), the cache stays within
// its size, and once the switching stops the specialised program takes over.
TEST_F(SpecialisedProgramTest, SwitchingStylesEveryFrameNeverWaitsForACompile) {
  StartPair(zoltest::InProcessPlugin());
  TrackThreeFaces();
  const fx::SpecialisedPrograms& programs = Instance(*special).Specialised();
  for (int frame = 0; frame < 30; ++frame) {
    SetBoth({{"Style", static_cast<float>(frame % 11)}});
    const int before = programs.CompilesStarted();
    RenderBoth();
    EXPECT_LE(programs.CompilesStarted() - before, 1);
    EXPECT_LE(zoltest::MaxChannelDifference(general->ReadOutput(), special->ReadOutput()), 1) << "frame " << frame;
  }
  EXPECT_GE(programs.CompilesStarted(), 1);
  EXPECT_LE(programs.Count(), fx::SpecialisedPrograms::kCapacity);
  SetBoth({{"Style", 2.0f}});
  EXPECT_LE(DifferenceOnceSpecialised(), 1);
}

TEST_F(SpecialisedProgramTest, GLReleaseLeavesNoProgramBehind) {
  const std::set<GLuint> before = LiveProgramNames();
  StartPair(zoltest::InProcessPlugin());
  for (float style : {0.0f, 4.0f, 9.0f}) {
    SetBoth({{"Style", style}});
    EXPECT_LE(DifferenceOnceSpecialised(), 1);
  }
  SetBoth({{"Style", 2.0f}});
  RenderBoth();  // leaves a compile running
  EXPECT_GE(Instance(*special).Specialised().Count(), 3);
  general.reset();
  special.reset();
  EXPECT_EQ(LiveProgramNames(), before);
}

}  // namespace
