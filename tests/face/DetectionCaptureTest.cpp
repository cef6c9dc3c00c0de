// The capture and the worker inside the running effect: capture sizes, no capture while the
// worker is busy, the render thread never waiting for a slow detector, start/stop cycles.
#include <chrono>

#include "AllocationCounter.h"
#include "DetectionCapture.h"
#include "Face.h"
#include "GLTest.h"
#include "ScriptedDetector.h"

namespace {

TEST(CaptureSizeTest, PixelBudgetsNeverEnlargeAndKeepTheMinimum) {
  struct Case {
    int vw, vh, detection, w, h;
  };
  const Case cases[] = {
      {1920, 1080, 1, 640, 360},  {1920, 1080, 0, 368, 207},  {1920, 1080, 4, 1920, 1080}, {1024, 768, 0, 320, 240},
      {100, 50, 0, 100, 64},      {100, 50, 4, 100, 64},      {50, 50, 2, 64, 64},         {0, 0, 1, 64, 64},
      {1920, 1080, 9, 1920, 1080}, {1920, 1080, -3, 368, 207},
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    DetectionCapture::CaptureSize(c.vw, c.vh, c.detection, w, h);
    EXPECT_EQ(w, c.w) << c.vw << "x" << c.vh << " at " << c.detection;
    EXPECT_EQ(h, c.h) << c.vw << "x" << c.vh << " at " << c.detection;
  }
}

class DetectionCaptureTest : public zoltest::GLTest {
 protected:
  void SetUp() override {
    facetest::DetectorScript script;
    script.records = {facetest::Record(90, {40, 20, 40, 48}, {50, 35, 70, 35, 60, 45, 52, 56, 68, 56})};
    script.count = 1;
    facetest::ScriptedDetector::Instance().Reset(script);
    Face::UseDetector(&facetest::ScriptedDetector::Detect);
  }
  void TearDown() override {
    facetest::ScriptedDetector::Instance().Release();
    Face::UseDetector(nullptr);
  }
  static Face& Effect(zolfx::RenderSession& s) { return *static_cast<Face*>(static_cast<CFFGLPlugin*>(s.Instance())); }

