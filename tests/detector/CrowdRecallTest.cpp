// The detector on generated crowds and face-free pictures, judged as the tracker keeps faces at
// its default settings; the calibrated score scale seen from the tracker's Min_Confidence.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>

#include "CaptureScaling.h"
#include "CrowdScene.h"
#include "DetectionMapping.h"
#include "DetectionSize.h"
#include "DetectorPictures.h"
#include "FaceTracker.h"
#include "GLTest.h"

namespace zoltest {
namespace {

std::vector<DetectedBox> Boxes(const std::vector<FaceRecord>& faces) {
  std::vector<DetectedBox> boxes;
  for (const FaceRecord& f : faces) boxes.push_back({f.x + f.w / 2.0f, f.y + f.h / 2.0f, float(f.w), f.score / 100.0f});
  return boxes;
}

// Minimum recall per face width on a few 640x360 crowds, a little under what detector_bench measures
// on 12 (16 px 62 %, 20 px 94 %, 24 px 93 %, 32 and 48 px 100 %).
TEST(CrowdRecall, SmallFacesAt640x360WithoutFalseFaces) {
  const std::vector<Portrait> portraits = CrowdPortraits(SourcePath("samples"));
  const zolfx::Image background = CrowdBackground(SourcePath("samples"), 640, 360);
  CrowdMatch tally;
  for (uint32_t seed = 1; seed <= 4; ++seed) {
    const CrowdScene scene = MakeCrowd(portraits, background, seed);
    MatchCrowd(scene, Boxes(DetectKept(scene.image)), tally);
  }
  const std::pair<int, float> minimum[] = {{16, 0.5f}, {20, 0.9f}, {24, 0.85f}, {32, 0.9f}, {48, 0.9f}};
  for (auto [width, recall] : minimum) {
    const size_t k = std::find(CrowdSizes().begin(), CrowdSizes().end(), width) - CrowdSizes().begin();
    ASSERT_GT(tally.placed[k], 0) << width;
    EXPECT_GE(float(tally.found[k]) / tally.placed[k], recall)
        << width << " px: " << tally.found[k] << " of " << tally.placed[k];
  }
  EXPECT_EQ(tally.falseFaces, 0);
}

// The face-free samples give no face at the default Min_Confidence, at every capture size.
TEST(CrowdRecall, FaceFreePicturesGiveNoFacesAtAnyCaptureSize) {
  const zolfx::Image coffee = LoadSample("coffee.jpg"), cat = LoadSample("chelsea.jpg");
  const zolfx::Image pictures[] = {coffee, cat, SideBySide(coffee, cat), Mirrored(cat)};
  for (const zolfx::Image& picture : pictures)
    for (int detection = 0; detection < zol::kDetectionSizes; ++detection) {
      int w = 0, h = 0;
      // The picture filling a 1920 pixel wide output, as the capture samples it.
      zol::DetectionCaptureSize(1920, 1920 * picture.height / picture.width, detection, w, h);
      std::vector<uint8_t> bgr;
      zol::ScaleLikeCapture(picture.rgba.data(), picture.width, picture.height, w, h, bgr);
      for (const FaceRecord& f : DetectBgr(bgr, w, h))
        if (f.score >= 45)
          ADD_FAILURE() << picture.width << "x" << picture.height << " at " << w << "x" << h << ": score " << f.score
                        << " at " << f.x << "," << f.y << " width " << f.w;
    }
}

// Faces score above the default Min_Confidence, the cup and the cat below it, and the detector's
// floor is low enough that the cat's best guess is still reported.
TEST(ScoreScale, FacesAndFaceFreePicturesFallOnEitherSideOfTheDefault) {
  for (const char* name : {"astronaut.jpg", "grace_hopper.jpg"}) {
    const std::vector<FaceRecord> faces = Detect(LoadSample(name));
    ASSERT_FALSE(faces.empty()) << name;
    EXPECT_GE(faces[0].score, 45) << name;
  }
  const zolfx::Image coffee = LoadSample("coffee.jpg"), cat = LoadSample("chelsea.jpg");
  for (const zolfx::Image& picture : {coffee, cat, Mirrored(coffee), Mirrored(cat), SideBySide(coffee, cat)})
    for (const FaceRecord& f : Detect(picture)) {
      EXPECT_LT(f.score, 45);
      EXPECT_GE(f.score, 30) << "below the detector's floor";
    }
}

// The tracker fed with the detector's result for a crowd keeps more faces at Min_Confidence 0.3
// than at 0.7, and at 0.7 only faces that scored at least 0.7.
TEST(ScoreScale, MinConfidenceChoosesAmongTheCrowdsFaces) {
  const CrowdScene scene =
      MakeCrowd(CrowdPortraits(SourcePath("samples")), CrowdBackground(SourcePath("samples"), 640, 360), 11);
  const std::vector<FaceRecord> records = Detect(scene.image);
  std::vector<DetectedFace> detections;
  for (const FaceRecord& r : records) {
    int16_t shorts[16];
    std::copy_n(&r.score, 16, shorts);
    const zol::FrameFace f = zol::ToFrameCoordinates(shorts, scene.image.width, scene.image.height);
    DetectedFace d;
    d.box = {f.x0, f.y0, f.x1, f.y1};
    d.score = f.score;
    d.eyes = {f.eye1X, f.eye1Y, f.eye2X, f.eye2Y};
    d.noseMouth = {f.noseX, f.noseY, f.mouthX, f.mouthY};
    detections.push_back(d);
  }
  auto kept = [&](float minConfidence, float& lowest) {
    DetectionExchange exchange;
    exchange.publishedFaces = detections;
    exchange.resultGeneration = 1;
    std::atomic<bool> strict{false};
    FaceTracker tracker;
    TrackerSettings settings;
    settings.strictFaces = false;
    settings.minConfidence = minConfidence;
    tracker.Step(settings, exchange, strict);
    lowest = 1;
    for (const TrackedFace& t : tracker.tracks()) lowest = std::min(lowest, t.score);
    return tracker.tracks().size();
  };
  float lowestLoose = 0, lowestStrict = 0;
  const size_t loose = kept(0.3f, lowestLoose), strict = kept(0.7f, lowestStrict);
  EXPECT_GE(loose, scene.faces.size() / 2);
  EXPECT_LT(strict, loose);
  EXPECT_GT(strict, 0u);
  EXPECT_LT(lowestLoose, 0.7f);
  EXPECT_GE(lowestStrict, 0.7f);
}

}  // namespace
}  // namespace zoltest
