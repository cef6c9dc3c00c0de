#pragma once
// Running fragment code through the framework with the probe plug-in (tests/fixtures/ProbeEffect.cpp).
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>

#include "GLTest.h"
#include "Pixels.h"
#include "PluginClient.h"

namespace zoltest {

// The probe plug-in, loaded once per test process.
inline const zolfx::PluginClient& ProbePlugin() {
  static zolfx::PluginClient client = [] {
    zolfx::PluginClient c;
    std::string error;
    if (!c.Load(ZOL_PROBE_PATH, error)) std::abort();
    return c;
  }();
  return client;
}

// Sets the probe's effect text for the instances made from now on. CTest runs tests as parallel
// processes, so each process writes its own file.
inline void SetProbeShader(const std::string& text) {
  const std::string path = testing::TempDir() + "zol_probe_shader_" + std::to_string(getpid()) + ".glsl";
  std::ofstream(path) << text;
  setenv("ZOL_PROBE_SHADER", path.c_str(), 1);
}

// A GL test whose instances are probes drawing straight into the host framebuffer.
class ProbeTest : public GLTest {
 protected:
  void TearDown() override { unsetenv("ZOL_PROBE_SHADER"); }

  // An instance running the effect text `shader` at full render scale.
  std::unique_ptr<zolfx::RenderSession> StartProbe(const std::string& shader, int w, int h) {
    SetProbeShader(shader);
    auto s = std::make_unique<zolfx::RenderSession>(ProbePlugin(), w, h);
    std::string error;
    EXPECT_TRUE(s->Start(error)) << error;
    Set(*s, "Render_Scale", std::string("Full"));
    return s;
  }

  // One frame at host time `seconds`, read back as the host sees it.
  HostPicture Render(zolfx::RenderSession& s, const zolfx::Image& input, double seconds) {
    s.SetInput(input);
    EXPECT_TRUE(s.RenderFrame(seconds));
    return {s.ReadHostPixels(), s.Width()};
  }
};

}  // namespace zoltest
