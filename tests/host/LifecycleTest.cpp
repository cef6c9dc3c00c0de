// Instance lifecycle through plugMain: failed initialisation, repeated release.
#include "FXBase.h"
#include "GLBindings.h"
#include "GLTest.h"
#include "HostFrame.h"
#include "Probe.h"

namespace {

class LifecycleTest : public zoltest::GLTest {};

TEST_F(LifecycleTest, ProgramThatDoesNotCompileFailsInstantiation) {
  // The main program, and the pre and state programs an effect enables, are all compiled at GL
  // initialisation; any one failing fails it.
  struct Case {
    const char* what;
    const char* shader;
    const char* variable;
    const char* value;
  };
  const Case cases[] = {
      // Without a main function the wrapper calls an undeclared fxMainZol.
      {"main", "vec4 shade() { return vec4(1.0); }\n", nullptr, nullptr},
      // The pre and state entries call fxPre and fxState, which these effects lack.
      {"pre", "void main() { fragColor = vec4(1.0); }\n", "ZOL_PROBE_PRE", "8x8"},
      {"state", "void main() { fragColor = vec4(1.0); }\n", "ZOL_PROBE_STATE", "1"},
  };
  FFGLViewportStruct vp{0, 0, 64, 64};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    zoltest::SetProbeShader(c.shader);
    if (c.variable) setenv(c.variable, c.value, 1);
    const FFMixed r = zoltest::ProbePlugin().CallPtr(FF_INSTANTIATE_GL, &vp);
    EXPECT_EQ(r.UIntValue, FF_FAIL);
    if (c.variable) unsetenv(c.variable);
    unsetenv("ZOL_PROBE_SHADER");
    // The next instantiation with a good shader works.
    FFInstanceID ok = zoltest::ProbePlugin().Instantiate(vp);
    ASSERT_NE(ok, nullptr);
    zoltest::ProbePlugin().Deinstantiate(ok);
  }
}

// Faults thrown inside the plug-in stop at plugMain: the call fails the way its kind fails and the
// plug-in goes on working.
class FaultBarrierTest : public LifecycleTest {
 protected:
  void TearDown() override {
    unsetenv("ZOL_PROBE_THROW");
    zoltest::ProbePlugin().Deinitialise();
  }
};

TEST_F(FaultBarrierTest, AFactoryThatThrowsFailsEveryCallThatNeedsIt) {
  const auto& probe = zoltest::ProbePlugin();
  probe.Deinitialise();
  setenv("ZOL_PROBE_THROW", "factory", 1);
  EXPECT_EQ(probe.CallU(FF_INITIALISE_V2, 0).UIntValue, FF_FAIL);
  EXPECT_EQ(probe.CallU(FF_GET_NUM_PARAMETERS, 0).UIntValue, FF_FAIL);
  EXPECT_EQ(probe.CallU(FF_GET_PARAMETER_NAME, 0).PointerValue, nullptr);
  EXPECT_EQ(probe.CallU(FF_GET_PLUGIN_CAPS, FF_CAP_SETTIME).UIntValue, FF_FAIL);
  FFGLViewportStruct vp{0, 0, 32, 32};
  EXPECT_EQ(probe.CallPtr(FF_INSTANTIATE_GL, &vp).UIntValue, FF_FAIL);
  unsetenv("ZOL_PROBE_THROW");
  EXPECT_EQ(probe.CallU(FF_INITIALISE_V2, 0).UIntValue, FF_SUCCESS);
  EXPECT_GT(probe.CallU(FF_GET_NUM_PARAMETERS, 0).UIntValue, 4u);
}

TEST_F(FaultBarrierTest, AThreadThatCannotStartFailsInstantiationAndLeavesNothing) {
  const auto& probe = zoltest::ProbePlugin();
  const int threadsBefore = zoltest::OwnThreadCount();
  setenv("ZOL_PROBE_THROW", "ready", 1);
  FFGLViewportStruct vp{0, 0, 32, 32};
  EXPECT_EQ(probe.CallPtr(FF_INSTANTIATE_GL, &vp).UIntValue, FF_FAIL);
  EXPECT_EQ(zoltest::OwnThreadCount(), threadsBefore);
  unsetenv("ZOL_PROBE_THROW");
  FFInstanceID ok = probe.Instantiate(vp);
  ASSERT_NE(ok, nullptr);
  probe.Deinstantiate(ok);
}

TEST_F(FaultBarrierTest, AFrameThatThrowsFailsRestoresTheHostStateAndTheNextFrameWorks) {
  const auto& probe = zoltest::ProbePlugin();
  setenv("ZOL_PROBE_THROW", "frame", 1);
  FFGLViewportStruct vp{0, 0, 32, 24};
  FFInstanceID instance = probe.Instantiate(vp);
  ASSERT_NE(instance, nullptr);
  zoltest::HostFrame host(zoltest::SolidImage(32, 24, 200, 100, 50));
  zoltest::GLBindings before;
  EXPECT_FALSE(host.Process(probe, instance, 0.0, &before));
  zoltest::ExpectHostBindings(before, zoltest::GLBindings::Now(), "after the failed frame");
  EXPECT_TRUE(host.Process(probe, instance, 1.0 / 60, &before));
  zoltest::ExpectHostBindings(before, zoltest::GLBindings::Now(), "after the next frame");
  const std::vector<uint8_t> pixels = host.Pixels();
  EXPECT_EQ(std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4), (std::vector<uint8_t>{200, 100, 50, 255}));
  probe.Deinstantiate(instance);
}

TEST_F(LifecycleTest, FaceInstanceSurvivesRepeatedRelease) {
  auto session = StartSession(64, 48);
  session->SetInput(zoltest::SolidImage(64, 48, 200, 100, 50));
  ASSERT_TRUE(session->RenderFrame(0.0));
  auto* plugin = static_cast<CFFGLPlugin*>(session->Instance());
  EXPECT_EQ(plugin->DeInitGL(), FF_SUCCESS);
  EXPECT_EQ(plugin->DeInitGL(), FF_SUCCESS);
  // The session's destructor deinstantiates, releasing a third time.
}

// The shader cache would replay a compile without its messages, so this one compiles afresh.
class ColdCompileTest : public zoltest::GLTest {
 protected:
  static void SetUpTestSuite() {
    setenv("MESA_SHADER_CACHE_DISABLE", "true", 1);
    zoltest::GLTest::SetUpTestSuite();
  }
};

TEST_F(ColdCompileTest, FaceShaderCompilesWithoutWarnings) {
  auto session = StartSession(64, 48);
  const auto& face = *static_cast<ffglqs::Plugin*>(static_cast<CFFGLPlugin*>(session->Instance()));
  ASSERT_TRUE(face.MainProgram().IsValid());
  EXPECT_EQ(face.MainProgram().CompileLog(), "");
}

TEST_F(LifecycleTest, ManyInstancesComeAndGo) {
  for (int i = 0; i < 20; ++i) {
    auto session = StartSession(32, 32);
    session->SetInput(zoltest::SolidImage(32, 32, 10, 20, 30));
    ASSERT_TRUE(session->RenderFrame(i / 60.0));
  }
}

}  // namespace
