/*
 * Talks to an FFGL plug-in through the single plugMain entry point that Load finds with dlopen and
 * dlsym. Every query or command is a call of plugMain with a function code, one FFMixed argument
 * and an optional instance; CallPtr and CallU build that argument from a pointer or a number.
 * Parameters reads each parameter's name, type, display name, group, default, range and option or
 * extension lists into ParamInfo records, and FindParameter caches that list. The library stays
 * loaded until the client is destroyed.
 */
#include "PluginClient.h"

#include <dlfcn.h>

#include <cstring>

namespace zolfx {

bool PluginClient::Load(const std::string& path, std::string& error) {
  // RTLD_NOW resolves every symbol at load, so a plug-in with missing dependencies fails here
  // rather than mid-render; RTLD_LOCAL keeps its symbols out of the global namespace.
  handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    const char* e = dlerror();
    error = "cannot load plug-in " + path + ": " + (e ? e : "unknown error");
    return false;
  }
  plugMain = reinterpret_cast<PlugMainFn>(dlsym(handle, "plugMain"));
  // On this failure the handle stays open, and the destructor closes it.
  if (!plugMain) {
    error = path + " exports no plugMain";
    return false;
  }
  return true;
}

PluginClient::~PluginClient() {
  if (handle) dlclose(handle);
}

FFMixed PluginClient::Call(FFUInt32 code, FFMixed input, FFInstanceID instance) const {
  return plugMain(code, input, instance);
}
FFMixed PluginClient::CallPtr(FFUInt32 code, const void* input, FFInstanceID instance) const {
  FFMixed m;
  m.PointerValue = const_cast<void*>(input);
  return Call(code, m, instance);
}
FFMixed PluginClient::CallU(FFUInt32 code, FFUInt32 input, FFInstanceID instance) const {
  FFMixed m;
  // PointerValue is cleared first so that the bytes beyond UIntValue are zero when the two share
  // storage.
  m.PointerValue = nullptr;
  m.UIntValue = input;
  return Call(code, m, instance);
}

const PluginInfoStruct* PluginClient::Info() const {
  return static_cast<const PluginInfoStruct*>(CallU(FF_GET_INFO, 0).PointerValue);
}
const PluginExtendedInfoStruct* PluginClient::ExtendedInfo() const {
  return static_cast<const PluginExtendedInfoStruct*>(CallU(FF_GET_EXTENDED_INFO, 0).PointerValue);
}
bool PluginClient::Initialise() const { return CallU(FF_INITIALISE_V2, 0).UIntValue == FF_SUCCESS; }
void PluginClient::Deinitialise() const { CallU(FF_DEINITIALISE, 0); }

namespace {
std::string ReadString(const PluginClient& c, FFUInt32 code, FFUInt32 index, FFInstanceID instance) {
  char buf[256] = {};
  // The plug-in is told 255 bytes, one less than the buffer, so the zeroed last byte always ends
  // the string.
  GetStringStructTag q{index, {buf, sizeof buf - 1}};
  const FFMixed r = c.CallPtr(code, &q, instance);
  if (r.UIntValue == FF_FAIL) return {};
  return std::string(buf);
}
// A reply of FF_FAIL is never read as a pointer, and anything else is read as a C string.
const char* AsText(FFMixed m) { return m.UIntValue == FF_FAIL ? nullptr : static_cast<const char*>(m.PointerValue); }
}  // namespace

std::vector<ParamInfo> PluginClient::Parameters(FFInstanceID instance) const {
  std::vector<ParamInfo> list;
  const FFUInt32 n = CallU(FF_GET_NUM_PARAMETERS, 0, instance).UIntValue;
  // A failed count gives an empty list.
  if (n == FF_FAIL) return list;
  for (FFUInt32 i = 0; i < n; ++i) {
    ParamInfo p;
    p.index = i;
    // The name is read up to 16 bytes, so a name that fills the field without a nul is still
    // bounded.
    if (const char* name = AsText(CallU(FF_GET_PARAMETER_NAME, i, instance))) p.name.assign(name, strnlen(name, 16));
    p.type = CallU(FF_GET_PARAMETER_TYPE, i, instance).UIntValue;
    p.displayName = ReadString(*this, FF_GET_PARAMETER_DISPLAY_NAME, i, instance);
    p.group = ReadString(*this, FF_GET_PARAMETER_GROUP, i, instance);
    const FFMixed d = CallU(FF_GET_PARAMETER_DEFAULT, i, instance);
    // Text and file parameters reply with a text pointer as their default, and other kinds reply
    // with the bits of a float.
    if (p.IsText()) {
      if (const char* t = AsText(d)) p.defaultText = t;
    } else {
      p.defaultValue = BitsFloat(d.UIntValue);
    }
    // If the range query fails, min and max keep whatever ParamInfo starts with; the {0, 1} here
    // is only what the plug-in is handed.
    GetRangeStruct range{i, {0, 1}};
    if (CallPtr(FF_GET_RANGE, &range, instance).UIntValue == FF_SUCCESS) {
      p.min = range.range.min;
      p.max = range.range.max;
    }
    const FFUInt32 elements = CallU(FF_GET_NUM_PARAMETER_ELEMENTS, i, instance).UIntValue;
    // The element count is asked for every parameter, but labels are read only for options; a
    // missing label is stored as empty text so the indices stay aligned.
    for (FFUInt32 e = 0; p.type == FF_TYPE_OPTION && e < elements; ++e) {
      GetParameterElementNameStruct q{i, e};
      const char* label = AsText(CallPtr(FF_GET_PARAMETER_ELEMENT_NAME, &q, instance));
      p.options.push_back(label ? label : "");
    }
    const FFUInt32 extensions = CallU(FF_GET_NUM_FILE_PARAMETER_EXTENSIONS, i, instance).UIntValue;
    for (FFUInt32 e = 0; p.type == FF_TYPE_FILE && e < extensions; ++e) {
      GetFileParameterExtensionStruct q{i, e};
      const char* ext = AsText(CallPtr(FF_GET_FILE_PARAMETER_EXTENSION, &q, instance));
      p.extensions.push_back(ext ? ext : "");
    }
    list.push_back(std::move(p));
  }
  return list;
}

