/*
 * Host-facing parameter setters and display text, each looking the parameter up by index and
 * failing on an unknown one. GetParameterDisplay formats into a member string and returns its
 * c_str, so the pointer holds only until the next call on the same instance.
 */
#include "FFGLPlugin.h"

#include <cstdio>

FFUInt32 CFFGLPlugin::Resize(const FFGLViewportStruct* vp) {
  if (!vp) return FF_FAIL;
  // A null pointer fails and keeps the previous viewport.
  viewport = *vp;
  return FF_SUCCESS;
}

FFUInt32 CFFGLPlugin::SetFloatParameter(FFUInt32 index, float value) {
  ffglqs::Param* p = GetParam(index);
  if (!p) return FF_FAIL;
  p->SetValue(value);
  return FF_SUCCESS;
}

FFUInt32 CFFGLPlugin::SetTextParameter(FFUInt32 index, const char* text) {
  ffglqs::Param* p = GetParam(index);
  if (!p || !p->IsText()) return FF_FAIL;
  // The IsText check above is what permits this cast.
  static_cast<ffglqs::ParamText*>(p)->SetText(text);
  return FF_SUCCESS;
}

const char* CFFGLPlugin::GetParameterDisplay(FFUInt32 index) {
  ffglqs::Param* p = GetParam(index);
  if (!p) return nullptr;
  char buf[64];
  switch (p->GetType()) {
    case FF_TYPE_TEXT:
    case FF_TYPE_FILE:
      displayBuffer = static_cast<ffglqs::ParamText*>(p)->GetText();
      return displayBuffer.c_str();
    case FF_TYPE_OPTION: {
      auto* o = static_cast<ffglqs::ParamOption*>(p);
      // An option parameter with no elements shows empty text.
      displayBuffer = o->GetElements().empty() ? std::string() : o->GetElements()[o->GetSelected()].name;
      return displayBuffer.c_str();
    }
    case FF_TYPE_BOOLEAN:
      // Same 0.5 threshold as ReadBool.
      displayBuffer = p->GetValue() > 0.5f ? "On" : "Off";
      return displayBuffer.c_str();
    default:
      // Three significant digits, e.g. 0.12345 shows "0.123" and 1234.5 shows "1.23e+03".
      std::snprintf(buf, sizeof buf, "%.3g", p->GetValue());
      displayBuffer = buf;
      return displayBuffer.c_str();
  }
}