  // Renders frames until the worker has published `calls` detections.
  static void RunUntilDetected(zolfx::RenderSession& s, int calls, double& t) {
    for (int i = 0; i < 500 && facetest::ScriptedDetector::Instance().Snapshot().calls < calls; ++i) {
      ASSERT_TRUE(s.RenderFrame(t += 1.0 / 60));
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
};

TEST_F(DetectionCaptureTest, ABusyWorkerMeansNoCapture) {
  auto s = StartSession(160, 120);
  s->SetInput(zoltest::SolidImage(160, 120, 30, 60, 90));
  auto script = facetest::ScriptedDetector::Instance().Snapshot();
  script.holdInside = true;
  facetest::ScriptedDetector::Instance().Reset(script);
  double t = 0;
  // The first frame captures; a later one hands the frame over and the detector holds it.
  for (int i = 0; i < 50 && !facetest::ScriptedDetector::Instance().Snapshot().inside; ++i) {
    ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(facetest::ScriptedDetector::Instance().WaitUntilInside());
  EXPECT_EQ(Effect(*s).Capture().CaptureWidth(), 160);
  EXPECT_EQ(Effect(*s).Capture().CaptureHeight(), 120);
  // While the worker detects, frames neither capture nor touch a fence, and never wait.
  for (int i = 0; i < 5; ++i) {
    const auto start = std::chrono::steady_clock::now();
    ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(Effect(*s).Capture().ReadbackOutstanding());
  }
  EXPECT_EQ(facetest::ScriptedDetector::Instance().Snapshot().calls, 1);
  facetest::ScriptedDetector::Instance().Release();
  RunUntilDetected(*s, 2, t);
  EXPECT_GE(facetest::ScriptedDetector::Instance().Snapshot().calls, 2);
}

// Synchronous mode with a detector that does not come back: the frame waits its bounded time and
// goes on without the result, later frames do not wait at all, and the result arrives once it is done.
TEST_F(DetectionCaptureTest, SynchronousWaitsAreBounded) {
  setenv("FX_FACE_SYNC", "1", 1);  // read at the first capture of this process
  auto script = facetest::ScriptedDetector::Instance().Snapshot();
  script.holdInside = true;
  facetest::ScriptedDetector::Instance().Reset(script);
  auto s = StartSession(160, 120);
  s->SetInput(zoltest::SolidImage(160, 120, 30, 60, 90));
  double t = 0;
  auto start = std::chrono::steady_clock::now();
  ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, DetectionCapture::kSyncResultWait);
  EXPECT_LT(waited, DetectionCapture::kSyncResultWait + std::chrono::seconds(3));
  EXPECT_TRUE(Effect(*s).Tracks().empty());
  start = std::chrono::steady_clock::now();
  ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  facetest::ScriptedDetector::Instance().Release();
  for (int i = 0; i < 200 && Effect(*s).Tracks().empty(); ++i) {
    ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(Effect(*s).Tracks().size(), 1u);
  unsetenv("FX_FACE_SYNC");
}

TEST_F(DetectionCaptureTest, TheWorkerSeesTheCapturedPictureTopRowFirstInBgr) {
  zolfx::Image input = zoltest::SolidImage(128, 96, 0, 0, 0);
  for (int y = 0; y < 48; ++y)  // top half red, bottom half blue
    for (int x = 0; x < 128; ++x) input.Pixel(x, y)[0] = 255;
  for (int y = 48; y < 96; ++y)
    for (int x = 0; x < 128; ++x) input.Pixel(x, y)[2] = 255;
  auto s = StartSession(128, 96);
  s->SetInput(input);
  double t = 0;
  RunUntilDetected(*s, 1, t);
  const auto seen = facetest::ScriptedDetector::Instance().Snapshot();
  ASSERT_EQ(seen.width, 128);
  ASSERT_EQ(seen.height, 96);
  const uint8_t* top = &seen.image[size_t(5) * seen.step + 10 * 3];
  const uint8_t* bottom = &seen.image[size_t(90) * seen.step + 10 * 3];
  EXPECT_EQ(top[2], 255);  // red is the third byte
  EXPECT_EQ(top[0], 0);
  EXPECT_EQ(bottom[0], 255);  // blue first
  EXPECT_EQ(bottom[2], 0);
}

TEST_F(DetectionCaptureTest, DetectionsBecomeTracksInTheRunningEffect) {
  auto s = StartSession(160, 120);
  s->SetInput(zoltest::SolidImage(160, 120, 200, 180, 160));
  double t = 0;
  for (int i = 0; i < 60; ++i) {
    ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  const auto& tracks = Effect(*s).Tracks();
  ASSERT_EQ(tracks.size(), 1u);
  EXPECT_EQ(tracks[0].id, 1);
  EXPECT_NEAR(tracks[0].box[0], 40.0f / 160, 0.01);
  EXPECT_NEAR(tracks[0].box[3], 1.0f - 20.0f / 120, 0.01);
  EXPECT_GT(tracks[0].alpha, 0.5f);
}

TEST_F(DetectionCaptureTest, LabelAtlasOnlyWhenAFontIsNeeded) {
  auto s = StartSession(160, 120);
  s->SetInput(zoltest::SolidImage(160, 120, 200, 180, 160));
  Set(*s, "Style", std::string("Surveillance"));
  double t = 0;
  RunUntilDetected(*s, 2, t);
  ASSERT_FALSE(Effect(*s).Tracks().empty());
  EXPECT_EQ(Effect(*s).LabelAtlas().texture, 0u);  // the built-in digits suffice
  Set(*s, "Style", std::string("Face Card"));
  ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
  const auto& atlas = Effect(*s).LabelAtlas();
  ASSERT_NE(atlas.texture, 0u);
  EXPECT_EQ(atlas.width, 1024);
  EXPECT_EQ(atlas.rowHeight, 48);
  EXPECT_EQ(atlas.rowKey[0], "Share Tech Mono (Zol)\x1f" "BD26 90");
  Set(*s, "Names", std::string("Ada, Bob | Cy"));
  Set(*s, "Label_Mode", std::string("Names"));
  ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));  // names take effect from the next frame
  ASSERT_TRUE(s->RenderFrame(t += 1.0 / 60));
  EXPECT_EQ(atlas.rowKey[0], "Share Tech Mono (Zol)\x1f" "Ada");
  EXPECT_GT(atlas.rowWidth[0], 8.0f);
}

// The read-back of every capture reuses the buffers of the hand-off: no allocation as large as a
// captured frame once capturing runs.
TEST_F(DetectionCaptureTest, SteadyCapturesAllocateNoFrameBuffer) {
  auto s = StartSession(320, 240);
  zolfx::Image input = zoltest::SolidImage(320, 240, 90, 90, 90);
  s->SetInput(input);
  std::string error;
  ASSERT_TRUE(s->SetParameter("Detection", 4.0f, error)) << error;
  double t = 0;
  RunUntilDetected(*s, 3, t);
  ASSERT_EQ(Effect(*s).Capture().CaptureWidth(), 320);
  const size_t frameBytes = 320 * 240 * 4;
  facetest::ResetLargestAllocation();
  RunUntilDetected(*s, 8, t);
  EXPECT_GE(facetest::ScriptedDetector::Instance().Snapshot().calls, 8);
  EXPECT_LT(facetest::LargestAllocation(), frameBytes);
}

TEST_F(DetectionCaptureTest, StartStopCyclesLeaveNoThread) {
  const int before = zoltest::OwnThreadCount();
  for (int i = 0; i < 200; ++i) {
    auto s = StartSession(64, 48);
    s->SetInput(zoltest::SolidImage(64, 48, 90, 90, 90));
    for (int f = 0; f < 3; ++f) ASSERT_TRUE(s->RenderFrame(f / 60.0));
    if (i == 0) {
      ASSERT_GT(zoltest::OwnThreadCount(), before);  // the count sees the running worker
    }
  }
  EXPECT_EQ(zoltest::OwnThreadCount(), before);
}

}  // namespace
