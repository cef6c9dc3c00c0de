// The tracker fed with published detection results, one Step per frame.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "FaceTracker.h"

namespace {

// Landmarks are fixed fractions of the box's width and height, so every box gives finite landmarks
// inside it: a box from x 0.2 to 0.4 puts the eyes at x 0.26 and 0.34.
DetectedFace Detection(float x0, float y0, float x1, float y1, float score = 0.9f) {
  DetectedFace d;
  d.box = {x0, y0, x1, y1};
  d.score = score;
  const float w = x1 - x0;
  const float h = y1 - y0;
  d.eyes = {x0 + 0.3f * w, y0 + 0.65f * h, x0 + 0.7f * w, y0 + 0.65f * h};
  d.noseMouth = {x0 + 0.5f * w, y0 + 0.45f * h, x0 + 0.5f * w, y0 + 0.25f * h};
  return d;
}

class FaceTrackerTest : public ::testing::Test {
 protected:
  // Each call raises resultGeneration under the exchange's lock, so the tracker sees a new result
  // even when the faces are unchanged. Publishing an empty list is therefore a result with no
  // faces, unlike a plain Step, which brings no result.
  void Publish(const std::vector<DetectedFace>& faces) {
    std::lock_guard lock(exchange.mutex);
    exchange.publishedFaces = faces;
    ++exchange.resultGeneration;
  }
  // The tracker stores settings.strictFaces into the shared atomic on every Step, whether or not a
  // result is new.
  void Step() { tracker.Step(settings, exchange, strictFaces); }
  void PublishAndStep(const std::vector<DetectedFace>& faces) {
    Publish(faces);
    Step();
  }
  const std::vector<TrackedFace>& tracks() const { return tracker.tracks(); }

