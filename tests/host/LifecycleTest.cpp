// Instance lifecycle through plugMain: failed initialisation, repeated release.
#include "FXBase.h"
#include "GLTest.h"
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
