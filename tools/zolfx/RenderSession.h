#pragma once
// One plug-in instance driven as a video host drives it: an input texture, the host's own
// framebuffer to draw into, host time and tempo every frame, and the picture read back.
#include <string>

#include "Image.h"
#include "PluginClient.h"

namespace zolfx {

class RenderSession {
 public:
  RenderSession(const PluginClient& plugin, int width, int height);
  ~RenderSession();
  RenderSession(const RenderSession&) = delete;
  RenderSession& operator=(const RenderSession&) = delete;

  // Makes the host framebuffer and instantiates the plug-in with a viewport of the output size;
  // fails for a size beyond what the OpenGL driver can draw.
  bool Start(std::string& error);
  FFInstanceID Instance() const { return instance; }
  const PluginClient& Plugin() const { return plugin; }

  // Sets a parameter by name from a number, an option label, "on"/"off" or a text.
  bool SetParameter(const std::string& name, const std::string& value, std::string& error);
  bool SetParameter(const std::string& name, float value, std::string& error);

  void SetInput(const Image& image);
  // A second input texture, for plug-ins that mix two (FFGL mixers).
  void SetSecondInput(const Image& image);
  // Runs one frame at host time `seconds`; false when the plug-in reports failure.
  bool RenderFrame(double seconds, float bpm = 120.0f, float barPhase = 0.0f, bool withInput = true);
  Image ReadOutput() const;
  // The output as the host sees it: premultiplied, bottom row first.
  std::vector<uint8_t> ReadHostPixels() const;
  // Tells the plug-in about a new viewport size (code 23) and resizes the host framebuffer.
  void Resize(int width, int height);
  int Width() const { return width; }
  int Height() const { return height; }

 private:
  const PluginClient& plugin;
  int width, height;
  FFInstanceID instance = nullptr;
  GLuint inputTexture = 0;
  FFGLTextureStruct inputRecord{0, 0, 0, 0, 0};
  GLuint secondTexture = 0;
  FFGLTextureStruct secondRecord{0, 0, 0, 0, 0};
  GLuint hostFbo = 0;
  GLuint hostTexture = 0;
  void AllocateHostTarget();
};

}  // namespace zolfx
