/*
 * Shared GL test helpers, each turning a failure into a test failure. They cover a client attached
 * to the plug-in entry point linked into this executable, one headless EGL context made when the
 * first GLTest suite starts, sessions and parameter setters, a thread counter read from /proc, and
 * generators for solid and disc pictures. The client and the context are each built once and then
 * reused by every later test in the process.
 */
#include "GLTest.h"

#include <dirent.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>

#include "PluginRegistration.h"

namespace zoltest {

const zolfx::PluginClient& InProcessPlugin() {
  // A function-local static is built on the first call, and C++ runs its initialisation only once
  // even when several threads call at the same time.
  static zolfx::PluginClient client = [] {
    zolfx::PluginClient c;
    c.Attach(&plugMain);
    return c;
  }();
  return client;
}

std::string SourcePath(const std::string& relative) { return std::string(ZOL_SOURCE_DIR) + "/" + relative; }

zolfx::Image LoadSample(const std::string& name) {
  zolfx::Image img;
  std::string error;
  EXPECT_TRUE(zolfx::LoadImage(SourcePath("samples/" + name), img, error)) << error;
  return img;
}

void GLTest::SetUpTestSuite() {
  // Made once and never torn down: the GL driver stays loaded until the process ends, so a leak
  // report can name the driver's own allocations (and the sanitizer build suppresses those).
  static zolfx::EglContext* context = nullptr;
  // gtest calls SetUpTestSuite once per suite, so this guard keeps every later GLTest-derived
  // suite on the context the first suite made.
  if (context) return;
  context = new zolfx::EglContext();
  std::string error;
  // A failed Create fails the suite's setup and shows the message from the driver.
  ASSERT_TRUE(context->Create(error)) << error;
}

std::unique_ptr<zolfx::RenderSession> GLTest::StartSession(int width, int height) {
  auto s = std::make_unique<zolfx::RenderSession>(InProcessPlugin(), width, height);
  std::string error;
  // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
  // The session is returned even when Start fails.
  EXPECT_TRUE(s->Start(error)) << error;
  return s;
}

void GLTest::Set(zolfx::RenderSession& s, const std::string& name, const std::string& value) {
  std::string error;
  EXPECT_TRUE(s.SetParameter(name, value, error)) << error;
}

void GLTest::Set(zolfx::RenderSession& s, const std::string& name, float value) {
  std::string error;
  EXPECT_TRUE(s.SetParameter(name, value, error)) << error;
}

// Counts the entries under /proc/self/task whose comm matches the process's own comm. Example: the
// main thread, two std::threads and three driver threads with other names give 3.
int OwnThreadCount() {
  auto nameOf = [](const std::string& path) {
    std::ifstream in(path);
    std::string name;
    std::getline(in, name);
    return name;
  };
  const std::string own = nameOf("/proc/self/comm");
  int n = 0;
  if (DIR* d = opendir("/proc/self/task")) {
    while (dirent* e = readdir(d))
      if (e->d_name[0] != '.' && nameOf(std::string("/proc/self/task/") + e->d_name + "/comm") == own) ++n;
    closedir(d);
  }
  return n;
}

zolfx::Image SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
  zolfx::Image img;
  img.width = width;
  img.height = height;
  // Four bytes per pixel, rows in order. The size_t cast keeps width*height*4 from overflowing
  // int.
  img.rgba.resize(static_cast<size_t>(width) * height * 4);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = r;
    img.rgba[i + 1] = g;
    img.rgba[i + 2] = b;
    img.rgba[i + 3] = a;
  }
  return img;
}

zolfx::Image DiscImage(int width, int height, float centreX, float centreY, float radius) {
  zolfx::Image img = SolidImage(width, height, 255, 255, 255, 0);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      // Measures from the pixel's centre (hence the +0.5) to the disc's centre.
      const float d = std::hypot(x + 0.5f - centreX, y + 0.5f - centreY);
      // Alpha falls off over one pixel. d <= radius-0.5 gives 255 and d >= radius+0.5 gives 0.
      // Example: radius 10 and d 10.25 give 0.25*255 = 63.75, which rounds to 64.
      img.Pixel(x, y)[3] = static_cast<uint8_t>(std::lround(std::clamp(radius + 0.5f - d, 0.0f, 1.0f) * 255.0f));
    }
  return img;
}

}  // namespace zoltest
