/*
 * Builds a host-side frame by hand. It holds an input texture filled from a picture, an empty
 * target texture of the same size attached to a framebuffer, and the texture record passed to the
 * plug-in. Process sets the time, binds and clears that framebuffer, optionally takes a snapshot,
 * and then calls the plug-in. Pixels reads the result back and keeps the caller's read binding.
 */
#include "HostFrame.h"

namespace zoltest {

HostFrame::HostFrame(const zolfx::Image& picture) : width(picture.width), height(picture.height) {
  const std::vector<uint8_t> pixels = zolfx::ToHostPixels(picture);
  glGenTextures(1, &input);
  glBindTexture(GL_TEXTURE_2D, input);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Only the minifying filter is set. The default one samples mipmaps, which this texture lacks,
  // so without this line the texture would be incomplete and would sample as black.
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glGenTextures(1, &target);
  glBindTexture(GL_TEXTURE_2D, target);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  const auto w = static_cast<FFUInt32>(width), h = static_cast<FFUInt32>(height);
  // The fields are width, height, hardware width, hardware height and handle. The hardware size
  // equals the picture size because the texture is allocated at exactly that size.
  record = {w, h, w, h, input};
}

HostFrame::~HostFrame() {
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glDeleteFramebuffers(1, &framebuffer);
  glDeleteTextures(1, &target);
  glDeleteTextures(1, &input);
}

bool HostFrame::Process(const zolfx::PluginClient& plugin, FFInstanceID instance, double seconds, GLBindings* before) {
  plugin.SetTime(instance, seconds);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glViewport(0, 0, width, height);
  glActiveTexture(GL_TEXTURE0);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  // The snapshot is taken after the host's own setup, so `before` records the state the plug-in
  // actually receives.
  if (before) *before = GLBindings::Now();
  return plugin.Process(instance, &record, framebuffer);
}

std::vector<uint8_t> HostFrame::Pixels() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  GLint previous = 0;
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &previous);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, framebuffer);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  // Puts back GL's default pack alignment of 4 so that later reads elsewhere are unaffected.
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(previous));
  return pixels;
}

}  // namespace zoltest
