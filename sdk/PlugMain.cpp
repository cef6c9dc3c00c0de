// The exported entry point: answers the host's numbered function codes the way hosts written to
// the FFGL SDK read them, and keeps every fault of the plug-in on this side of the boundary.
#include <algorithm>
#include <cstring>
#include <memory>

#include "FFGLPlugin.h"
#include "PluginRegistration.h"

namespace {

// Answers parameter queries that name no instance, between codes 34 and 2.
std::unique_ptr<CFFGLPlugin> s_prototype;
// Set by SetLogCallback; it stays null until the host provides one.
void (*s_logCallback)(const char*) = nullptr;

// Clears the whole pointer first so that, on a 64-bit build, the bytes beyond the 32-bit value are
// zero.
FFMixed Result(FFUInt32 v) {
  FFMixed m;
  m.PointerValue = nullptr;
  m.UIntValue = v;
  return m;
}
// The const_cast is needed only because the union field is non-const.
FFMixed Pointer(const void* p) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(p);
  return m;
}
FFMixed Fail() { return Result(FF_FAIL); }
// Calls that answer a pointer fail with null: hosts test the pointer, not the bits of FF_FAIL.
FFMixed Null() {
  return Pointer(nullptr);
}

// Lists the codes whose successful answer is a pointer. Their failures must answer Null rather
// than FF_FAIL, including failures caught in plugMain.
bool AnswersPointer(FFUInt32 code) {
  switch (code) {
    case FF_GET_INFO:
    case FF_GET_EXTENDED_INFO:
    case FF_GET_PARAMETER_NAME:
    case FF_GET_PARAMETER_DISPLAY:
    case FF_GET_SHORT_NAME:
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_FILE_PARAMETER_EXTENSION:
      return true;
    default:
      return false;
  }
}

// The prototype, made on first need; null when the factory cannot make one.
const CFFGLPluginManager* Prototype() {
  // When create() returns null, s_prototype stays empty, so the next call tries the factory again.
  if (!s_prototype) s_prototype.reset(FFGLPluginRegistration().create());
  return s_prototype.get();
}

const CFFGLPluginManager* Params(FFInstanceID instance) {
  // A non-null instance is the pointer that Instantiate handed to the host.
  if (instance) return static_cast<CFFGLPlugin*>(instance);
  return Prototype();
}

FFMixed GetCapability(FFUInt32 cap, const CFFGLPluginManager* plugin) {
  if (!plugin) return Fail();
  switch (cap) {
    case FF_CAP_PROCESSOPENGL:
    case FF_CAP_SETTIME:
      return Result(FF_SUPPORTED);
    case FF_CAP_MINIMUM_INPUT_FRAMES:
      return Result(plugin->GetMinInputs());
    case FF_CAP_MAXIMUM_INPUT_FRAMES:
      return Result(plugin->GetMaxInputs());
    default:
      return Result(FF_UNSUPPORTED);
  }
}

// Copies at most maxToWrite bytes of `text`, without a terminating NUL. A request without room to
// write into cannot be answered.
FFMixed WriteString(const std::string& text, const GetStringStructTag& request) {
  const GetStringStruct& buffer = request.stringStruct;
  // Example: maxToWrite 4 with the text "Color" copies only "Colo".
  if (!buffer.address || buffer.maxToWrite == 0) return Fail();
  std::memcpy(buffer.address, text.data(), std::min<size_t>(text.size(), buffer.maxToWrite));
  return Result(FF_SUCCESS);
}

// The type code is checked before the static_cast; a null parameter yields null.
const ffglqs::ParamOption* AsOption(const ffglqs::Param* p) {
  return p && p->GetType() == FF_TYPE_OPTION ? static_cast<const ffglqs::ParamOption*>(p) : nullptr;
}
const ffglqs::ParamFile* AsFile(const ffglqs::Param* p) {
  return p && p->GetType() == FF_TYPE_FILE ? static_cast<const ffglqs::ParamFile*>(p) : nullptr;
}

FFMixed GetDefault(const ffglqs::Param* p) {
  if (!p) return Fail();
  // The pointer refers into the parameter's own string, so it stays valid only while the parameter
  // lives.
  if (p->IsText()) return Pointer(static_cast<const ffglqs::ParamText*>(p)->GetDefaultText().c_str());
  return Result(FloatBits(p->GetDefault()));
}

