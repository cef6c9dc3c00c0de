// Parameter values reach their uniforms, through the real entry point and frame.
#include "GLTest.h"
#include "Probe.h"

namespace {

class UniformPixelTest : public zoltest::GLTest {};

TEST_F(UniformPixelTest, ParameterValuesReachTheirUniforms) {
  zoltest::SetProbeShader(
      "void main() { fragColor = vec4(Flag ? 1.0 : 0.0, Amount, Caption + 0.5, Choice / 4.0); }\n");
  zolfx::RenderSession session(zoltest::ProbePlugin(), 8, 8);
  std::string error;
  ASSERT_TRUE(session.Start(error)) << error;
  Set(session, "Flag", 0.3f);  // any non-zero boolean arrives as true
  Set(session, "Amount", 0.25f);
  Set(session, "Caption", std::string("hello"));
  Set(session, "Choice", 2.0f);
  session.SetInput(zoltest::SolidImage(8, 8, 0, 0, 0));
  ASSERT_TRUE(session.RenderFrame(0.0));
  const auto pixels = session.ReadHostPixels();
  EXPECT_EQ(pixels[0], 255);
  EXPECT_NEAR(pixels[1], 64, 1);
  EXPECT_NEAR(pixels[2], 128, 1);  // a text parameter's uniform reads 0
  EXPECT_NEAR(pixels[3], 128, 1);
  Set(session, "Flag", 0.0f);
  ASSERT_TRUE(session.RenderFrame(1.0 / 60));
  EXPECT_EQ(session.ReadHostPixels()[0], 0);
  unsetenv("ZOL_PROBE_SHADER");
}

TEST_F(UniformPixelTest, TimeFollowsTheHostOnlyWhenTheHostAsksForIt) {
  // Red: time / 2000; green: 2 deltaTime.
  zoltest::SetProbeShader(
      "void main() { fragColor = vec4(clamp(time / 2000.0, 0.0, 1.0), clamp(deltaTime * 2.0, 0.0, 1.0), 0.0, 1.0); "
      "}\n");
  for (const bool hostTime : {true, false}) {
    if (hostTime)
      setenv("FX_HOST_TIME", "", 1);  // set, even empty, counts
    else
      unsetenv("FX_HOST_TIME");
    zolfx::RenderSession session(zoltest::ProbePlugin(), 4, 4);
    std::string error;
    ASSERT_TRUE(session.Start(error)) << error;
    session.SetInput(zoltest::SolidImage(4, 4, 0, 0, 0));
    ASSERT_TRUE(session.RenderFrame(1000.0));
    const auto first = session.ReadHostPixels();
    ASSERT_TRUE(session.RenderFrame(1000.25));
    const auto second = session.ReadHostPixels();
    if (hostTime) {
      EXPECT_NEAR(first[0], 128, 1);
      EXPECT_EQ(first[1], 255);  // the first frame's deltaTime is its time
      EXPECT_NEAR(second[0], 128, 1);
      EXPECT_NEAR(second[1], 128, 1);  // 0.25 s between the frames
    } else {
      // The clock: well under a second since the instance was made, whatever the host sends.
      EXPECT_EQ(first[0], 0);
      EXPECT_EQ(second[0], 0);
    }
  }
  unsetenv("FX_HOST_TIME");
  unsetenv("ZOL_PROBE_SHADER");
}

}  // namespace
