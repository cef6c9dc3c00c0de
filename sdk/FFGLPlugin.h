#pragma once
// One plug-in instance as the entry point drives it: GL lifetime, host state and parameter access.
#include <string>

#include "FFGLPluginManager.h"

class CFFGLPlugin : public CFFGLPluginManager {
 public:
  CFFGLPlugin() = default;
  ~CFFGLPlugin() override = default;
  CFFGLPlugin(const CFFGLPlugin&) = delete;
  CFFGLPlugin& operator=(const CFFGLPlugin&) = delete;

  virtual FFUInt32 InitGL(const FFGLViewportStruct* viewport) = 0;
  virtual FFUInt32 DeInitGL() = 0;
  virtual FFUInt32 ProcessOpenGL(ProcessOpenGLStruct* frame) = 0;

  FFUInt32 Resize(const FFGLViewportStruct* viewport);
  void SetTime(double seconds) { hostTime = seconds; }
  void SetBeatInfo(float newBpm, float newBarPhase) {
    bpm = newBpm;
    barPhase = newBarPhase;
  }

  // Host parameter access by index (codes 8 and 9). Writes to a bad index, and text writes to a
  // parameter that holds no text, fail and change nothing.
  FFUInt32 SetFloatParameter(FFUInt32 index, float value);
  FFUInt32 SetTextParameter(FFUInt32 index, const char* text);
  const char* GetParameterDisplay(FFUInt32 index);

  const FFGLViewportStruct& GetViewport() const { return viewport; }
  double GetHostTime() const { return hostTime; }
  float GetBpm() const { return bpm; }
  float GetBarPhase() const { return barPhase; }

 protected:
  FFGLViewportStruct viewport{0, 0, 0, 0};
  double hostTime = 0.0;
  float bpm = 120.0f;
  float barPhase = 0.0f;

 private:
  std::string displayBuffer;
};
