// Packing tracks into the shader's arrays, and the Face Card layout built on the packed boxes.
#include <gtest/gtest.h>

#include <algorithm>

#include "CardLayout.h"
#include "FaceUniforms.h"

namespace {

// box equals targetBox, so nothing eases. The landmarks sit at fixed offsets from the box so tests
// can locate them in the packed arrays.
TrackedFace Track(int32_t id, std::array<float, 4> box, float alpha = 1.0f) {
  TrackedFace t;
  t.id = id;
  t.box = t.targetBox = box;
  t.alpha = alpha;
  t.score = 0.8f;
  t.age = 1.5f;
  t.eyes = {box[0] + 0.01f, box[1] + 0.02f, box[2] - 0.01f, box[1] + 0.03f};
  t.noseMouth = {box[0] + 0.04f, box[1] + 0.05f, box[0] + 0.06f, box[1] + 0.07f};
  return t;
}

bool AllZero(const FaceUniforms::Vec4Array& a) {
  return std::all_of(a.begin(), a.end(), [](float v) { return v == 0.0f; });
}

// boxPad widens each side by pad x size / 2. For the first face, 0.25 x 0.2 / 2 = 0.025 gives
// 0.375 to 0.625. For the second, y moves out by 0.05, to 0.15 and 0.65.
TEST(FaceUniforms, PacksEachTrackWithItsBoxEnlargedByBoxPad) {
  FaceUniforms u;
  const TrackedFace a = Track(7, {0.4f, 0.4f, 0.6f, 0.6f}, 0.5f);
  const TrackedFace b = Track(9, {0.1f, 0.2f, 0.3f, 0.6f});
  u.Pack({a, b}, 0.25f);
  EXPECT_EQ(u.faceCount, 2);
  const std::array<float, 4> expectedBoxes[] = {{0.375f, 0.375f, 0.625f, 0.625f}, {0.075f, 0.15f, 0.325f, 0.65f}};
  for (int j = 0; j < 2; ++j)
    for (int k = 0; k < 4; ++k) EXPECT_FLOAT_EQ(u.faceBox[j * 4 + k], expectedBoxes[j][k]) << j << "," << k;
  // Each face takes four faceInfo floats: alpha, id, score and age.
  EXPECT_EQ((std::array<float, 4>{u.faceInfo[0], u.faceInfo[1], u.faceInfo[2], u.faceInfo[3]}),
            (std::array<float, 4>{0.5f, 7.0f, 0.8f, 1.5f}));
  EXPECT_EQ(u.faceInfo[5], 9.0f);
  // Landmarks are copied unpadded, four floats per face, so face 1 starts at index 4.
  EXPECT_TRUE(std::equal(b.eyes.begin(), b.eyes.end(), u.faceEyes.begin() + 4));
  EXPECT_TRUE(std::equal(b.noseMouth.begin(), b.noseMouth.end(), u.faceNM.begin() + 4));
  EXPECT_TRUE(std::all_of(u.faceBox.begin() + 8, u.faceBox.end(), [](float v) { return v == 0.0f; }));
}

// Packing fewer tracks zeroes every slot the previous Pack had filled.
TEST(FaceUniforms, NoTracksLeavesEveryArrayZero) {
  FaceUniforms u;
  u.Pack({Track(1, {0.1f, 0.1f, 0.2f, 0.2f}), Track(2, {0.5f, 0.5f, 0.7f, 0.7f})}, 0.25f);
  u.Pack({}, 0.25f);
  EXPECT_EQ(u.faceCount, 0);
  EXPECT_TRUE(AllZero(u.faceBox));
  EXPECT_TRUE(AllZero(u.faceInfo));
  EXPECT_TRUE(AllZero(u.faceEyes));
  EXPECT_TRUE(AllZero(u.faceNM));
}

// Only the first 24 tracks are packed, in order, so slot 23 holds id 24.
TEST(FaceUniforms, PacksAtMost24Faces) {
  std::vector<TrackedFace> tracks;
  for (int i = 0; i < 30; ++i) tracks.push_back(Track(i + 1, {0.1f, 0.1f, 0.2f, 0.2f}));
  FaceUniforms u;
  u.Pack(tracks, 0.0f);
  EXPECT_EQ(u.faceCount, 24);
  EXPECT_EQ(u.faceInfo[23 * 4 + 1], 24.0f);
}

class CardLayoutTest : public ::testing::Test {
 protected:
  // A 100 x 100 viewport makes the aspect ratio 1, so widths and distances are in the same units.
  CardLayoutTest() {
    settings.style = CardLayout::kFaceCardStyle;
    settings.viewportWidth = 100;
    settings.viewportHeight = 100;
  }
  // The layout reads the padded boxes from the packed arrays and ids and alphas from the tracks,
  // so Pack must run first.
  void Frame(const std::vector<TrackedFace>& tracks) {
    packed.Pack(tracks, settings.boxPad);
    layout.Update(packed, tracks, settings);
  }
  // cardOff holds two floats per face, x then y.
  float Off(int j) const { return layout.cardOff()[j * 2]; }
  bool OffZero() const {
    return std::all_of(layout.cardOff().begin(), layout.cardOff().end(), [](float v) { return v == 0.0f; });
  }

