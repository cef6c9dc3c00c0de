// Label texts, name slots and the atlas decision, with a clock the tests move by hand.
#include <gtest/gtest.h>

#include "FaceLabels.h"

namespace {

TrackedFace FaceAt(int32_t id, float cx, float cy, float score = 0.873f) {
  TrackedFace t;
  t.id = id;
  t.box = {cx - 0.1f, cy - 0.1f, cx + 0.1f, cy + 0.1f};
  t.score = score;
  return t;
}

class FaceLabelsTest : public ::testing::Test {
 protected:
  std::string Label(TrackedFace& t, LabelMode mode, int j = 0) {
    labels.LabelFace(j, t, static_cast<int>(mode));
    return labels.rowText(j);
  }

  double now = 100.0;
  FaceLabels labels{[this] { return now; }};
};

TEST_F(FaceLabelsTest, CodeTextIsTheIdCodeAndTheScore) {
  struct Case {
    int32_t id;
    float score;
    const char* text;
  };
  // 40503 + 7919 = 48422 = 0xBD26; id 0x10000 wraps to the same code as id 0.
  const Case cases[] = {{1, 0.873f, "BD26 87"}, {1, 1.0f, "BD26 99"},     {2, 0.05f, "5B5D 05"},
                        {0, 0.5f, "1EEF 50"},   {65536, 0.5f, "1EEF 50"}, {3, 0.999f, "F994 99"}};
  for (const Case& c : cases) {
    TrackedFace t = FaceAt(c.id, 0.5f, 0.5f, c.score);
    EXPECT_EQ(Label(t, LabelMode::kIdScore), c.text) << c.id << " " << c.score;
  }
}

TEST_F(FaceLabelsTest, PositionTextIsTheCentreInPercentFromTheTopLeft) {
  struct Case {
    float cx, cy;
    const char* text;
  };
  const Case cases[] = {{0.5f, 0.6f, "X:50 Y:40"},
                        {1.0f, 0.0f, "X:99 Y:99"},
                        {0.0f, 1.0f, "X:00 Y:00"},
                        {0.254f, 0.126f, "X:25 Y:87"},
                        {1.3f, -0.2f, "X:99 Y:99"}};
  for (const Case& c : cases) {
    TrackedFace t = FaceAt(1, c.cx, c.cy);
    EXPECT_EQ(Label(t, LabelMode::kXY), c.text) << c.cx << "," << c.cy;
    EXPECT_EQ(Label(t, static_cast<LabelMode>(7)), c.text);  // unknown modes read as XY
  }
}

TEST_F(FaceLabelsTest, NumbersRefreshAtMostTenTimesASecond) {
  TrackedFace t = FaceAt(1, 0.5f, 0.6f);
  EXPECT_EQ(Label(t, LabelMode::kXY), "X:50 Y:40");
  EXPECT_EQ(t.labelTime, 100.0);
  t.box = FaceAt(1, 0.2f, 0.3f).box;
  t.score = 0.5f;
  now += 0.0625;
  EXPECT_EQ(Label(t, LabelMode::kXY), "X:50 Y:40");
  EXPECT_EQ(Label(t, LabelMode::kIdScore), "BD26 87");
  now = 100.125;
  EXPECT_EQ(Label(t, LabelMode::kXY), "X:20 Y:70");
  EXPECT_EQ(Label(t, LabelMode::kIdScore), "BD26 50");
  // A clock that jumps back (host time rewound) refreshes at once instead of waiting for the old time.
  t.box = FaceAt(1, 0.7f, 0.9f).box;
  now = 3.0;
  EXPECT_EQ(Label(t, LabelMode::kXY), "X:70 Y:10");
  EXPECT_EQ(t.labelTime, 3.0);
}

TEST_F(FaceLabelsTest, NamesAreSplitAndTrimmedOfSpacesOnly) {
  struct Case {
    const char* text;
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"Ada, Bob | Cy", {"Ada", "Bob", "Cy"}},
      {" , | ,\n  ,", {}},
      {"", {}},
      {"One\nTwo|Three,Four", {"One", "Two", "Three", "Four"}},
      {"  Mary Ann  ,\tTab ,Cr\r\n", {"Mary Ann", "\tTab", "Cr\r"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseLabelNames(c.text), c.names) << c.text;
    labels.UpdateNames(c.text);
    EXPECT_EQ(labels.names(), c.names) << c.text;
  }
}

TEST_F(FaceLabelsTest, FacesTakeNamesInTheOrderFirstLabelledAndKeepThem) {
  labels.UpdateNames("A,B");
  TrackedFace f1 = FaceAt(1, 0.2f, 0.5f), f2 = FaceAt(2, 0.5f, 0.5f), f3 = FaceAt(3, 0.8f, 0.5f);
  EXPECT_EQ(Label(f1, LabelMode::kNames, 0), "A");
  EXPECT_EQ(Label(f2, LabelMode::kNames, 1), "B");
  EXPECT_EQ(Label(f3, LabelMode::kNames, 2), "A");
  // Faces 1 and 2 vanish: face 3 is now packed first and keeps its name; a newcomer takes the next slot.
  TrackedFace f4 = FaceAt(4, 0.5f, 0.5f);
  EXPECT_EQ(Label(f3, LabelMode::kNames, 0), "A");
  EXPECT_EQ(Label(f4, LabelMode::kNames, 1), "B");
  // A new list keeps the slots: slot 2 of three names.
  labels.UpdateNames("X|Y|Z");
  EXPECT_EQ(Label(f3, LabelMode::kNames, 0), "Z");
}

TEST_F(FaceLabelsTest, SlotsAreHandedOutEvenWithoutNames) {
  TrackedFace f1 = FaceAt(1, 0.2f, 0.5f), f2 = FaceAt(2, 0.5f, 0.5f);
  EXPECT_EQ(Label(f1, LabelMode::kNames), "BD26 87");
  labels.UpdateNames("A,B");
  EXPECT_EQ(Label(f2, LabelMode::kNames), "B");
  EXPECT_EQ(Label(f1, LabelMode::kNames), "A");
}

TEST_F(FaceLabelsTest, ModesCombineNameCodeAndPosition) {
  struct Case {
    const char* names;
    LabelMode mode;
    const char* text;
  };
  const Case cases[] = {
      {"", LabelMode::kIdScore, "BD26 87"},       {"", LabelMode::kNames, "BD26 87"},
      {"", LabelMode::kNamesScore, "BD26 87 87"}, {"", LabelMode::kNamesXY, "BD26 87 X:50 Y:40"},
      {"Ada", LabelMode::kIdScore, "BD26 87"},    {"Ada", LabelMode::kNames, "Ada"},
      {"Ada", LabelMode::kNamesScore, "Ada 87"},  {"Ada", LabelMode::kNamesXY, "Ada X:50 Y:40"},
      {"Ada", LabelMode::kXY, "X:50 Y:40"},
  };
  for (const Case& c : cases) {
    labels.UpdateNames(c.names);
    TrackedFace t = FaceAt(1, 0.5f, 0.6f);
    EXPECT_EQ(Label(t, c.mode, 5), c.text) << c.names << " mode " << static_cast<int>(c.mode);
  }
}

TEST(LabelAtlasFont, BuiltInDigitsSufficeOnlyForTheDefaults) {
  struct Case {
    int font, mode, style;
    size_t catalogueSize;
    std::optional<size_t> entry;
  };
  const Case cases[] = {
      {0, 0, 0, 9, std::nullopt},  // built-in pixel font, ID + Score, Surveillance
      {0, 0, 9, 9, std::nullopt},
      {-3, 0, 0, 9, std::nullopt},  // clamped to the pixel font
      {0, 0, 10, 9, 6},             // Face Card always uses the atlas, with the monospaced face
      {0, 1, 0, 9, 6},
      {0, 4, 3, 9, 6},
      {0, 0, 10, 4, 3},  // a short catalogue: its last entry
      {2, 0, 0, 9, 2},
      {20, 0, 0, 9, 8},
      {1, 3, 10, 9, 1},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LabelAtlasFont(c.font, c.mode, c.style, c.catalogueSize), c.entry)
        << c.font << " " << c.mode << " " << c.style << " " << c.catalogueSize;
  }
}

}  // namespace
