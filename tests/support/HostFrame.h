#pragma once
// The host's side of a frame made by hand, for tests that look at the GL state around the call: an
// input texture holding a picture and the host's own framebuffer, which stays bound afterwards.
#include <GL/glew.h>

#include <cstdint>
#include <vector>

#include "GLBindings.h"
#include "Image.h"
#include "PluginClient.h"

namespace zoltest {

class HostFrame {
 public:
  explicit HostFrame(const zolfx::Image& input);
  ~HostFrame();
  HostFrame(const HostFrame&) = delete;
  HostFrame& operator=(const HostFrame&) = delete;

  // Binds the host framebuffer and a viewport of the picture's size, with unit 0 active, then
  // calls process OpenGL; true when the plug-in reports success. `before` receives the bindings
  // just before the call.
  bool Process(const zolfx::PluginClient& plugin, FFInstanceID instance, double seconds, GLBindings* before = nullptr);
  GLuint Framebuffer() const { return framebuffer; }
  // The output, premultiplied RGBA, bottom row first.
  std::vector<uint8_t> Pixels() const;

 private:
  int width, height;
  GLuint input = 0, target = 0, framebuffer = 0;
  FFGLTextureStruct record{};
};

}  // namespace zoltest