  DetectionExchange exchange;
  std::atomic<bool> strictFaces{true};
  // From the tests below: minConfidence 0.45, maxBoxSize 0.6, and a smooth value whose rate is
  // 0.302.
  TrackerSettings settings;  // the parameters' defaults
  FaceTracker tracker;
};

// The first frame fades in to 1 - 0.82 = 0.18 and each later Step multiplies the remaining gap by
// 0.82. Age grows by 1/60 per Step. The label fields start at -1.
TEST_F(FaceTrackerTest, NewFaceStartsAtItsDetectionAndFadesIn) {
  const DetectedFace d = Detection(0.2f, 0.3f, 0.4f, 0.6f, 0.5f);
  PublishAndStep({d});
  ASSERT_EQ(tracks().size(), 1u);
  const TrackedFace& t = tracks()[0];
  EXPECT_EQ(t.id, 1);
  EXPECT_EQ(tracker.nextFaceId(), 2);
  EXPECT_EQ(tracker.consumedGeneration(), 1);
  EXPECT_EQ(t.box, d.box);
  EXPECT_EQ(t.eyes, d.eyes);
  EXPECT_EQ(t.noseMouth, d.noseMouth);
  EXPECT_FLOAT_EQ(t.score, 0.5f);
  EXPECT_FLOAT_EQ(t.alpha, 0.18f);
  EXPECT_EQ(t.labelX, -1);
  EXPECT_EQ(t.labelTime, -1.0);
  // No new result arrives in these frames, yet the fade and the age still advance.
  for (int frame = 2; frame <= 10; ++frame) Step();
  EXPECT_NEAR(tracks()[0].alpha, 1.0 - std::pow(0.82, 10), 1e-5);  // about 0.86
  EXPECT_NEAR(tracks()[0].age, 10.0 / 60.0, 1e-6);
}

TEST_F(FaceTrackerTest, StoresTheStrictFlagForTheWorkerEveryFrame) {
  settings.strictFaces = false;
  Step();
  EXPECT_FALSE(strictFaces.load());
  settings.strictFaces = true;
  Step();
  EXPECT_TRUE(strictFaces.load());
}

TEST_F(FaceTrackerTest, SmallFacesGetALowerThresholdOnlyInStrictMode) {
  struct Case {
    float width;
    float score;
    bool strict;
    float minConfidence;
    bool starts;
  };
  const Case cases[] = {
      {0.03f, 0.35f, true, 0.45f, true},  {0.03f, 0.35f, false, 0.45f, false}, {0.03f, 0.29f, true, 0.45f, false},
      {0.05f, 0.35f, true, 0.45f, false}, {0.05f, 0.45f, false, 0.45f, true},  {0.03f, 0.34f, true, 0.6f, false},
      {0.03f, 0.36f, true, 0.6f, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " score " << c.score << " strict " << c.strict
                                    << " minConfidence " << c.minConfidence);
    // A fresh tracker per case keeps tracks from earlier cases from matching the new detection.
    FaceTracker fresh;
    settings.strictFaces = c.strict;
    settings.minConfidence = c.minConfidence;
    Publish({Detection(0.5f, 0.5f, 0.5f + c.width, 0.55f, c.score)});
    fresh.Step(settings, exchange, strictFaces);
    EXPECT_EQ(fresh.tracks().size(), c.starts ? 1u : 0u);
  }
}

// Boxes on a 1/64 grid keep every product and sum exact in float, so the overlap below is exactly 3/20.
TEST_F(FaceTrackerTest, AnOverlapOfExactly015DoesNotMatch) {
  struct Case {
    float x0;
    float x1;
    bool matches;
  };
  // Track box x 0..11/64; x 8/64..20/64 overlaps 3/64 of a 20/64 union; 7/64..20/64 overlaps more.
  const Case cases[] = {{8 / 64.0f, 20 / 64.0f, false}, {7 / 64.0f, 20 / 64.0f, true}};
  // The boxes share a height, so the overlap is the ratio along x. At 8/64 the intersection is
  // 3/64 and the union 20/64, exactly 0.15, which does not match. At 7/64 the ratio is 4/20 = 0.2,
  // which matches.
  for (const Case& c : cases) {
    FaceTracker fresh;
    Publish({Detection(0.0f, 0.25f, 11 / 64.0f, 0.5f)});
    fresh.Step(settings, exchange, strictFaces);
    Publish({Detection(c.x0, 0.25f, c.x1, 0.5f)});
    fresh.Step(settings, exchange, strictFaces);
    // Unmatched, the detection starts a second track, and the first takes a miss and keeps its old
    // target. Matched, the target jumps to the detection at once while the box only eases toward
    // it.
    ASSERT_EQ(fresh.tracks().size(), c.matches ? 1u : 2u) << c.x0;
    EXPECT_EQ(fresh.tracks()[0].misses, c.matches ? 0 : 1);
    EXPECT_EQ(fresh.tracks()[0].targetBox[0], c.matches ? c.x0 : 0.0f);
  }
}

// After 200 frames alpha is essentially 1. Misses one to four leave it there. The fifth miss
// starts the fade, and after 19 frames alpha is 0.82^19, about 0.023. The 20th frame removes the
// track.
TEST_F(FaceTrackerTest, ALostFaceIsRemovedInThe20thFrameAfterItsFifthMiss) {
  for (int frame = 0; frame < 200; ++frame) PublishAndStep({Detection(0.4f, 0.4f, 0.6f, 0.6f)});
  ASSERT_GT(tracks()[0].alpha, 0.9999f);
  for (int miss = 1; miss <= 4; ++miss) PublishAndStep({});
  EXPECT_EQ(tracks()[0].misses, 4);
  EXPECT_GT(tracks()[0].alpha, 0.9999f);
  PublishAndStep({});  // fifth miss: frame 1 of the fade
  for (int frame = 2; frame <= 19; ++frame) Step();
  ASSERT_EQ(tracks().size(), 1u);
  EXPECT_NEAR(tracks()[0].alpha, std::pow(0.82, 19), 1e-4);
  Step();
  EXPECT_TRUE(tracks().empty());
}

TEST_F(FaceTrackerTest, AMatchBeforeRemovalFadesTheFaceBackIn) {
  const DetectedFace d = Detection(0.4f, 0.4f, 0.6f, 0.6f);
  for (int frame = 0; frame < 50; ++frame) PublishAndStep({d});
  // Eight misses: the fade started at the fifth, so the face has faded for four frames.
  for (int miss = 0; miss < 8; ++miss) PublishAndStep({});
  const float faded = tracks()[0].alpha;
  PublishAndStep({d});
  ASSERT_EQ(tracks().size(), 1u);
  EXPECT_EQ(tracks()[0].id, 1);
  EXPECT_EQ(tracks()[0].misses, 0);
  EXPECT_GT(tracks()[0].alpha, faded);
}

// Indices map onto a 5 x 5 grid of 0.2 cells holding 0.1 boxes, so no two faces overlap. For
// example, i = 7 is column 2 and row 1, giving a box from (0.4, 0.2) to (0.5, 0.3).
std::vector<DetectedFace> Grid(int first, int last) {
  std::vector<DetectedFace> faces;
  for (int i = first; i <= last; ++i) {
    const float x = (i % 5) * 0.2f;
    const float y = (i / 5) * 0.2f;
    faces.push_back(Detection(x, y, x + 0.1f, y + 0.1f));
  }
  return faces;
}

// 25 detections yield only 24 tracks, with ids 1 to 24. The unplaced face takes no id, so
// nextFaceId stays 25.
TEST_F(FaceTrackerTest, The25thFaceWaitsUntilATrackIsRemoved) {
  for (int frame = 0; frame < 200; ++frame) PublishAndStep(Grid(0, 24));
  ASSERT_EQ(tracks().size(), 24u);
  EXPECT_EQ(tracks().back().id, 24);
  EXPECT_EQ(tracker.nextFaceId(), 25);
  // Face 0 leaves; the 25th keeps being detected but finds no room until track 1 has faded out.
  int frames = 0;
  while (tracks().front().id == 1 && frames < 100) {
    PublishAndStep(Grid(1, 24));
    // This holds even in the frame that removes track 1, so a slot freed in a Step is only used at
    // the next result.
    EXPECT_EQ(tracks().back().id, 24);
    ++frames;
  }
  EXPECT_EQ(frames, 24);  // four misses, then the fifth and nineteen more frames of fading
  PublishAndStep(Grid(1, 24));
  ASSERT_EQ(tracks().size(), 24u);
  EXPECT_EQ(tracks().front().id, 2);  // the rest keep their order
  EXPECT_EQ(tracks().back().id, 25);
  EXPECT_EQ(tracks().back().box, Grid(24, 24)[0].box);
}

// Against the first track the new box overlaps 0.12 of a 0.28 union, about 0.43. Against the
// second it overlaps 0.18 of 0.22, about 0.82. Tracks claim detections in track order, not by best
// overlap.
TEST_F(FaceTrackerTest, TheEarlierTrackWinsADetectionThatOverlapsTwo) {
  PublishAndStep({Detection(0.30f, 0.3f, 0.50f, 0.5f), Detection(0.40f, 0.3f, 0.60f, 0.5f)});
  ASSERT_EQ(tracks().size(), 2u);
  // Overlaps the second track more than the first; the first still takes it.
  PublishAndStep({Detection(0.38f, 0.3f, 0.58f, 0.5f)});
  ASSERT_EQ(tracks().size(), 2u);
  EXPECT_EQ(tracks()[0].misses, 0);
  EXPECT_FLOAT_EQ(tracks()[0].targetBox[0], 0.38f);
  EXPECT_EQ(tracks()[1].misses, 1);
  EXPECT_FLOAT_EQ(tracks()[1].targetBox[0], 0.40f);
}

TEST_F(FaceTrackerTest, EqualOverlapsGoToTheEarlierDetection) {
  // Dyadic boxes: both overlaps are exactly 1/3 in float.
  PublishAndStep({Detection(0.25f, 0.25f, 0.5f, 0.5f)});
  // Each box overlaps the track by 0.125 of a 0.375 union. The tie goes to the first-listed
  // detection (score 0.7), and the other starts a track at its own box.
  PublishAndStep({Detection(0.375f, 0.25f, 0.625f, 0.5f, 0.7f), Detection(0.125f, 0.25f, 0.375f, 0.5f, 0.8f)});
  ASSERT_EQ(tracks().size(), 2u);
  EXPECT_FLOAT_EQ(tracks()[0].score, 0.7f);
  EXPECT_FLOAT_EQ(tracks()[1].box[0], 0.125f);
}

// The box steps 65% of the remaining gap toward the target on every frame, results or not. After
// four moves the bottom edge is 0.02 x 0.35^4 short of 0.62. The two results plus three plain
// Steps give an age of 5/60, and the consumed generation stays 2.
TEST_F(FaceTrackerTest, FramesWithoutResultsStillMoveAndAgeTracks) {
  settings.smooth = 0.0f;  // a rate of 0.65
  const DetectedFace first = Detection(0.40f, 0.40f, 0.60f, 0.60f);
  const DetectedFace second = Detection(0.44f, 0.40f, 0.64f, 0.62f);
  PublishAndStep({first});
  PublishAndStep({second});
  float expectedX0 = 0.40f + (0.44f - 0.40f) * 0.65f;
  EXPECT_FLOAT_EQ(tracks()[0].box[0], expectedX0);
  for (int frame = 0; frame < 3; ++frame) {
    Step();
    expectedX0 += (0.44f - expectedX0) * 0.65f;
  }
  const TrackedFace& t = tracks()[0];
  EXPECT_FLOAT_EQ(t.box[0], expectedX0);
  EXPECT_NEAR(t.box[3], 0.62f - 0.02f * std::pow(0.35f, 4), 1e-6);
  EXPECT_NEAR(t.eyes[0], second.eyes[0] + (first.eyes[0] - second.eyes[0]) * std::pow(0.35f, 4), 1e-6);
  EXPECT_NEAR(t.noseMouth[3], second.noseMouth[3] + (first.noseMouth[3] - second.noseMouth[3]) * std::pow(0.35f, 4),
              1e-6);
  EXPECT_EQ(t.misses, 0);
  EXPECT_NEAR(t.age, 5.0 / 60.0, 1e-6);
  EXPECT_EQ(tracker.consumedGeneration(), 2);
}

TEST_F(FaceTrackerTest, SmoothOneMovesSlowly) {
  // The first move is 0.40 + 0.1 x 0.07 = 0.407.
  settings.smooth = 1.0f;  // a rate of 0.07
  PublishAndStep({Detection(0.40f, 0.40f, 0.60f, 0.60f)});
  PublishAndStep({Detection(0.50f, 0.40f, 0.70f, 0.60f)});
  EXPECT_NEAR(tracks()[0].box[0], 0.40f + 0.1f * 0.07f, 1e-6);
}

// Width is compared with maxBoxSize inclusively. The 0.3-wide boxes are dropped before matching
// and before starting tracks, so the existing track takes a miss.
TEST_F(FaceTrackerTest, DetectionsWiderThanMaxBoxSizeAreIgnored) {
  PublishAndStep({Detection(0.2f, 0.2f, 0.5f, 0.5f)});
  settings.maxBoxSize = 0.25f;
  // Would match the track and start another, but both are too wide.
  PublishAndStep({Detection(0.2f, 0.2f, 0.5f, 0.5f), Detection(0.6f, 0.1f, 0.9f, 0.4f)});
  ASSERT_EQ(tracks().size(), 1u);
  EXPECT_EQ(tracks()[0].misses, 1);
  PublishAndStep({Detection(0.25f, 0.2f, 0.5f, 0.5f)});  // exactly maxBoxSize wide is allowed
  EXPECT_EQ(tracks()[0].misses, 0);
}

// Only a new generation counts misses. A Step that brings no result leaves the count at 1.
TEST_F(FaceTrackerTest, AnEmptyResultCountsAMissForEveryTrack) {
  PublishAndStep(Grid(0, 2));
  PublishAndStep({});
  for (const TrackedFace& t : tracks()) EXPECT_EQ(t.misses, 1);
  Step();  // no new result: no new miss
  for (const TrackedFace& t : tracks()) EXPECT_EQ(t.misses, 1);
}

}  // namespace

