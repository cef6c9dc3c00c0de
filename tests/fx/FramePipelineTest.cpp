// The framework's frame through the real entry point: render scale, failures, clocks, pre pass.
#include "FXBase.h"
#include "GLTest.h"
#include "Pixels.h"
#include "Probe.h"

namespace {

// The fixture removes ZOL_PROBE_SHADER and ZOL_PROBE_PRE after every test, so a shader or
// pre-target setting from one test does not reach the next session started in the same process.
class FramePipelineTest : public zoltest::GLTest {
 protected:
  void TearDown() override {
    unsetenv("ZOL_PROBE_SHADER");
    unsetenv("ZOL_PROBE_PRE");
  }
  // Builds a session over the probe plugin with a w x h host viewport. A failed Start is only
  // recorded as a non-fatal failure with its error text, and the session is still returned.
  std::unique_ptr<zolfx::RenderSession> StartProbe(int w, int h) {
    auto s = std::make_unique<zolfx::RenderSession>(zoltest::ProbePlugin(), w, h);
    std::string error;
    EXPECT_TRUE(s->Start(error)) << error;
    return s;
  }
};

// Encodes `resolution` and a one-pixel checkerboard of the main pass's own pixels.
const char* kResolutionShader =
    "void main() {\n"
    "  float checker = mod(floor(gl_FragCoord.x) + floor(gl_FragCoord.y), 2.0);\n"
    "  fragColor = vec4(resolution.x / 2048.0, resolution.y / 2048.0, checker, 1.0);\n"
    "}\n";

// Red and green carry the resolution uniform. In integer maths 64 * 255 / 2048 = 7 and 32 * 255 /
// 2048 = 3, so at full scale the main pass sees the 64 x 32 host size. Blue along row 0 alternates
// 0 and 255 pixel by pixel, and that holds only if nothing is resampled.
TEST_F(FramePipelineTest, FullScaleDrawsStraightIntoTheHostFramebuffer) {
  zoltest::SetProbeShader(kResolutionShader);
  auto s = StartProbe(64, 32);
  Set(*s, "Render_Scale", std::string("Full"));
  s->SetInput(zoltest::SolidImage(64, 32, 0, 0, 0));
  ASSERT_TRUE(s->RenderFrame(0.0));
  const auto px = s->ReadHostPixels();
  EXPECT_NEAR(px[0], 64 * 255 / 2048, 1);
  EXPECT_NEAR(px[1], 32 * 255 / 2048, 1);
  for (int x = 0; x < 8; ++x) EXPECT_EQ(px[x * 4 + 2], (x % 2) ? 255 : 0) << x;  // no resampling
}

// At 50% of a 1920 x 1080 host the main pass sees 960 x 540, so red is 960 * 255 / 2048 = 119 and
// green is 540 * 255 / 2048 = 67. The 64 x 36 input does not set the render size.
TEST_F(FramePipelineTest, HalfScaleRendersSmallAndBlitsToFullSize) {
  zoltest::SetProbeShader(kResolutionShader);
  auto s = StartProbe(1920, 1080);
  Set(*s, "Render_Scale", std::string("50%"));
  s->SetInput(zoltest::SolidImage(64, 36, 0, 0, 0));
  ASSERT_TRUE(s->RenderFrame(0.0));
  const auto px = s->ReadHostPixels();
  ASSERT_EQ(px.size(), 1920u * 1080u * 4u);
  EXPECT_NEAR(px[0], 960 * 255 / 2048, 1);
  EXPECT_NEAR(px[1], 540 * 255 / 2048, 1);
  const size_t last = px.size() - 4;  // the blit fills the whole host viewport
  EXPECT_NEAR(px[last], 960 * 255 / 2048, 1);
  EXPECT_EQ(px[last + 3], 255);
}

TEST_F(FramePipelineTest, DefaultParametersReturnTheInput) {
  // A pass-through effect of each kind with every framework parameter at its default: keyed by
  // alpha or luma (both stabilise the input every frame) or full frame, over several frames.
  const zolfx::Image input = zolfx::Resize(zoltest::LoadSample("astronaut.jpg"), 160, 90);
  // ZOL_PROBE_KIND is set only around StartProbe, so each session picks up its kind when it
  // starts.
  for (const char* kind : {"0", "1", "2"}) {
    SCOPED_TRACE(std::string("EffectKind ") + kind);
    setenv("ZOL_PROBE_KIND", kind, 1);
    auto s = StartProbe(160, 90);
    unsetenv("ZOL_PROBE_KIND");
    s->SetInput(input);
    for (int frame = 0; frame < 4; ++frame) {
      ASSERT_TRUE(s->RenderFrame(frame / 60.0));
      EXPECT_LE(zoltest::MaxChannelDifference(s->ReadOutput(), input), 1) << "frame " << frame;
    }
  }
}

TEST_F(FramePipelineTest, TinyAndExtremeViewports) {
  struct Case {
    int w, h;
  };
  // A single pixel, a wide strip and a narrow column each render an 8 x 8 solid input, and the
  // first host pixel must keep its red 90 and blue 150.
  for (const Case& c : {Case{1, 1}, Case{4000, 100}, Case{3, 700}}) {
    auto s = StartSession(c.w, c.h);
    s->SetInput(zoltest::SolidImage(8, 8, 90, 120, 150));
    ASSERT_TRUE(s->RenderFrame(0.0)) << c.w << "x" << c.h;
    const auto px = s->ReadHostPixels();
    EXPECT_NEAR(px[0], 90, 1);
    EXPECT_NEAR(px[2], 150, 1);
  }
}

TEST_F(FramePipelineTest, FrameWithoutInputFailsAndTheNextWorks) {
  auto s = StartSession(32, 32);
  s->SetInput(zoltest::SolidImage(32, 32, 10, 200, 30));
  // With false as its last argument this is the frame without input, and it must fail. The next
  // frame, 1/60 s later, must still succeed and show the input's green 200.
  EXPECT_FALSE(s->RenderFrame(0.0, 120.0f, 0.0f, false));
  EXPECT_TRUE(s->RenderFrame(1.0 / 60, 120.0f, 0.0f, true));
  EXPECT_NEAR(s->ReadHostPixels()[1], 200, 1);
}

TEST_F(FramePipelineTest, BeatClockCountsBarsAcrossThePhaseWrap) {
  // Red is the bar count / 4 and green is the phase. At phase 0.98 red is 0 and green is 0.98 *
  // 255 ≈ 250. After the wrap to 0.02, red is 0.25 * 255 ≈ 64 and green is 0.02 * 255 ≈ 5.
  zoltest::SetProbeShader("void main() { fragColor = vec4(floor(beatClock) / 4.0, fract(beatClock), 0.0, 1.0); }\n");
  auto s = StartProbe(8, 8);
  s->SetInput(zoltest::SolidImage(8, 8, 0, 0, 0));
  ASSERT_TRUE(s->RenderFrame(0.0, 120.0f, 0.98f));
  auto px = s->ReadHostPixels();
  EXPECT_EQ(px[0], 0);
  EXPECT_NEAR(px[1], 250, 1);
  ASSERT_TRUE(s->RenderFrame(0.1, 120.0f, 0.02f));
  px = s->ReadHostPixels();
  EXPECT_NEAR(px[0], 64, 1);  // one bar elapsed: 1.02
  EXPECT_NEAR(px[1], 5, 1);
  ASSERT_TRUE(s->RenderFrame(0.2, 120.0f, 0.3f));  // a small step back is not a wrap
  ASSERT_TRUE(s->RenderFrame(0.3, 120.0f, 0.1f));
  EXPECT_NEAR(s->ReadHostPixels()[0], 64, 1);
}

TEST_F(FramePipelineTest, FrameIntervalFollowsHostTimeWithinItsClamps) {
  auto s = StartSession(32, 32);
  s->SetInput(zoltest::SolidImage(32, 32, 0, 0, 0));
  auto* fx = dynamic_cast<FXBase*>(static_cast<CFFGLPlugin*>(s->Instance()));
  ASSERT_NE(fx, nullptr);
  struct Step {
    double time;
    float dt;
  };
  // The first frame reads 1/60 s. At 10.02 the interval follows the host's 0.02 s step. No change
  // in time, and a jump back to 9.0, both give 1/60. A 0.001 s step is raised to 1/240, a jump of
  // about 3 s is capped at 1/15, and 0.05 s is kept as it is.
  const Step steps[] = {{10.0, 1 / 60.0f},  {10.02, 0.02f},   {10.02, 1 / 60.0f}, {9.0, 1 / 60.0f},
                        {9.001, 1 / 240.0f}, {12.0, 1 / 15.0f}, {12.05, 0.05f}};
  for (const Step& st : steps) {
    ASSERT_TRUE(s->RenderFrame(st.time));
    EXPECT_NEAR(fx->FrameInterval(), st.dt, 1e-5) << st.time;
  }
}

TEST_F(FramePipelineTest, FixedPreTargetIsAFullFloatTable) {
  // The pre pass writes per-cell values beyond the 8-bit range; the main pass reads them back.
  zoltest::SetProbeShader(
      "vec4 fxPre(vec2 uv) { return vec4(floor(uv * vec2(40.0, 24.0)) * 1000.0 + 0.125, -3.5, 1.0); }\n"
      "void main() {\n"
      "  vec4 cell = preCell(vec2(3.5 / 40.0, 2.5 / 24.0));\n"
      "  fragColor = vec4(cell.x == 3000.125 ? 1.0 : 0.0, cell.y == 2000.125 ? 1.0 : 0.0,\n"
      "                   cell.z == -3.5 ? 1.0 : 0.0, preTexel.x == 1.0 / 40.0 ? 1.0 : 0.0);\n"
      "}\n");
  // The main pass samples the centre of cell (3, 2) and needs x 3000.125, y 2000.125 and z -3.5
  // exactly, together with a texel width of 1/40 taken from the table rather than from the 64 x 48
  // render.
  setenv("ZOL_PROBE_PRE", "40x24", 1);
  auto s = StartProbe(64, 48);
  s->SetInput(zoltest::SolidImage(64, 48, 0, 0, 0));
  ASSERT_TRUE(s->RenderFrame(0.0));
  const auto px = s->ReadHostPixels();
  EXPECT_EQ(px[0], 255);
  EXPECT_EQ(px[1], 255);
  EXPECT_EQ(px[2], 255);
  EXPECT_EQ(px[3], 255);
}

TEST_F(FramePipelineTest, ScaledPreTargetFollowsTheRenderSize) {
  zoltest::SetProbeShader(
      "vec4 fxPre(vec2 uv) { return vec4(uv, 0.0, 1.0); }\n"
      "void main() { fragColor = vec4(1.0 / preTexel / 2048.0, 0.0, 1.0); }\n");
  // 1 / preTexel is the pre target's size. Red 1280 * 255 / 2048 = 159 and green 720 * 255 / 2048
  // = 89 show that it matches the 1280 x 720 render.
  setenv("ZOL_PROBE_PRE", "scaled", 1);
  auto s = StartProbe(1280, 720);
  s->SetInput(zoltest::SolidImage(16, 9, 0, 0, 0));
  ASSERT_TRUE(s->RenderFrame(0.0));
  const auto px = s->ReadHostPixels();
  EXPECT_NEAR(px[0], 1280 * 255 / 2048, 1);
  EXPECT_NEAR(px[1], 720 * 255 / 2048, 1);
}

}  // namespace
