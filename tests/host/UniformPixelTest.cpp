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

}  // namespace
