// The parameter model: host writes by index, their rules, and reading values by name.
#include <gtest/gtest.h>

#include <cmath>

#include "Face.h"
#include "ParamReader.h"

namespace {

// Each test gets a freshly constructed Face, so writes do not carry over between tests.
class ParameterModelTest : public ::testing::Test {
 protected:
  // Constructing the effect makes no GL call; this test process has no GL context at all.
  Face face;
  // This is a linear search by exact name. An unknown name records a failure and returns 0, so the
  // test goes on against the first parameter.
  FFUInt32 Index(const std::string& name) {
    for (FFUInt32 i = 0; i < face.GetNumParams(); ++i)
      if (face.GetParam(i)->GetName() == name) return i;
    ADD_FAILURE() << "no parameter " << name;
    return 0;
  }
  float Value(const std::string& name) { return face.findParam(name)->GetValue(); }
};

TEST_F(ParameterModelTest, OptionWrites) {
  struct Case {
    float sent;
    float stored;
    int selected;
  };
  // Fractional values are stored as sent, and the selection truncates them; for example, 2.7
  // selects 2. Values of 11 and above, negatives and NaN store 0 and select 0.
  const Case cases[] = {{2.0f, 2.0f, 2}, {2.7f, 2.7f, 2}, {10.9f, 10.9f, 10}, {11.0f, 0.0f, 0},
                        {40.0f, 0.0f, 0}, {-1.5f, 0.0f, 0}, {NAN, 0.0f, 0}};
  const FFUInt32 style = Index("Style");
  for (const Case& c : cases) {
    EXPECT_EQ(face.SetFloatParameter(style, c.sent), FF_SUCCESS);
    EXPECT_EQ(Value("Style"), c.stored) << c.sent;
    EXPECT_EQ(static_cast<ffglqs::ParamOption&>(*face.findParam("Style")).GetSelected(), c.selected) << c.sent;
  }
}

TEST_F(ParameterModelTest, RangesAreNotClamped) {
  // 20 is well past Line_Width's maximum of 8, yet it is stored as sent.
  face.SetFloatParameter(Index("Line_Width"), 20.0f);
  EXPECT_EQ(Value("Line_Width"), 20.0f);
  face.SetFloatParameter(Index("Tint"), -3.0f);
  EXPECT_EQ(Value("Tint"), -3.0f);
}

TEST_F(ParameterModelTest, TextWritesOnlyOnTextAndFileKinds) {
  EXPECT_EQ(face.SetTextParameter(Index("Names"), "Ada, Bob"), FF_SUCCESS);
  EXPECT_EQ(host::ReadText(face, "Names"), "Ada, Bob");
  // A null text clears the value to empty and still answers success.
  EXPECT_EQ(face.SetTextParameter(Index("Names"), nullptr), FF_SUCCESS);
  EXPECT_EQ(host::ReadText(face, "Names"), "");
  EXPECT_EQ(face.SetTextParameter(Index("Logo"), "/tmp/logo.png"), FF_SUCCESS);
  EXPECT_EQ(host::ReadText(face, "Logo"), "/tmp/logo.png");
  const float before = Value("Tint");
  // A text write to a range parameter fails and leaves its value unchanged; a text parameter's
  // float value stays 0.
  EXPECT_EQ(face.SetTextParameter(Index("Tint"), "0.5"), FF_FAIL);
  EXPECT_EQ(Value("Tint"), before);
  EXPECT_EQ(Value("Names"), 0.0f);
}

TEST_F(ParameterModelTest, BadIndexFailsAndChangesNothing) {
  const FFUInt32 n = face.GetNumParams();
  // Out-of-range indices fail both kinds of write and give null display text.
  EXPECT_EQ(face.SetFloatParameter(n, 1.0f), FF_FAIL);
  EXPECT_EQ(face.SetTextParameter(n + 5, "x"), FF_FAIL);
  EXPECT_EQ(face.GetParameterDisplay(n), nullptr);
}

TEST_F(ParameterModelTest, ReadersRoundOptionsAndTestBooleans) {
  // The option reader rounds to the nearest value, where the stored selection truncates: 9.6 reads
  // as 10 and 9.4 as 9.
  face.SetFloatParameter(Index("Style"), 9.6f);
  EXPECT_EQ(host::ReadOption(face, "Style", -1), 10);
  face.SetFloatParameter(Index("Style"), 9.4f);
  EXPECT_EQ(host::ReadOption(face, "Style", -1), 9);
  // 0.3 reads as false through ReadBool, even though it is non-zero.
  face.SetFloatParameter(Index("Labels"), 0.3f);
  EXPECT_FALSE(host::ReadBool(face, "Labels", true));
  EXPECT_EQ(host::ReadFloat(face, "NoSuchParameter", 0.25f), 0.25f);
  EXPECT_EQ(face.findParam("style"), nullptr);  // exact, case-sensitive
}

TEST_F(ParameterModelTest, FreshInstanceDefaults) {
  EXPECT_EQ(host::ReadOption(face, "Style", -1), 9);
  EXPECT_EQ(host::ReadOption(face, "Palette", -1), 0);
  EXPECT_EQ(host::ReadOption(face, "Detection", -1), 1);
  EXPECT_TRUE(host::ReadBool(face, "Labels", false));
  EXPECT_TRUE(host::ReadBool(face, "Strict_Faces", false));
  EXPECT_EQ(host::ReadOption(face, "Label_Mode", -1), 0);
  EXPECT_EQ(host::ReadOption(face, "Font", -1), 0);
  EXPECT_EQ(host::ReadOption(face, "Scope", -1), 0);
  EXPECT_EQ(host::ReadOption(face, "Mask_Source", -1), 0);
  EXPECT_EQ(host::ReadOption(face, "Render_Scale", -1), 0);
  // There are 39 face parameters, the 6 brand parameters and 15 from the framework, 60 in all.
  EXPECT_EQ(face.GetNumParams(), 39u + 6u + 15u);
}

}  // namespace
