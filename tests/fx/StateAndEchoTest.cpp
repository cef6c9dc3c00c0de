// The state pass and the echo frames through real pixels: probe effects that enable them show
// what the main pass receives.
#include <cstdlib>
#include <string>

#include "GLTest.h"
#include "Pixels.h"
#include "Probe.h"

namespace {

using zoltest::HostPicture;
using zoltest::ToByte;

class StateAndEchoTest : public zoltest::ProbeTest {
 protected:
  void TearDown() override {
    ProbeTest::TearDown();
    unsetenv("ZOL_PROBE_STATE");
    unsetenv("ZOL_PROBE_ECHO");
  }
};

TEST_F(StateAndEchoTest, StateRunsItsIterationsAndRestartsWhenTheClockBreaks) {
  // Each iteration adds 1 to the memory and records its number and stateDt; the main pass shows
  // r = count / 16, g = the last iteration / 4, b = stateDt in 60ths / 4.
  const char* shader =
      "vec4 fxState(vec2 p) { return vec4(stateCell(p).r + 1.0, float(stateIter), stateDt * 60.0, 1.0); }\n"
      "void main() {\n"
      "  vec4 s = stateCell(i_uv / maxUV);\n"
      "  fragColor = vec4(s.r / 16.0, s.g / 4.0, s.b / 4.0, 1.0);\n"
      "}\n";
  setenv("ZOL_PROBE_STATE", "3", 1);
  auto s = StartProbe(shader, 24, 16);
  const zolfx::Image input = zoltest::SolidImage(24, 16, 0, 0, 0);
  struct Step {
    double time;
    int count;       // the memory after this frame's three iterations
    float dtFrames;  // stateDt in 60ths of a second
  };
  const Step steps[] = {
      {0.0, 3, 1.0f},       // fresh memory
      {1 / 60.0, 6, 1.0f},  // three more
      {3 / 60.0, 9, 2.0f},  // a frame interval of 1/30 s
      {1 / 60.0, 3, 1.0f},  // host time jumps back: the memory restarts
      {2 / 60.0, 6, 1.0f},  //
      {1.5, 3, 1.0f},       // a pause of more than a second restarts it too
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("time " + std::to_string(step.time));
    const HostPicture out = Render(*s, input, step.time);
    EXPECT_NEAR(out.Byte(12, 8, 0), ToByte(step.count / 16.0f), 1);
    EXPECT_NEAR(out.Byte(12, 8, 1), ToByte(2 / 4.0f), 1);  // iterations 0, 1, 2
    EXPECT_NEAR(out.Byte(12, 8, 2), ToByte(step.dtFrames / 4.0f), 1);
  }
}

TEST_F(StateAndEchoTest, EchoFramesRepeatTheOlderAndRefillAfterAJumpBack) {
  // Two echo frames, one captured every 0.1 s. Left pixel: red of echoTex0, echoTex1, echoTex3;
  // right pixel: the ages of echoTex0 and echoTex1 and echoCount / 8.
  const char* shader =
      "void main() {\n"
      "  vec2 p = i_uv / maxUV;\n"
      "  if (p.x < 0.5) fragColor = vec4(echoAt(0, p).r, echoAt(1, p).r, echoAt(3, p).r, 1.0);\n"
      "  else fragColor = vec4(echoAge.x, echoAge.y, float(echoCount) / 8.0, 1.0);\n"
      "}\n";
  setenv("ZOL_PROBE_ECHO", "2", 1);
  auto s = StartProbe(shader, 2, 1);
  struct Step {
    double time;
    int red;                   // the input's red this frame
    int newest, older, third;  // red of echoTex0, echoTex1, echoTex3
    float ageNewest, ageOlder;
  };
  const Step steps[] = {
      {0.00, 40, 40, 40, 40, 0.0f, 0.0f},       // first capture fills both frames
      {0.05, 80, 40, 40, 40, 0.05f, 0.05f},     // too soon for the next capture
      {0.15, 120, 120, 40, 40, 0.0f, 0.15f},    //
      {0.30, 160, 160, 120, 120, 0.0f, 0.15f},  // echoTex2 and 3 repeat the older frame
      {0.10, 200, 200, 200, 200, 0.0f, 0.0f},   // host time jumps back: refilled
      {2.00, 220, 220, 220, 220, 0.0f, 0.0f},   // a pause of more than 1.5 s: refilled
  };
  for (const Step& step : steps) {
    SCOPED_TRACE("time " + std::to_string(step.time));
    const HostPicture out = Render(*s, zoltest::SolidImage(2, 1, step.red, 0, 0), step.time);
    EXPECT_EQ(out.Byte(0, 0, 0), step.newest);
    EXPECT_EQ(out.Byte(0, 0, 1), step.older);
    EXPECT_EQ(out.Byte(0, 0, 2), step.third);
    EXPECT_NEAR(out.Byte(1, 0, 0), ToByte(step.ageNewest), 1);
    EXPECT_NEAR(out.Byte(1, 0, 1), ToByte(step.ageOlder), 1);
    EXPECT_NEAR(out.Byte(1, 0, 2), ToByte(2 / 8.0f), 1);
  }
}

}  // namespace
