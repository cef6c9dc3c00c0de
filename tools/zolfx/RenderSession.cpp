/*
 * Drives one plug-in instance against a framebuffer the host owns. Start checks the size against
 * the driver's limits, makes the host texture and framebuffer, and instantiates the plug-in with
 * that framebuffer bound. For each frame, SetInput and SetSecondInput upload pictures, and
 * RenderFrame sends the time and beat, then calls Process into the cleared framebuffer.
 * ReadHostPixels reads the result back. The destructor releases the instance, the textures and the
 * framebuffer, so the OpenGL context must still be current when it runs.
 */
#include "RenderSession.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "ParameterValue.h"

namespace zolfx {

RenderSession::RenderSession(const PluginClient& p, int w, int h) : plugin(p), width(w), height(h) {}

RenderSession::~RenderSession() {
  if (instance) plugin.Deinstantiate(instance);
  if (inputTexture) glDeleteTextures(1, &inputTexture);
  if (secondTexture) glDeleteTextures(1, &secondTexture);
  if (hostTexture) glDeleteTextures(1, &hostTexture);
  if (hostFbo) glDeleteFramebuffers(1, &hostFbo);
}

void RenderSession::AllocateHostTarget() {
  // Existing texture and framebuffer names are reused, so Resize only reallocates storage. The
  // null data leaves the contents undefined until RenderFrame clears them.
  if (!hostTexture) glGenTextures(1, &hostTexture);
  glBindTexture(GL_TEXTURE_2D, hostTexture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glBindTexture(GL_TEXTURE_2D, 0);
  if (!hostFbo) glGenFramebuffers(1, &hostFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, hostTexture, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

bool RenderSession::Start(std::string& error) {
  GLint maxTexture = 0, maxViewport[2] = {0, 0};
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxTexture);
  glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxViewport);
  // The output is both a texture and a viewport, so each side is bounded by the smallest of the
  // three limits.
  const int limit = std::min({maxTexture, maxViewport[0], maxViewport[1]});
  if (width > limit || height > limit) {
    error = "the output " + std::to_string(width) + "x" + std::to_string(height) +
            " is larger than this OpenGL driver draws (" + std::to_string(limit) + " on a side); choose --size";
    return false;
  }
  AllocateHostTarget();
  FFGLViewportStruct vp{0, 0, static_cast<GLuint>(width), static_cast<GLuint>(height)};
  // Instantiate runs with the host framebuffer bound and the viewport at the output size, which is
  // the state the plug-in also finds during Process.
  glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
  glViewport(0, 0, width, height);
  instance = plugin.Instantiate(vp);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (!instance) {
    error = "the plug-in failed to instantiate (see its shader log above)";
    return false;
  }
  return true;
}

void RenderSession::Resize(int w, int h) {
  width = w;
  height = h;
  AllocateHostTarget();
  FFGLViewportStruct vp{0, 0, static_cast<GLuint>(w), static_cast<GLuint>(h)};
  plugin.CallPtr(FF_RESIZE, &vp, instance);
}

bool RenderSession::SetParameter(const std::string& name, const std::string& value, std::string& error) {
  const auto p = plugin.FindParameter(name);
  if (!p) {
    error = "unknown parameter '" + name + "' (zolfx info lists them)";
    return false;
  }
  float v = 0;
  // Text and file parameters take the string as it is. Other types go through ParameterValue,
  // which may fill `error`, and are sent only when that conversion succeeds.
  const bool sent = p->IsText() ? plugin.SetText(instance, p->index, value.c_str())
                                : ParameterValue(*p, value, v, error) && plugin.SetFloat(instance, p->index, v);
  // The generic message is used only when nothing more specific was recorded.
  if (!sent && error.empty()) error = "the plug-in refused " + name + "=" + value;
  return sent;
}

bool RenderSession::SetParameter(const std::string& name, float value, std::string& error) {
  const auto p = plugin.FindParameter(name);
  if (!p) {
    error = "unknown parameter '" + name + "'";
    return false;
  }
  // The float is sent unconverted; a refusal returns false with `error` left unchanged.
  return plugin.SetFloat(instance, p->index, value);
}

namespace {

// Uploads a picture as a host does: premultiplied, bottom row first, linear filtering, clamped.
void Upload(const Image& image, GLuint& texture, FFGLTextureStruct& record) {
  // A texture that already exists at the picture's size is updated in place. The first upload, or
  // one at a new size, reallocates the storage.
  const bool sameSize = texture && record.Width == static_cast<FFUInt32>(image.width) &&
                        record.Height == static_cast<FFUInt32>(image.height);
  if (!texture) glGenTextures(1, &texture);
  const std::vector<uint8_t> pixels = ToHostPixels(image);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The unpack alignment is 1 for this upload and is put back to the OpenGL default of 4
  // afterwards.
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  if (sameSize)
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  else
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  // The hardware width and height equal the picture's, because the texture is allocated at exactly
  // the picture's size with no padding.
  record = {static_cast<FFUInt32>(image.width), static_cast<FFUInt32>(image.height), static_cast<FFUInt32>(image.width),
            static_cast<FFUInt32>(image.height), texture};
}

}  // namespace

void RenderSession::SetInput(const Image& image) {
  Upload(image, inputTexture, inputRecord);
}

void RenderSession::SetSecondInput(const Image& image) {
  Upload(image, secondTexture, secondRecord);
}

bool RenderSession::RenderFrame(double seconds, float bpm, float barPhase, bool withInput) {
  plugin.SetTime(instance, seconds);
  plugin.SetBeat(instance, bpm, barPhase);
  glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  // Clearing to transparent black means any pixel the plug-in leaves undrawn reads back as zero.
  glClear(GL_COLOR_BUFFER_BIT);
  // Without an input, neither texture is passed. The second texture is passed only once
  // SetSecondInput has been called at least once.
  const bool ok = plugin.Process(instance, withInput ? &inputRecord : nullptr, hostFbo,
                                 withInput && secondTexture ? &secondRecord : nullptr);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

std::vector<uint8_t> RenderSession::ReadHostPixels() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // glReadPixels starts at the bottom-left corner, so the rows come out bottom row first;
  // FromHostPixels turns them into an Image.
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return pixels;
}

Image RenderSession::ReadOutput() const { return FromHostPixels(ReadHostPixels(), width, height); }

}  // namespace zolfx