FFMixed GetElement(FFUInt32 code, const void* input, const CFFGLPluginManager& plugin) {
  auto* q = static_cast<const GetParameterElementNameStruct*>(input);
  const ffglqs::ParamOption* option = AsOption(q ? plugin.GetParam(q->ParameterNumber) : nullptr);
  const bool named = code == FF_GET_PARAMETER_ELEMENT_NAME;
  // When q is null, option is null too, so q is never dereferenced here.
  if (!option || q->ElementNumber >= option->GetElements().size()) return named ? Null() : Fail();
  if (named) return Pointer(option->GetElements()[q->ElementNumber].name.c_str());
  // The element value is its index as a float: element 2 answers the bits of 2.0f.
  // ParamOption::SetValue selects a label by the integer part, so that value selects this label.
  return Result(FloatBits(static_cast<float>(q->ElementNumber)));
}

FFMixed GetRange(void* input, const CFFGLPluginManager& plugin) {
  auto* q = static_cast<GetRangeStruct*>(input);
  const ffglqs::Param* p = q ? plugin.GetParam(q->parameterNumber) : nullptr;
  if (!p) return Fail();
  if (p->GetType() == FF_TYPE_STANDARD) {
    auto* r = static_cast<const ffglqs::ParamRange*>(p);
    q->range = {r->GetMin(), r->GetMax()};
  } else if (const ffglqs::ParamOption* option = AsOption(p)) {
    const auto n = option->GetElements().size();
    // Three labels give 0 to 2. An empty list gives 0 to 0 rather than letting n - 1 wrap around.
    q->range = {0.0f, n ? static_cast<float>(n - 1) : 0.0f};
  } else {
    // Every other kind, including booleans and text, reports 0 to 1.
    q->range = {0.0f, 1.0f};
  }
  return Result(FF_SUCCESS);
}

FFMixed GetFileExtension(const void* input, const CFFGLPluginManager& plugin) {
  auto* q = static_cast<const GetFileParameterExtensionStruct*>(input);
  const ffglqs::ParamFile* file = AsFile(q ? plugin.GetParam(q->ParameterNumber) : nullptr);
  if (!file || q->ElementNumber >= file->GetExtensions().size()) return Null();
  return Pointer(file->GetExtensions()[q->ElementNumber].c_str());
}

FFMixed GetGroupOrDisplayName(FFUInt32 code, const void* input, const CFFGLPluginManager& plugin) {
  auto* q = static_cast<const GetStringStructTag*>(input);
  const ffglqs::Param* p = q ? plugin.GetParam(q->parameterNumber) : nullptr;
  if (!p) return Fail();
  return WriteString(code == FF_GET_PARAMETER_GROUP ? p->GetGroup() : p->GetDisplayName(), *q);
}

FFMixed ParameterQuery(FFUInt32 code, FFMixed input, const CFFGLPluginManager* plugin) {
  // The index is read from UIntValue even for codes whose input is a pointer; those cases read
  // PointerValue instead.
  if (!plugin) return AnswersPointer(code) ? Null() : Fail();
  const FFUInt32 index = input.UIntValue;
  switch (code) {
    case FF_GET_NUM_PARAMETERS:
      return Result(plugin->GetNumParams());
    case FF_GET_PARAMETER_NAME: {
      const ffglqs::Param* p = plugin->GetParam(index);
      return p ? Pointer(p->GetName16()) : Null();
    }
    case FF_GET_PARAMETER_TYPE: {
      const ffglqs::Param* p = plugin->GetParam(index);
      return p ? Result(p->GetType()) : Fail();
    }
    case FF_GET_PARAMETER_DEFAULT:
      return GetDefault(plugin->GetParam(index));
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
      const ffglqs::Param* p = plugin->GetParam(index);
      if (!p) return Fail();
      const ffglqs::ParamOption* option = AsOption(p);
      return Result(option ? static_cast<FFUInt32>(option->GetElements().size()) : 0);
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE:
      return GetElement(code, input.PointerValue, *plugin);
    case FF_GET_RANGE:
      return GetRange(input.PointerValue, *plugin);
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: {
      const ffglqs::ParamFile* file = AsFile(plugin->GetParam(index));
      return Result(file ? static_cast<FFUInt32>(file->GetExtensions().size()) : 0);
    }
    case FF_GET_FILE_PARAMETER_EXTENSION:
      return GetFileExtension(input.PointerValue, *plugin);
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME:
      return GetGroupOrDisplayName(code, input.PointerValue, *plugin);
    case FF_GET_PARAMETER_USAGE:
      // Any existing parameter answers usage 0 and visibility 1.
      return plugin->GetParam(index) ? Result(0) : Fail();
    case FF_GET_PRAMETER_VISIBILITY:
      return plugin->GetParam(index) ? Result(1) : Fail();
    case FF_GET_NUM_ELEMENT_SEPARATORS:
      return Result(0);  // no option list is divided into sections
    default:
      // Among them the short name (none is declared) and the calls that need an instance.
      return AnswersPointer(code) ? Null() : Fail();
  }
}

