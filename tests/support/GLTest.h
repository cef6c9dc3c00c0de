#pragma once
// Test support: the plug-in's own entry point in this process, a headless GL context, and a
// render session that drives an instance exactly as zolfx does.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "EglContext.h"
#include "Image.h"
#include "PluginClient.h"
#include "RenderSession.h"

namespace zoltest {

// The entry point linked into the test executable.
const zolfx::PluginClient& InProcessPlugin();

// Path of a file in the source tree.
std::string SourcePath(const std::string& relative);
zolfx::Image LoadSample(const std::string& name);

// A fixture with a current GL context for the whole test executable.
class GLTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite();
  // An instance with a w x h viewport; fails the test when it cannot start.
  std::unique_ptr<zolfx::RenderSession> StartSession(int width, int height);
  void Set(zolfx::RenderSession& s, const std::string& name, const std::string& value);
  void Set(zolfx::RenderSession& s, const std::string& name, float value);
};

// Number of threads this process runs now that the GL driver did not start: those that carry the
// process's own name. Mesa names its threads (rasteriser, shader-cache writers) and starts more of
// them as its queues fill, which says nothing about the threads under test; a std::thread keeps the
// name of the thread that started it.
int OwnThreadCount();

// A plain picture of one colour (straight alpha).
zolfx::Image SolidImage(int width, int height, uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255);

// A keyed figure: an opaque white disc (centre and radius in pixels, soft over one pixel) on a
// transparent background.
zolfx::Image DiscImage(int width, int height, float centreX, float centreY, float radius);

}  // namespace zoltest
