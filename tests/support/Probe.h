#pragma once
// Running fragment code through the framework with the probe plug-in (tests/fixtures/ProbeEffect.cpp).
#include <cstdlib>
#include <fstream>
#include <string>

#include <unistd.h>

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

// Sets the probe's effect text for the instances made from now on. The file is this process's own:
// test processes run side by side (and other checkouts' tests share the temporary folder).
inline void SetProbeShader(const std::string& text) {
  const std::string path = testing::TempDir() + "zol_probe_shader_" + std::to_string(getpid()) + ".glsl";
  std::ofstream(path) << text;
  setenv("ZOL_PROBE_SHADER", path.c_str(), 1);
}

}  // namespace zoltest