// Every instance starts from the prototype's declared defaults.
void ApplyDefaults(CFFGLPlugin& plugin) {
  // Defaults go through the instance's own setters, so whatever those do on a host write also
  // happens for the defaults, before InitGL runs. GetParam cannot be null while i is below the
  // count.
  for (FFUInt32 i = 0; i < plugin.GetNumParams(); ++i) {
    ffglqs::Param* p = plugin.GetParam(i);
    if (p->IsText())
      plugin.SetTextParameter(i, static_cast<ffglqs::ParamText*>(p)->GetDefaultText().c_str());
    else
      plugin.SetFloatParameter(i, p->GetDefault());
  }
}

void ReleaseGL(CFFGLPlugin& plugin) noexcept {
  // Exceptions are swallowed because this runs inside cleanup paths, including the deinstantiate
  // call.
  try {
    plugin.DeInitGL();
  } catch (...) {
    // Nothing more can be freed; the instance is destroyed next.
  }
}

// A failed instantiation leaves no instance, GL object or thread behind.
FFMixed Instantiate(const FFGLViewportStruct* viewport) {
  if (!viewport) return Fail();
  // The unique_ptr owns the instance until InitGL succeeds. release() then hands ownership to the
  // host as the instance id. On a failure code or an exception, GL is released and the unique_ptr
  // deletes the instance.
  std::unique_ptr<CFFGLPlugin> plugin(FFGLPluginRegistration().create());
  if (!plugin) return Fail();
  ApplyDefaults(*plugin);
  try {
    if (plugin->InitGL(viewport) == FF_SUCCESS) return Pointer(plugin.release());
  } catch (...) {
  }
  ReleaseGL(*plugin);
  return Fail();
}

FFMixed SetParameter(const void* input, CFFGLPlugin& plugin) {
  auto* q = static_cast<const SetParameterStruct*>(input);
  const ffglqs::Param* p = q ? plugin.GetParam(q->ParameterNumber) : nullptr;
  if (!p) return Fail();
  // Example: a float parameter sent the bits of 0.5f reaches SetFloatParameter as 0.5f.
  if (p->IsText())
    return Result(
        plugin.SetTextParameter(q->ParameterNumber, static_cast<const char*>(q->NewParameterValue.PointerValue)));
  return Result(plugin.SetFloatParameter(q->ParameterNumber, BitsFloat(q->NewParameterValue.UIntValue)));
}

FFMixed GetParameter(FFUInt32 index, const CFFGLPlugin& plugin) {
  const ffglqs::Param* p = plugin.GetParam(index);
  if (!p) return Fail();
  if (p->IsText()) return Pointer(static_cast<const ffglqs::ParamText*>(p)->GetText().c_str());
  return Result(FloatBits(p->GetValue()));
}

// This plug-in raises no parameter events; the count is written either way.
FFMixed GetParamEvents(void* input) {
  auto* q = static_cast<GetParamEventsStruct*>(input);
  // A null request cannot receive a count.
  if (!q) return Fail();
  q->numEvents = 0;
  return Result(FF_SUCCESS);
}

