// The detector on the sample photos and variants made from them: how many faces, where, and
// whether the landmarks sit where a face has them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <functional>
#include <string>

#include "DetectorPictures.h"
#include "GLTest.h"

namespace zoltest {
namespace {

// Where a face is, read off the photo by eye: centre and width as fractions of the picture.
struct FaceTruth {
  float centreX, centreY, width;
};
constexpr FaceTruth kAstronaut{169 / 384.0f, 96 / 384.0f, 75 / 384.0f};
constexpr FaceTruth kGrace{200 / 384.0f, 178 / 450.0f, 145 / 384.0f};

FaceTruth MirrorTruth(FaceTruth t) {
  return {1 - t.centreX, t.centreY, t.width};
}

struct AccuracyCase {
  std::string name;
  std::function<zolfx::Image()> make;
  std::vector<FaceTruth> faces;
};

// The pair: the astronaut (384x384) left of Grace Hopper (384x450) on a 768x450 picture.
std::vector<FaceTruth> PairTruth() {
  return {{kAstronaut.centreX / 2, kAstronaut.centreY * 384 / 450, kAstronaut.width / 2},
          {0.5f + kGrace.centreX / 2, kGrace.centreY, kGrace.width / 2}};
}

std::vector<AccuracyCase> Cases() {
  auto astronaut = [] { return LoadSample("astronaut.jpg"); };
  auto grace = [] { return LoadSample("grace_hopper.jpg"); };
  return {
      {"Astronaut", astronaut, {kAstronaut}},
      {"Grace", grace, {kGrace}},
      {"AstronautNarrow", [=] { return Narrowed(astronaut(), 160); }, {kAstronaut}},
      {"GraceNarrow", [=] { return Narrowed(grace(), 160); }, {kGrace}},
      {"AstronautMirrored", [=] { return Mirrored(astronaut()); }, {MirrorTruth(kAstronaut)}},
      {"GraceMirrored", [=] { return Mirrored(grace()); }, {MirrorTruth(kGrace)}},
      {"AstronautDark", [=] { return Darkened(astronaut(), 0.25f); }, {kAstronaut}},
      {"GraceDark", [=] { return Darkened(grace(), 0.25f); }, {kGrace}},
      {"Pair", [=] { return SideBySide(astronaut(), grace()); }, PairTruth()},
      {"Coffee", [] { return LoadSample("coffee.jpg"); }, {}},
      {"Cat", [] { return LoadSample("chelsea.jpg"); }, {}},
      {"CatMirrored", [] { return Mirrored(LoadSample("chelsea.jpg")); }, {}},
      {"CatNarrow", [] { return Narrowed(LoadSample("chelsea.jpg"), 160); }, {}},
      {"CoffeeBesideCat", [] { return SideBySide(LoadSample("coffee.jpg"), LoadSample("chelsea.jpg")); }, {}},
  };
}

bool Around(const FaceRecord& f, const FaceTruth& t, int width, int height) {
  const float cx = t.centreX * width, cy = t.centreY * height;
  return cx > f.x && cx < f.x + f.w && cy > f.y && cy < f.y + f.h && f.w > 0.6f * t.width * width &&
         f.w < 1.5f * t.width * width;
}

void ExpectFaceShape(const FaceRecord& f) {
  auto inside = [&](int x, int y) { return x >= f.x && x <= f.x + f.w && y >= f.y && y <= f.y + f.h; };
  EXPECT_GE(f.score, 45);
  EXPECT_LE(f.score, 100);
  EXPECT_TRUE(inside(f.rightEyeX, f.rightEyeY) && inside(f.leftEyeX, f.leftEyeY) && inside(f.noseX, f.noseY) &&
              inside(f.mouth1X, f.mouth1Y) && inside(f.mouth2X, f.mouth2Y))
      << "landmarks outside the box";
  const int eyesY = (f.rightEyeY + f.leftEyeY) / 2, mouthY = (f.mouth1Y + f.mouth2Y) / 2;
  EXPECT_LT(eyesY, f.noseY) << "eyes not above the nose";
  EXPECT_LT(f.noseY, mouthY) << "nose not above the mouth";
  EXPECT_LT(f.rightEyeX, f.leftEyeX) << "the subject's right eye is not on the image left";
  EXPECT_LT(f.mouth1X, f.mouth2X);
  EXPECT_EQ(f.unused, 0);
}

class DetectorAccuracy : public ::testing::TestWithParam<AccuracyCase> {};

TEST_P(DetectorAccuracy, FindsExactlyTheFacesWithPlausibleLandmarks) {
  const AccuracyCase& c = GetParam();
  const zolfx::Image image = c.make();
  const std::vector<FaceRecord> faces = DetectKept(image);
  ASSERT_EQ(faces.size(), c.faces.size());
  for (size_t i = 0; i + 1 < faces.size(); ++i) EXPECT_GE(faces[i].score, faces[i + 1].score) << "not best first";
  for (const FaceTruth& truth : c.faces) {
    int matches = 0;
    for (const FaceRecord& f : faces) matches += Around(f, truth, image.width, image.height);
    EXPECT_EQ(matches, 1) << "face at " << truth.centreX << "," << truth.centreY;
  }
  for (const FaceRecord& f : faces) ExpectFaceShape(f);
}

INSTANTIATE_TEST_SUITE_P(Pictures, DetectorAccuracy, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return info.param.name; });

// Mirroring the picture mirrors the result: boxes move to the other side and the subject's eyes
// trade places (the right eye stays on the image left).
TEST(DetectorMirror, MirroredPictureGivesTheMirroredResult) {
  for (const char* name : {"astronaut.jpg", "grace_hopper.jpg"}) {
    const zolfx::Image image = LoadSample(name);
    const std::vector<FaceRecord> plain = DetectKept(image), mirrored = DetectKept(Mirrored(image));
    ASSERT_EQ(plain.size(), 1u) << name;
    ASSERT_EQ(mirrored.size(), 1u) << name;
    const FaceRecord& a = plain[0];
    const FaceRecord& b = mirrored[0];
    const int w = image.width, tolerance = a.w / 10 + 2;
    EXPECT_NEAR(b.x, w - (a.x + a.w), tolerance) << name;
    EXPECT_NEAR(b.y, a.y, tolerance) << name;
    EXPECT_NEAR(b.w, a.w, tolerance) << name;
    EXPECT_NEAR(b.rightEyeX, w - a.leftEyeX, tolerance) << name;
    EXPECT_NEAR(b.leftEyeX, w - a.rightEyeX, tolerance) << name;
    EXPECT_NEAR(b.noseX, w - a.noseX, tolerance) << name;
    EXPECT_NEAR(b.noseY, a.noseY, tolerance) << name;
  }
}

// Small faces (a crop of Grace Hopper's portrait shrunk to face widths of 18 to 48 pixels) in a
// 640x360 frame, one of them across the seam between two tiles: each is found once.
TEST(DetectorSmallFaces, FindsSmallFacesAcrossTheFrame) {
  const zolfx::Image portrait = GraceFace(LoadSample("grace_hopper.jpg"));
  zolfx::Image frame = SolidImage(640, 360, 120, 110, 100);
  struct Placed {
    int faceWidth, x, y;
  };
  const Placed placed[] = {{18, 40, 40}, {24, 230, 60}, {32, 470, 50}, {48, 80, 220}, {24, 560, 260}, {32, 320, 230}};
  for (const Placed& p : placed) {
    const int side = 200 * p.faceWidth / 147;
    Paste(frame, zolfx::Resize(portrait, side, side), p.x, p.y);
  }
  const std::vector<FaceRecord> faces = DetectKept(frame);
  EXPECT_EQ(faces.size(), std::size(placed));
  for (const Placed& p : placed) {
    const int side = 200 * p.faceWidth / 147;
    const FaceTruth truth{(p.x + side * 0.5f) / 640, (p.y + side * 0.49f) / 360, p.faceWidth / 640.0f};
    int matches = 0;
    for (const FaceRecord& f : faces) matches += Around(f, truth, 640, 360);
    EXPECT_EQ(matches, 1) << "face " << p.faceWidth << " px at " << p.x << "," << p.y;
  }
}

}  // namespace
}  // namespace zoltest
