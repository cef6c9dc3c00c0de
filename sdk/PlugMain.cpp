// The exported entry point: answers the host's numbered function codes.
#include <algorithm>
#include <cstring>
#include <memory>

#include "FFGLPlugin.h"
#include "PluginRegistration.h"

namespace {

// Answers parameter queries that name no instance, between codes 34 and 2.
std::unique_ptr<CFFGLPlugin> s_prototype;
void (*s_logCallback)(const char*) = nullptr;

FFMixed Result(FFUInt32 v) {
  FFMixed m;
  m.PointerValue = nullptr;
  m.UIntValue = v;
  return m;
}
FFMixed Pointer(const void* p) {
  FFMixed m;
  m.PointerValue = const_cast<void*>(p);
  return m;
}
FFMixed Fail() { return Result(FF_FAIL); }

const CFFGLPluginManager* Params(FFInstanceID instance) {
  if (instance) return static_cast<CFFGLPlugin*>(instance);
  if (!s_prototype) s_prototype.reset(FFGLPluginRegistration().create());
  return s_prototype.get();
}

FFMixed GetCapability(FFUInt32 cap, const CFFGLPluginManager* plugin) {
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

// Copies at most maxToWrite bytes of `text`, without a terminating NUL; answers the text's length.
FFMixed WriteString(const std::string& text, const GetStringStructTag* request) {
  if (!request || (!request->stringStruct.address && request->stringStruct.maxToWrite)) return Fail();
  const size_t n = std::min<size_t>(text.size(), request->stringStruct.maxToWrite);
  if (n) std::memcpy(request->stringStruct.address, text.data(), n);
  return Result(static_cast<FFUInt32>(text.size()));
}

FFMixed ParameterQuery(FFUInt32 code, FFMixed input, const CFFGLPluginManager* plugin) {
  switch (code) {
    case FF_GET_NUM_PARAMETERS:
      return Result(plugin->GetNumParams());
    case FF_GET_PARAMETER_NAME: {
      const ffglqs::Param* p = plugin->GetParam(input.UIntValue);
      return p ? Pointer(p->GetName16()) : Fail();
    }
    case FF_GET_PARAMETER_TYPE: {
      const ffglqs::Param* p = plugin->GetParam(input.UIntValue);
      return p ? Result(p->GetType()) : Fail();
    }
    case FF_GET_PARAMETER_DEFAULT: {
      const ffglqs::Param* p = plugin->GetParam(input.UIntValue);
      if (!p) return Fail();
      if (p->IsText()) return Pointer(static_cast<const ffglqs::ParamText*>(p)->GetDefaultText().c_str());
      return Result(FloatBits(p->GetDefault()));
    }
    case FF_GET_NUM_PARAMETER_ELEMENTS: {
      const ffglqs::Param* p = plugin->GetParam(input.UIntValue);
      if (!p) return Fail();
      if (p->GetType() != FF_TYPE_OPTION) return Result(0);
      return Result(static_cast<FFUInt32>(static_cast<const ffglqs::ParamOption*>(p)->GetElements().size()));
    }
    case FF_GET_PARAMETER_ELEMENT_NAME:
    case FF_GET_PARAMETER_ELEMENT_VALUE: {
      auto* q = static_cast<const GetParameterElementNameStruct*>(input.PointerValue);
      const ffglqs::Param* p = q ? plugin->GetParam(q->ParameterNumber) : nullptr;
      if (!p || p->GetType() != FF_TYPE_OPTION) return Fail();
      const auto& elements = static_cast<const ffglqs::ParamOption*>(p)->GetElements();
      if (q->ElementNumber >= elements.size()) return Fail();
      if (code == FF_GET_PARAMETER_ELEMENT_NAME) return Pointer(elements[q->ElementNumber].name.c_str());
      return Result(FloatBits(static_cast<float>(q->ElementNumber)));
    }
    case FF_GET_RANGE: {
      auto* q = static_cast<GetRangeStruct*>(input.PointerValue);
      const ffglqs::Param* p = q ? plugin->GetParam(q->parameterNumber) : nullptr;
      if (!p) return Fail();
      if (p->GetType() == FF_TYPE_STANDARD) {
        auto* r = static_cast<const ffglqs::ParamRange*>(p);
        q->range = {r->GetMin(), r->GetMax()};
      } else if (p->GetType() == FF_TYPE_OPTION) {
        const auto n = static_cast<const ffglqs::ParamOption*>(p)->GetElements().size();
        q->range = {0.0f, n ? static_cast<float>(n - 1) : 0.0f};
      } else {
        q->range = {0.0f, 1.0f};
      }
      return Result(FF_SUCCESS);
    }
    case FF_GET_NUM_FILE_PARAMETER_EXTENSIONS: {
      const ffglqs::Param* p = plugin->GetParam(input.UIntValue);
      if (!p) return Fail();
      if (p->GetType() != FF_TYPE_FILE) return Result(0);
      return Result(static_cast<FFUInt32>(static_cast<const ffglqs::ParamFile*>(p)->GetExtensions().size()));
    }
    case FF_GET_FILE_PARAMETER_EXTENSION: {
      auto* q = static_cast<const GetFileParameterExtensionStruct*>(input.PointerValue);
      const ffglqs::Param* p = q ? plugin->GetParam(q->ParameterNumber) : nullptr;
      if (!p || p->GetType() != FF_TYPE_FILE) return Fail();
      const auto& ext = static_cast<const ffglqs::ParamFile*>(p)->GetExtensions();
      return q->ElementNumber < ext.size() ? Pointer(ext[q->ElementNumber].c_str()) : Fail();
    }
    case FF_GET_PARAMETER_GROUP:
    case FF_GET_PARAMETER_DISPLAY_NAME: {
      auto* q = static_cast<const GetStringStructTag*>(input.PointerValue);
      const ffglqs::Param* p = q ? plugin->GetParam(q->parameterNumber) : nullptr;
      if (!p) return Fail();
      return WriteString(code == FF_GET_PARAMETER_GROUP ? p->GetGroup() : p->GetDisplayName(), q);
    }
    case FF_GET_PARAMETER_USAGE:
      return plugin->GetParam(input.UIntValue) ? Result(0) : Fail();
    case FF_GET_PRAMETER_VISIBILITY:
      return plugin->GetParam(input.UIntValue) ? Result(1) : Fail();
    case FF_GET_PARAM_EVENTS:
      return Result(0);
    default:
      return Fail();
  }
}

// Every instance starts from the prototype's declared defaults.
void ApplyDefaults(CFFGLPlugin& plugin) {
  for (FFUInt32 i = 0; i < plugin.GetNumParams(); ++i) {
    ffglqs::Param* p = plugin.GetParam(i);
    if (p->IsText())
      plugin.SetTextParameter(i, static_cast<ffglqs::ParamText*>(p)->GetDefaultText().c_str());
    else
      plugin.SetFloatParameter(i, p->GetDefault());
  }
}

FFMixed Instantiate(const FFGLViewportStruct* viewport) {
  if (!viewport) return Fail();
  std::unique_ptr<CFFGLPlugin> plugin(FFGLPluginRegistration().create());
  if (!plugin) return Fail();
  ApplyDefaults(*plugin);
  if (plugin->InitGL(viewport) != FF_SUCCESS) {
    plugin->DeInitGL();
    return Fail();
  }
  return Pointer(plugin.release());
}

FFMixed InstanceCall(FFUInt32 code, FFMixed input, CFFGLPlugin* plugin) {
  switch (code) {
    case FF_DEINSTANTIATE_GL:
      plugin->DeInitGL();
      delete plugin;
      return Result(FF_SUCCESS);
    case FF_PROCESS_OPENGL:
      return Result(input.PointerValue ? plugin->ProcessOpenGL(static_cast<ProcessOpenGLStruct*>(input.PointerValue))
                                       : FF_FAIL);
    case FF_SET_PARAMETER: {
      auto* q = static_cast<const SetParameterStruct*>(input.PointerValue);
      if (!q) return Fail();
      const ffglqs::Param* p = plugin->GetParam(q->ParameterNumber);
      if (!p) return Fail();
      if (p->IsText())
        return Result(plugin->SetTextParameter(q->ParameterNumber,
                                               static_cast<const char*>(q->NewParameterValue.PointerValue)));
      return Result(plugin->SetFloatParameter(q->ParameterNumber, BitsFloat(q->NewParameterValue.UIntValue)));
    }
    case FF_GET_PARAMETER: {
      const ffglqs::Param* p = plugin->GetParam(input.UIntValue);
      if (!p) return Fail();
      if (p->IsText()) return Pointer(static_cast<const ffglqs::ParamText*>(p)->GetText().c_str());
      return Result(FloatBits(p->GetValue()));
    }
    case FF_GET_PARAMETER_DISPLAY: {
      const char* text = plugin->GetParameterDisplay(input.UIntValue);
      return text ? Pointer(text) : Fail();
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
      return Result(input.UIntValue < plugin->GetMaxInputs() ? 1 : 0);
    case FF_CONNECT:
    case FF_DISCONNECT:
      return Result(FF_SUCCESS);
    default:
      return ParameterQuery(code, input, plugin);
  }
}

}  // namespace

extern "C" FFMixed plugMain(FFUInt32 code, FFMixed input, FFInstanceID instance) {
  const PluginRegistration& reg = FFGLPluginRegistration();
  switch (code) {
    case FF_GET_INFO:
      return Pointer(&reg.info);
    case FF_GET_EXTENDED_INFO:
      return Pointer(&reg.extendedInfo);
    case FF_INITIALISE_V2:
      if (!s_prototype) s_prototype.reset(reg.create());
      return Result(s_prototype ? FF_SUCCESS : FF_FAIL);
    case FF_DEINITIALISE:
      s_prototype.reset();
      return Result(FF_SUCCESS);
    case FF_GET_PLUGIN_CAPS:
      return GetCapability(input.UIntValue, Params(instance));
    case FF_INSTANTIATE_GL:
      return Instantiate(static_cast<const FFGLViewportStruct*>(input.PointerValue));
    case FF_SET_HOSTINFO:
    case FF_SET_SAMPLERATE:
      return Result(FF_SUCCESS);
    default:
      break;
  }
  if (instance) return InstanceCall(code, input, static_cast<CFFGLPlugin*>(instance));
  return ParameterQuery(code, input, Params(nullptr));
}

extern "C" void SetLogCallback(void (*callback)(const char*)) { s_logCallback = callback; }