FFMixed InstanceCall(FFUInt32 code, FFMixed input, CFFGLPlugin* plugin) {
  switch (code) {
    case FF_DEINSTANTIATE_GL:
      // The instance is deleted here, so the host's id is no longer usable afterwards.
      ReleaseGL(*plugin);
      delete plugin;
      return Result(FF_SUCCESS);
    case FF_PROCESS_OPENGL:
      if (!input.PointerValue) return Fail();
      return Result(plugin->ProcessOpenGL(static_cast<ProcessOpenGLStruct*>(input.PointerValue)));
    case FF_SET_PARAMETER:
      return SetParameter(input.PointerValue, *plugin);
    case FF_GET_PARAMETER:
      return GetParameter(input.UIntValue, *plugin);
    case FF_GET_PARAMETER_DISPLAY: {
      const char* text = plugin->GetParameterDisplay(input.UIntValue);
      return text ? Pointer(text) : Null();
    }
    case FF_SET_TIME:
      if (!input.PointerValue) return Fail();
      plugin->SetTime(*static_cast<const double*>(input.PointerValue));
      return Result(FF_SUCCESS);
    case FF_SET_BEATINFO: {
      auto* q = static_cast<const SetBeatinfoStruct*>(input.PointerValue);
      if (!q) return Fail();
      plugin->SetBeatInfo(q->bpm, q->barPhase);
      return Result(FF_SUCCESS);
    }
    case FF_RESIZE:
      return Result(plugin->Resize(static_cast<const FFGLViewportStruct*>(input.PointerValue)));
    case FF_GET_INPUT_STATUS:
      // Example: with a maximum of 2 inputs, inputs 0 and 1 answer FF_INPUT_INUSE and input 2
      // answers FF_FAIL.
      return Result(input.UIntValue < plugin->GetMaxInputs() ? FF_INPUT_INUSE : FF_FAIL);
    case FF_CONNECT:
    case FF_DISCONNECT:
    case FF_SET_SAMPLERATE:
      return Result(FF_SUCCESS);
    case FF_SET_HOSTINFO:
      return Result(input.PointerValue ? FF_SUCCESS : FF_FAIL);
    case FF_GET_PARAM_EVENTS:
      return GetParamEvents(input.PointerValue);
    default:
      // Parameter queries made with an instance read that instance's parameters rather than the
      // prototype's.
      return ParameterQuery(code, input, plugin);
  }
}

FFMixed GetThumbnail(void* input) {
  auto* q = static_cast<GetThumbnailStruct*>(input);
  // The dimensions are zeroed so that a host reading them after the failure sees an empty image.
  if (q) q->width = q->height = 0;
  return Fail();  // no thumbnail is embedded
}

// Codes needing no instance are answered first. The rest go to the instance when one is given, and
// otherwise to the prototype. An instance-only code sent without an instance ends in
// ParameterQuery's default case and fails there.
FFMixed Dispatch(FFUInt32 code, FFMixed input, FFInstanceID instance) {
  const PluginRegistration& reg = FFGLPluginRegistration();
  switch (code) {
    case FF_GET_INFO:
      return Pointer(&reg.info);
    case FF_GET_EXTENDED_INFO:
      return Pointer(&reg.extendedInfo);
    case FF_INITIALISE_V2:
      // Initialisation only builds the prototype. Deinitialise drops it, and the next query
      // without an instance rebuilds it.
      return Result(Prototype() ? FF_SUCCESS : FF_FAIL);
    case FF_DEINITIALISE:
      s_prototype.reset();
      return Result(FF_SUCCESS);
    case FF_GET_PLUGIN_CAPS:
      return GetCapability(input.UIntValue, Params(instance));
    case FF_INSTANTIATE_GL:
      return Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    case FF_GET_THUMBNAIL:
      return GetThumbnail(input.PointerValue);
    default:
      break;
  }
  if (instance) return InstanceCall(code, input, static_cast<CFFGLPlugin*>(instance));
  return ParameterQuery(code, input, Params(nullptr));
}

}  // namespace

// Nothing thrown inside the plug-in reaches the host: a call that fails this way answers as any
// failed call of its kind does.
extern "C" FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
  try {
    return Dispatch(code, input, instance);
  } catch (...) {
    // A thrown call answers exactly as a failed call of the same code would.
    return AnswersPointer(code) ? Null() : Fail();
  }
}

// Only stores the callback; null is accepted and clears it.
extern "C" void SetLogCallback(void (*callback)(const char*)) { s_logCallback = callback; }
