#include "RenderSession.h"

#include <cmath>
#include <cstdlib>

namespace zolfx {

RenderSession::RenderSession(const PluginClient& p, int w, int h) : plugin(p), width(w), height(h) {}

RenderSession::~RenderSession() {
  if (instance) plugin.Deinstantiate(instance);
  if (inputTexture) glDeleteTextures(1, &inputTexture);
  if (hostTexture) glDeleteTextures(1, &hostTexture);
  if (hostFbo) glDeleteFramebuffers(1, &hostFbo);
}

void RenderSession::AllocateHostTarget() {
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
  AllocateHostTarget();
  FFGLViewportStruct vp{0, 0, static_cast<GLuint>(width), static_cast<GLuint>(height)};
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

namespace {
bool ParseFloat(const std::string& s, float& v) {
  if (s.empty()) return false;
  char* end = nullptr;
  v = std::strtof(s.c_str(), &end);
  return end && *end == '\0' && std::isfinite(v);
}
}  // namespace

bool RenderSession::SetParameter(const std::string& name, const std::string& value, std::string& error) {
  const auto p = plugin.FindParameter(name);
  if (!p) {
    error = "unknown parameter '" + name + "' (zolfx info lists them)";
    return false;
  }
  if (p->IsText()) return plugin.SetText(instance, p->index, value.c_str());
  float v = 0;
  if (p->type == FF_TYPE_OPTION) {
    for (size_t i = 0; i < p->options.size(); ++i)
      if (p->options[i] == value) return plugin.SetFloat(instance, p->index, static_cast<float>(i));
  }
  if (p->type == FF_TYPE_BOOLEAN) {
    if (value == "on" || value == "true") return plugin.SetFloat(instance, p->index, 1.0f);
    if (value == "off" || value == "false") return plugin.SetFloat(instance, p->index, 0.0f);
  }
  if (!ParseFloat(value, v)) {
    std::string hint;
    if (p->type == FF_TYPE_OPTION) {
      hint = " (options:";
      for (const auto& o : p->options) hint += " \"" + o + "\"";
      hint += ")";
    }
    error = "bad value '" + value + "' for parameter " + name + hint;
    return false;
  }
  return plugin.SetFloat(instance, p->index, v);
}

bool RenderSession::SetParameter(const std::string& name, float value, std::string& error) {
  const auto p = plugin.FindParameter(name);
  if (!p) {
    error = "unknown parameter '" + name + "'";
    return false;
  }
  return plugin.SetFloat(instance, p->index, value);
}

void RenderSession::SetInput(const Image& image) {
  if (!inputTexture) glGenTextures(1, &inputTexture);
  const std::vector<uint8_t> pixels = ToHostPixels(image);
  glBindTexture(GL_TEXTURE_2D, inputTexture);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, image.width, image.height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  inputRecord = {static_cast<FFUInt32>(image.width), static_cast<FFUInt32>(image.height),
                 static_cast<FFUInt32>(image.width), static_cast<FFUInt32>(image.height), inputTexture};
}

bool RenderSession::RenderFrame(double seconds, float bpm, float barPhase, bool withInput) {
  plugin.SetTime(instance, seconds);
  plugin.SetBeat(instance, bpm, barPhase);
  glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
  const bool ok = plugin.Process(instance, withInput ? &inputRecord : nullptr, hostFbo);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok;
}

std::vector<uint8_t> RenderSession::ReadHostPixels() const {
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
  glBindFramebuffer(GL_FRAMEBUFFER, hostFbo);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
  glPixelStorei(GL_PACK_ALIGNMENT, 4);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return pixels;
}

Image RenderSession::ReadOutput() const { return FromHostPixels(ReadHostPixels(), width, height); }

}  // namespace zolfx
