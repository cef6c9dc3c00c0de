#pragma once
// The host side of the FFGL 2 entry point: every call goes through plugMain, as a video host does.
#include <optional>
#include <string>
#include <vector>

#include "FFGLTypes.h"

namespace zolfx {

using PlugMainFn = FFMixed (*)(FFUInt32, FFMixed, FFInstanceID);

struct ParamInfo {
  FFUInt32 index = 0;
  std::string name;
  std::string displayName;
  std::string group;
  FFUInt32 type = 0;
  float defaultValue = 0;
  std::string defaultText;
  float min = 0, max = 1;
  std::vector<std::string> options;
  std::vector<std::string> extensions;
  bool IsText() const { return type == FF_TYPE_TEXT || type == FF_TYPE_FILE; }
};

class PluginClient {
 public:
  // Loads a plug-in file with dlopen; false with `error` filled when it cannot.
  bool Load(const std::string& path, std::string& error);
  // Uses an entry point that is already in the process (tests link the plug-in in).
  void Attach(PlugMainFn fn) { plugMain = fn; }
  ~PluginClient();

  FFMixed Call(FFUInt32 code, FFMixed input, FFInstanceID instance = nullptr) const;
  FFMixed CallPtr(FFUInt32 code, const void* input, FFInstanceID instance = nullptr) const;
  FFMixed CallU(FFUInt32 code, FFUInt32 input, FFInstanceID instance = nullptr) const;

  const PluginInfoStruct* Info() const;
  const PluginExtendedInfoStruct* ExtendedInfo() const;
  bool Initialise() const;    // code 34: makes the prototype
  void Deinitialise() const;  // code 2
  std::vector<ParamInfo> Parameters(FFInstanceID instance = nullptr) const;
  std::optional<ParamInfo> FindParameter(const std::string& name) const;

  FFInstanceID Instantiate(const FFGLViewportStruct& viewport) const;
  void Deinstantiate(FFInstanceID instance) const;
  bool SetFloat(FFInstanceID instance, FFUInt32 index, float value) const;
  bool SetText(FFInstanceID instance, FFUInt32 index, const char* text) const;
  float GetFloat(FFInstanceID instance, FFUInt32 index) const;
  std::string GetText(FFInstanceID instance, FFUInt32 index) const;
  void SetTime(FFInstanceID instance, double seconds) const;
  void SetBeat(FFInstanceID instance, float bpm, float barPhase) const;
  // Process OpenGL with up to two input textures (null entries are left out).
  bool Process(FFInstanceID instance, const FFGLTextureStruct* input, GLuint hostFbo,
               const FFGLTextureStruct* second = nullptr) const;
  // How many input textures the plug-in takes (capabilities 10 and 11).
  FFUInt32 MinInputs() const;
  FFUInt32 MaxInputs() const;

 private:
  void* handle = nullptr;
  PlugMainFn plugMain = nullptr;
  mutable std::vector<ParamInfo> cache;
};

}  // namespace zolfx