  // Two 0.1 x 0.1 faces at the same height, 0.1 apart: cards 0.215 wide overlap by 1.06 x 0.215 - 0.1.
  std::vector<TrackedFace> NeighbourPair(float alpha0 = 1.0f, float alpha1 = 1.0f) const {
    // Each card is 0.1 x 2.15 = 0.215 wide. The cards need 1.06 x 0.215 = 0.2279 between centres,
    // and they are 0.1 apart. Each moves half of the 0.1279 shortfall, about 0.064.
    return {Track(1, {0.40f, 0.45f, 0.50f, 0.55f}, alpha0), Track(2, {0.50f, 0.45f, 0.60f, 0.55f}, alpha1)};
  }
  static constexpr float kFullShift = (1.06f * 0.215f - 0.1f) / 2.0f;

  CardSettings settings;
  FaceUniforms packed;
  CardLayout layout;
};

// Spacing 0.5 halves the target shift, and the first frame covers a quarter of it. After 80 more
// frames the cards sit at the target, the left one negative and the right one positive.
TEST_F(CardLayoutTest, EqualNeighboursArePushedApartSymmetricallyAndEaseIn) {
  settings.spacing = 0.5f;
  Frame(NeighbourPair());
  EXPECT_NEAR(Off(0), -kFullShift * 0.5f * 0.25f, 1e-5);
  EXPECT_FLOAT_EQ(Off(1), -Off(0));
  for (int j = 0; j < CardLayout::kMaxFaces; ++j) EXPECT_EQ(layout.cardOff()[j * 2 + 1], 0.0f);  // only sideways
  for (int frame = 0; frame < 80; ++frame) Frame(NeighbourPair());
  EXPECT_NEAR(Off(0), -kFullShift * 0.5f, 1e-5);
  EXPECT_FLOAT_EQ(Off(1), -Off(0));
  EXPECT_EQ(layout.cardShifts().size(), 2u);
}

// The second face is 0.12 square, so its card is 0.258 wide. The converged centres are 1.06 x
// (0.215 + 0.258) / 2, about 0.2507, apart, though the faces sit at different heights.
TEST_F(CardLayoutTest, FullSpacingLeavesTheGapBetweenCards) {
  settings.spacing = 1.0f;
  const std::vector<TrackedFace> pair = {Track(1, {0.40f, 0.45f, 0.50f, 0.55f}),
                                         Track(2, {0.48f, 0.40f, 0.60f, 0.52f})};
  for (int frame = 0; frame < 80; ++frame) Frame(pair);
  // Card widths from the unpadded face: max(0.8 x height, width) x 2.15.
  const float cw0 = 0.1f * 2.15f;
  const float cw1 = 0.12f * 2.15f;
  const float centre0 = 0.45f + Off(0);
  const float centre1 = 0.54f + Off(1);
  EXPECT_NEAR(centre1 - centre0, 1.06f * (cw0 + cw1) / 2.0f, 1e-4);
}

// With A = 2 the centre gap and the card width both double, leaving 1.06 x 0.43 - 0.2, about
// 0.256, between the offsets. A zero height still gives a nonzero push.
TEST_F(CardLayoutTest, AspectRatioWidensCardsAndTheirDistances) {
  settings.spacing = 1.0f;
  settings.viewportWidth = 200;  // A = 2: centres 0.2 apart, cards 0.43 wide
  for (int frame = 0; frame < 80; ++frame) Frame(NeighbourPair());
  EXPECT_NEAR(Off(1) - Off(0), 1.06f * 0.43f - 0.2f, 1e-4);
  settings.viewportHeight = 0;  // taken as 16:9
  Frame(NeighbourPair());
  EXPECT_NE(Off(1) - Off(0), 0.0f);
}

TEST_F(CardLayoutTest, InactiveLayoutsLeaveCardsInPlaceAndForgetShifts) {
  struct Case {
    const char* name;
    int style;
    float spacing;
    bool oneFace;
  };
  // A single face, another style or a spacing of 0.001 all make the layout inactive. Offsets drop
  // to zero at once, with no easing, and stored shifts are cleared.
  const Case cases[] = {{"one face", CardLayout::kFaceCardStyle, 1.0f, true},
                        {"another style", 3, 1.0f, false},
                        {"no spacing", CardLayout::kFaceCardStyle, 0.001f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings.style = CardLayout::kFaceCardStyle;
    settings.spacing = 1.0f;
    Frame(NeighbourPair());
    ASSERT_EQ(layout.cardShifts().size(), 2u);
    settings.style = c.style;
    settings.spacing = c.spacing;
    Frame(c.oneFace ? std::vector<TrackedFace>{NeighbourPair()[0]} : NeighbourPair());
    EXPECT_TRUE(OffZero());
    EXPECT_TRUE(layout.cardShifts().empty());
  }
}

// Because the shifts were forgotten, returning eases in again from zero and repeats the first
// frame's offset exactly.
TEST_F(CardLayoutTest, SwitchingBackToFaceCardStartsFromZero) {
  settings.spacing = 1.0f;
  Frame(NeighbourPair());
  const float firstFrame = Off(1);
  for (int frame = 0; frame < 10; ++frame) Frame(NeighbourPair());
  settings.style = 0;
  Frame(NeighbourPair());
  settings.style = CardLayout::kFaceCardStyle;
  Frame(NeighbourPair());
  EXPECT_EQ(Off(1), firstFrame);
}

// A face at alpha 0.04 takes no part either way, while 0.05 does.
TEST_F(CardLayoutTest, NearlyInvisibleFacesNeitherPushNorArePushed) {
  Frame(NeighbourPair(1.0f, 0.04f));
  EXPECT_TRUE(OffZero());
  Frame(NeighbourPair(0.04f, 1.0f));
  EXPECT_TRUE(OffZero());
  Frame(NeighbourPair(1.0f, 0.05f));
  EXPECT_GT(Off(1), 0.0f);
}

// Shifts are kept by id, and 32 frames of new pairs fill 64 entries. Two more ids clear them all,
// yet this frame's layout still pushes the pair.
TEST_F(CardLayoutTest, ForgetsShiftsBeyond64IdsButStillUploadsThisFrame) {
  settings.spacing = 1.0f;
  for (int32_t frame = 0; frame < 32; ++frame) {
    auto pair = NeighbourPair();
    pair[0].id = 2 * frame + 1;
    pair[1].id = 2 * frame + 2;
    Frame(pair);
  }
  EXPECT_EQ(layout.cardShifts().size(), 64u);
  auto pair = NeighbourPair();
  pair[0].id = 65;
  pair[1].id = 66;
  Frame(pair);
  EXPECT_TRUE(layout.cardShifts().empty());
  EXPECT_GT(Off(1), 0.0f);
}

}  // namespace