std::optional<ParamInfo> PluginClient::FindParameter(const std::string& name) const {
  // Parameters() is read once and kept, so later changes in the plug-in are not seen; a plug-in
  // with no parameters is asked again on every call.
  if (cache.empty()) cache = Parameters();
  for (const auto& p : cache)
    if (p.name == name) return p;
  return std::nullopt;
}

FFInstanceID PluginClient::Instantiate(const FFGLViewportStruct& viewport) const {
  const FFMixed r = CallPtr(FF_INSTANTIATE_GL, &viewport);
  // FF_FAIL means no instance was made; otherwise the reply pointer is the instance handle.
  if (r.UIntValue == FF_FAIL) return nullptr;
  return r.PointerValue;
}
void PluginClient::Deinstantiate(FFInstanceID instance) const { CallU(FF_DEINSTANTIATE_GL, 0, instance); }

bool PluginClient::SetFloat(FFInstanceID instance, FFUInt32 index, float value) const {
  SetParameterStruct s{index, {}};
  s.NewParameterValue.PointerValue = nullptr;
  // Numeric values travel as the bit pattern of the float in UIntValue.
  s.NewParameterValue.UIntValue = FloatBits(value);
  return CallPtr(FF_SET_PARAMETER, &s, instance).UIntValue == FF_SUCCESS;
}
bool PluginClient::SetText(FFInstanceID instance, FFUInt32 index, const char* text) const {
  SetParameterStruct s{index, {}};
  s.NewParameterValue.PointerValue = const_cast<char*>(text);
  return CallPtr(FF_SET_PARAMETER, &s, instance).UIntValue == FF_SUCCESS;
}
float PluginClient::GetFloat(FFInstanceID instance, FFUInt32 index) const {
  return BitsFloat(CallU(FF_GET_PARAMETER, index, instance).UIntValue);
}
std::string PluginClient::GetText(FFInstanceID instance, FFUInt32 index) const {
  const char* t = AsText(CallU(FF_GET_PARAMETER, index, instance));
  return t ? t : "";
}
void PluginClient::SetTime(FFInstanceID instance, double seconds) const { CallPtr(FF_SET_TIME, &seconds, instance); }
void PluginClient::SetBeat(FFInstanceID instance, float bpm, float barPhase) const {
  SetBeatinfoStruct b{bpm, barPhase};
  CallPtr(FF_SET_BEATINFO, &b, instance);
}
bool PluginClient::Process(FFInstanceID instance, const FFGLTextureStruct* input, GLuint hostFbo,
                           const FFGLTextureStruct* second) const {
  FFGLTextureStruct* inputs[2] = {};
  FFUInt32 count = 0;
  // Only non-null textures are passed, packed from the front, so a second texture without a first
  // becomes input 0; with none, the input list is null.
  for (const FFGLTextureStruct* t : {input, second})
    if (t) inputs[count++] = const_cast<FFGLTextureStruct*>(t);
  ProcessOpenGLStruct frame{count, count ? inputs : nullptr, hostFbo};
  return CallPtr(FF_PROCESS_OPENGL, &frame, instance).UIntValue == FF_SUCCESS;
}

FFUInt32 PluginClient::MinInputs() const {
  // Both counts come from the caps query, whose reply is the number itself.
  return CallU(FF_GET_PLUGIN_CAPS, FF_CAP_MINIMUM_INPUT_FRAMES).UIntValue;
}
FFUInt32 PluginClient::MaxInputs() const {
  return CallU(FF_GET_PLUGIN_CAPS, FF_CAP_MAXIMUM_INPUT_FRAMES).UIntValue;
}

}  // namespace zolfx