// Host values outside the range, or NaN: every tracked value stays finite and moves from where the
// track started toward its target without passing it, at the rate of the clamped setting.
TEST_F(FaceTrackerTest, SmoothOutsideItsRangeOrNaNKeepsBoxesBetweenStartAndTarget) {
  // The rate follows 0.65 - 0.58 x smooth for smooth clamped to 0..1, and NaN reads as the default
  // 0.6. So -1 gives 0.65, 1.5 and 3 give 0.07, and NaN gives 0.302, a first move to 0.4151.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float smooth;
    float rate;  // of the clamped or default value
  } cases[] = {{-1.0f, 0.65f}, {1.5f, 0.07f}, {3.0f, 0.07f}, {nan, 0.65f - 0.58f * 0.6f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "Smooth " << c.smooth);
    FaceTracker fresh;
    settings.smooth = c.smooth;
    Publish({Detection(0.40f, 0.40f, 0.60f, 0.60f)});
    fresh.Step(settings, exchange, strictFaces);
    Publish({Detection(0.45f, 0.35f, 0.65f, 0.55f)});
    fresh.Step(settings, exchange, strictFaces);
    ASSERT_EQ(fresh.tracks().size(), 1u);
    EXPECT_NEAR(fresh.tracks()[0].box[0], 0.40f + 0.05f * c.rate, 1e-6);
    // Two hundred Steps without results must approach the target without overshooting it on either
    // axis.
    for (int frame = 0; frame < 200; ++frame) {
      fresh.Step(settings, exchange, strictFaces);
      const TrackedFace& t = fresh.tracks()[0];
      ASSERT_TRUE(std::isfinite(t.alpha) && std::isfinite(t.age));
      for (float v : {t.box[0], t.eyes[0], t.noseMouth[0]}) ASSERT_TRUE(std::isfinite(v));
      ASSERT_GE(t.box[0], 0.40f);
      ASSERT_LE(t.box[0], 0.45f);
      ASSERT_LE(t.box[1], 0.40f);
      ASSERT_GE(t.box[1], 0.35f);
    }
  }
}

// Both NaN settings fall back to defaults. Only the 0.45 face survives: 0.44 is below the bar,
// 0.65 is wider than 0.6, one face has a NaN eye, and one has a NaN score.
TEST_F(FaceTrackerTest, NaNSettingsReadAsTheirDefaultsAndNaNDetectionsAreIgnored) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  settings.minConfidence = nan;
  settings.maxBoxSize = nan;
  DetectedFace broken = Detection(0.1f, 0.1f, 0.3f, 0.3f);
  broken.eyes[2] = nan;
  DetectedFace unscored = Detection(0.6f, 0.6f, 0.8f, 0.8f, nan);
  // Below the default confidence 0.45, at it, and wider than the default 0.6.
  PublishAndStep({Detection(0.1f, 0.5f, 0.2f, 0.6f, 0.44f), Detection(0.4f, 0.4f, 0.5f, 0.5f, 0.45f),
                  Detection(0.0f, 0.0f, 0.65f, 0.65f), broken, unscored});
  ASSERT_EQ(tracks().size(), 1u);
  EXPECT_EQ(tracks()[0].box[0], 0.4f);
}
