// Shader assembly: safe-call rewriting, switches, variants and the framework parameter block.
#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "FXBase.h"
#include "ShaderAssembly.h"

namespace {

// A listed builtin becomes its fx form only when it is a whole identifier followed by spaces or
// tabs and then '('. It stays unchanged after a letter, '_' or '.', when it is part of a longer
// name such as powpow, pow2 or inversesqrt, when it is already fxPow, when a newline comes before
// '(', or when it is not called at all. Nested calls are each rewritten.
TEST(RewriteSafeCallsTest, RewritesOnlyRealCalls) {
  struct Case {
    const char* in;
    const char* out;
  };
  const Case cases[] = {
      {"pow(a, b)", "fxPow(a, b)"},
      {"x = pow (a, b);", "x = fxPow (a, b);"},
      {"x = pow\t(a, b);", "x = fxPow\t(a, b);"},
      {"mypow(a, b)", "mypow(a, b)"},
      {"v.pow(a)", "v.pow(a)"},
      {"_sqrt(a)", "_sqrt(a)"},
      {"pow\n(a, b)", "pow\n(a, b)"},
      {"float pow", "float pow"},
      {"pow  ", "pow  "},
      {"inversesqrt(x)", "inversesqrt(x)"},
      {"log2(x) + log(y)", "fxLog2(x) + fxLog(y)"},
      {"smoothstep(0.0, 1.0, x)", "fxSmoothstep(0.0, 1.0, x)"},
      {"normalize(v)*sqrt(d)", "fxNormalize(v)*fxSqrt(d)"},
      {"atan(y, x)", "fxAtan(y, x)"},
      {"(pow(pow(a,b),c))", "(fxPow(fxPow(a,b),c))"},
      {"fxPow(a, b)", "fxPow(a, b)"},
      {"powpow(a)", "powpow(a)"},
      {"pow2(a)", "pow2(a)"},
      {"", ""},
  };
  for (const Case& c : cases) EXPECT_EQ(fx::RewriteSafeCalls(c.in), c.out) << c.in;
}

// Inertia is wanted by default. A lowercase "no inertia" in a comment, or a use of bodyVel, turns
// it off, while a capitalised Inertia on its own does not.
TEST(ShaderAssemblyTest, GenericInertiaDetection) {
  EXPECT_TRUE(fx::WantsGenericInertia("void main() { fragColor = vec4(1.0); }"));
  EXPECT_FALSE(fx::WantsGenericInertia("// cards stay put, no inertia sway\nvoid main() {}"));
  EXPECT_FALSE(fx::WantsGenericInertia("vec2 v = bodyVel(uv);"));
  EXPECT_TRUE(fx::WantsGenericInertia("// Inertia is capitalised here\n"));
}

TEST(ShaderAssemblyTest, MainTextRenamesMainAndEveryIUv) {
  fx::MainSwitches s;
  s.genericInertia = true;
  s.brand = true;
  const std::string text = fx::AssembleMainText(
      "void main() { vec2 i_uvx = i_uv; fragColor = texture(inputTexture, i_uv); }\nvoid main() {}", s);
  // rfind(x, 0) == 0 checks a prefix: the four switch defines in a fixed order, then the fxUV and
  // fxUV0 globals and the revealField sampler. i_uv is replaced even inside i_uvx, and only the
  // first main is renamed.
  EXPECT_EQ(text.rfind("#define FX_GENERIC_INERTIA 1\n#define FX_MAKE_3D 0\n#define FX_MOTION_REVEAL 0\n"
                       "#define FX_BRAND 1\nvec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n",
                       0),
            0u);
  EXPECT_NE(text.find("void fxMainZol() { vec2 fxUVx = fxUV; fragColor = texture(inputTexture, fxUV); }"),
            std::string::npos);
  EXPECT_NE(text.find("\nvoid main() {}"), std::string::npos);  // only the first main is renamed
  EXPECT_EQ(text.find("fxPre("), std::string::npos);
}

// A specialised text is the main text with its own switches, then the fixed parameters, which read
// back as the same floats.
TEST(ShaderAssemblyTest, SpecialisedTextFixesSwitchesAndParameters) {
  const std::string source = "void main() { fragColor = texture(inputTexture, i_uv) * Amount; }";
  fx::Specialisation s;
  s.switches.make3D = true;
  s.brandLogo = false;
  s.constants = {{"Style", fx::FloatLiteral(2.0f)}, {"Labels", "false"}};
  // FX_NO_BRAND_LOGO 1 appears when the logo is off, followed by one define per constant in the
  // given order. From the fxUV declaration onward, the text must equal the general main text built
  // with the same switches.
  const std::string text = fx::AssembleSpecialisedText(source, s);
  EXPECT_EQ(text.rfind("#define FX_GENERIC_INERTIA 0\n#define FX_MAKE_3D 1\n#define FX_MOTION_REVEAL 0\n"
                       "#define FX_BRAND 0\n#define FX_NO_BRAND_LOGO 1\n#define Style (2.0)\n#define Labels false\n"
                       "vec2 fxUV = vec2(0.0);\n",
                       0),
            0u);
  const std::string general = fx::AssembleMainText(source, s.switches);
  EXPECT_EQ(text.substr(text.find("vec2 fxUV = ")), general.substr(general.find("vec2 fxUV = ")));

  // Each literal, with its parentheses removed, must parse back to the exact float. 16777217.0f is
  // already the float 16777216.
  for (float value : {0.0f, -0.0f, 1.0f, -3.0f, 0.1f, 2.7f, 1e-7f, 3.4e38f, 16777217.0f, -1e-30f}) {
    const std::string literal = fx::FloatLiteral(value);
    ASSERT_GE(literal.size(), 3u);
    EXPECT_NE(literal.find_first_of(".e"), std::string::npos) << literal;  // a float literal in GLSL
    EXPECT_EQ(std::stof(literal.substr(1, literal.size() - 2)), value) << literal;
  }
  EXPECT_EQ(fx::FloatLiteral(std::numeric_limits<float>::infinity()), "");
  EXPECT_EQ(fx::FloatLiteral(std::numeric_limits<float>::quiet_NaN()), "");
}

// The pre variant starts with FX_PRE 1 and the shared globals. It keeps i_uv inside the renamed
// main, still rewrites safe calls, and clamps fxPre at i_uv / maxUV to ±65000. The state variant
// clamps fxState to 0..65000.
TEST(ShaderAssemblyTest, PassVariantsKeepIUvAndCallTheirEntry) {
  const std::string source = "vec4 fxPre(vec2 uv) { return vec4(pow(uv.x, 2.0)); }\nvoid main() { fragColor = "
                             "texture(inputTexture, i_uv); }";
  const std::string pre = fx::AssemblePassText(source, fx::PassVariant::Pre);
  EXPECT_EQ(pre.rfind("#define FX_PRE 1\nvec2 fxUV = vec2(0.0);\nvec2 fxUV0 = vec2(0.0);\nuniform sampler2D revealField;\n", 0), 0u);
  EXPECT_NE(pre.find("void fxUnusedMainZol() { fragColor = texture(inputTexture, i_uv); }"), std::string::npos);
  EXPECT_NE(pre.find("fxPow(uv.x, 2.0)"), std::string::npos);
  EXPECT_NE(pre.find("clamp( fxPre( i_uv / maxUV ), vec4( -65000.0 ), vec4( 65000.0 ) )"), std::string::npos);
  EXPECT_EQ(pre.find("FX_MAKE_3D"), std::string::npos);
  const std::string state = fx::AssemblePassText(source, fx::PassVariant::State);
  EXPECT_EQ(state.rfind("#define FX_STATE 1\n", 0), 0u);
  EXPECT_NE(state.find("clamp( fxState( i_uv / maxUV ), vec4( 0.0 ), vec4( 65000.0 ) )"), std::string::npos);
}

// An effect as the framework's users write one.
class AssemblyProbe : public FXBase {
 public:
  // The effect's own parameters and EnablePre come before AssembleEffectShader, so the framework's
  // block follows them in the parameter list.
  AssemblyProbe(bool ownMotion, bool make3D, int material, EffectKind kind, bool pre, const char* source) {
    AddParam<ffglqs::ParamRange>("My_Amount", 0.5f, 0.0f, 1.0f);
    if (ownMotion) AddParam<ffglqs::ParamRange>("Motion_Sens", 0.5f, 0.0f, 1.0f);
    if (pre) EnablePre();
    AssembleEffectShader(source, make3D, material, kind);
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> n;
    for (const auto& p : GetParams()) n.push_back(p->GetName());
    return n;
  }
};

// With no Motion_Sens of its own, the effect gets the framework's motion block and the motion
// reveal switch. Display names turn '_' into a space, pre and state sources stay empty, and
// material 4 is kept.
TEST(ShaderAssemblyTest, FrameworkParametersFollowTheEffectsOwn) {
  AssemblyProbe probe(false, true, 4, kFullFrameEffect, false, "void main() {}");
  const std::vector<std::string> expected = {"My_Amount", "Motion_Mode", "Motion",   "Motion_Sens", "Motion_Decay",
                                             "Studio_3D", "Debris",      "Collide",  "Ground",      "Material",
                                             "Edge_Smooth", "Inertia",   "Scope",    "Mask_Source", "Luma_Key",
                                             "Render_Scale"};
  EXPECT_EQ(probe.Names(), expected);
  EXPECT_TRUE(probe.OwnsMotion());
  EXPECT_EQ(probe.findParam("My_Amount")->GetDisplayName(), "My Amount");
  EXPECT_EQ(probe.findParam("Motion_Sens")->GetDisplayName(), "Motion Sens");
  EXPECT_NE(probe.GetFragmentShader().find("#define FX_MOTION_REVEAL 1"), std::string::npos);
  EXPECT_NE(probe.BuildFragmentSource(probe.GetFragmentShader()).find("uniform float Studio_3D;"), std::string::npos);
  EXPECT_TRUE(probe.PreSource().empty());
  EXPECT_TRUE(probe.StateSource().empty());
  EXPECT_EQ(probe.AutoMaterial(), 4);
}

// Because the effect owns Motion_Sens, Debris is the third name. The enabled pre gives a pre
// source, and material 42 comes back as 9.
TEST(ShaderAssemblyTest, EffectOwningMotionSensGetsNoMotionBlock) {
  AssemblyProbe probe(true, false, 42, kPersonAlphaEffect, true, "vec4 fxPre(vec2 uv) { return vec4(0.0); }");
  const auto names = probe.Names();
  EXPECT_EQ(names[2], "Debris");  // no motion parameters and no Studio_3D
  EXPECT_EQ(std::count(names.begin(), names.end(), "Motion_Mode"), 0);
  EXPECT_FALSE(probe.OwnsMotion());
  EXPECT_NE(probe.GetFragmentShader().find("#define FX_MOTION_REVEAL 0"), std::string::npos);
  EXPECT_NE(probe.GetFragmentShader().find("#define FX_MAKE_3D 0"), std::string::npos);
  EXPECT_FALSE(probe.PreSource().empty());
  EXPECT_EQ(probe.AutoMaterial(), 9);
}

TEST(ShaderAssemblyTest, EffectKindChoosesMaskDefaults) {
  struct Case {
    EffectKind kind;
    float scope, source;
  };
  // Alpha keying defaults to scope 1 and mask source 0, luma keying to 1 and 1, and full frame to
  // 0 and 0.
  for (const Case& c : {Case{kPersonAlphaEffect, 1, 0}, Case{kPersonLumaEffect, 1, 1}, Case{kFullFrameEffect, 0, 0}}) {
    AssemblyProbe probe(false, false, 0, c.kind, false, "void main() {}");
    EXPECT_EQ(probe.findParam("Scope")->GetDefault(), c.scope) << c.kind;
    EXPECT_EQ(probe.findParam("Mask_Source")->GetDefault(), c.source) << c.kind;
  }
}

TEST(FrameGeometryTest, RenderScaleFactors) {
  struct Case {
    int option, w, h;
    float factor;
  };
  // Option 0 keeps full scale up to 4000 x 2160, and also for 0 x 0 and 1 x 1, but halves 7680 x
  // 4320. Options 1, 2 and 3 give 1.0, 0.75 and 0.5 at the sizes tested, and option 7 gives 0.5.
  const Case cases[] = {{0, 3840, 2160, 1.0f}, {0, 7680, 4320, 0.5f}, {0, 4000, 2160, 1.0f}, {0, 1920, 1080, 1.0f},
                        {0, 1, 1, 1.0f},       {0, 0, 0, 1.0f},       {1, 7680, 4320, 1.0f}, {2, 640, 480, 0.75f},
                        {3, 1920, 1080, 0.5f}, {7, 7680, 4320, 0.5f}};
  for (const Case& c : cases)
    EXPECT_NEAR(FXBase::RenderScaleFactor(c.option, c.w, c.h), c.factor, 1e-6) << c.option << " " << c.w;
}

TEST(FrameGeometryTest, PreTargetSizes) {
  struct Case {
    int rw, rh, unclamped;
    float scale;
    double budget;
    int fw, fh, w, h;
  };
  // 1920 x 1080 at scale 0.5 would be 960 x 540, but it is raised to 720 rows. 3840 x 2160 at 0.5
  // is 1920 x 1080 = 2,073,600 pixels, twice the 1,036,800 budget, and 1357 x 763 is each side
  // times about 0.707. Pictures of at most 720 rows keep their render size.
  const Case cases[] = {
      {1920, 1080, 1080, 0.5f, 1036800, 0, 0, 1280, 720},  // at least 720 rows
      {1280, 720, 720, 0.5f, 1036800, 0, 0, 1280, 720},    // small pictures keep the render size
      {3840, 2160, 2160, 0.5f, 1036800, 0, 0, 1357, 763},  // then the pixel budget applies
      {640, 360, 360, 0.5f, 1036800, 0, 0, 640, 360},
      {16, 16, 1, 0.5f, 1036800, 0, 0, 16, 16},
      {1920, 1080, 1080, 0.5f, 1036800, 40, 24, 40, 24},  // a fixed size wins
  };
  for (const Case& c : cases) {
    int w = 0, h = 0;
    FXBase::PreTargetSize(c.rw, c.rh, c.unclamped, c.scale, c.budget, c.fw, c.fh, w, h);
    EXPECT_EQ(w, c.w) << c.rw << "x" << c.rh;
    EXPECT_EQ(h, c.h) << c.rw << "x" << c.rh;
  }
}

}  // namespace
