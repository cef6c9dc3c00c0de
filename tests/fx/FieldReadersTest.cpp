// Which analysis fields an effect's text reads: a field nobody reads is not computed, so a reader
// that goes unnoticed would see a stale field.
#include <gtest/gtest.h>

#include <string>

#include "AnalysisFields.h"

namespace {

// Each case pairs an effect's text with whether it reads the mask, motion and physics fields, and
// all three readers are checked on every text.
TEST(FieldReadersTest, EffectTextNamesTheFieldsItReads) {
  struct Case {
    const char* text;
    bool mask, motion, physics;
  };
  // Calls still count with a space before the bracket, and the 3D and rim helpers count as mask
  // reads; make3DPM counts as both mask and physics. Names that merely contain "field", such as
  // fieldTexel, myfield, field_x or subfield, must not count.
  const Case cases[] = {
      {"void main() { fragColor = texture(inputTexture, i_uv); }", false, false, false},
      {"vec4 f = field(p);", true, false, false},
      {"vec4 f = field (p);", true, false, false},
      {"float r=field(p).r;", true, false, false},
      {"vec2 g = fieldGrad(p, 2);", true, false, false},
      {"vec4 m = texture(maskField, p);", true, false, false},
      {"c = vol3D(c, uv, 1.0);", true, false, false},
      {"c = vol3DPM(c, uv, 1.0);", true, false, false},
      {"vec4 t = rimTube3(uv, 1.0, a, b, c, 0.5, 0.2, 0.1);", true, false, false},
      {"c = make3DPM(c, uv, 1.0, 0.5, 0.5);", true, false, true},
      {"vec4 fxPre(vec2 p) { return field(p); }\nvoid main() {}", true, false, false},
      {"vec4 fxState(vec2 p) { return vec4(fieldGrad(p, 1), 0.0, 1.0); }\nvoid main() {}", true, false, false},
      {"vec2 t = fieldTexel; float myfield = 1.0; float field_x = subfield(p);", false, false, false},
      {"float m = motionAt(p).r;", false, true, false},
      {"vec4 m = texture(motionField, p);", false, true, false},
      {"vec2 v = bodyVel(p);", false, false, true},
      {"vec2 d = inertiaP(p);", false, false, true},
      {"vec4 s = texture(physField, p);", false, false, true},
  };
  for (const Case& c : cases) {
    const std::string text = c.text;
    // The three readers are independent, so one text may set any combination; streaming the text
    // into the failure message shows which case failed.
    EXPECT_EQ(fx::AnalysisFields::TextReadsMaskField(text), c.mask) << text;
    EXPECT_EQ(fx::AnalysisFields::TextReadsMotionField(text), c.motion) << text;
    EXPECT_EQ(fx::AnalysisFields::TextReadsPhysics(text), c.physics) << text;
  }
}

}  // namespace
