// The record by which hosts identify the plug-in, and the factory that makes its instances.
#include <cstring>

#include "Face.h"
#include "PluginRegistration.h"

namespace {

// Copies at most `size` bytes, stopping after the first NUL; the rest of the field stays zero.
void CopyField(char* field, size_t size, const char* text) {
  for (size_t i = 0; i < size; ++i) {
    field[i] = text[i];
    if (!text[i]) break;
  }
}

PluginRegistration MakeRegistration() {
  PluginRegistration r{};
  r.info.APIMajorVersion = 2;
  r.info.APIMinorVersion = 1;
  // Fixed fields: copied byte by byte, stopping after the first NUL; the name is NUL-padded.
  CopyField(r.info.PluginUniqueID, sizeof r.info.PluginUniqueID, "ZlPd");
  CopyField(r.info.PluginName, sizeof r.info.PluginName, "Zol PetalDrape");
  r.info.PluginType = FF_EFFECT;
  r.extendedInfo.PluginMajorVersion = 1;
  r.extendedInfo.PluginMinorVersion = 0;
  r.extendedInfo.Description = "";
  r.extendedInfo.About = "";
  r.extendedInfo.FreeFrameExtendedDataSize = 0;
  r.extendedInfo.FreeFrameExtendedDataBlock = nullptr;
  r.create = []() -> CFFGLPlugin* { return new Face(); };
  return r;
}

const PluginRegistration s_registration = MakeRegistration();

}  // namespace

const PluginRegistration& FFGLPluginRegistration() { return s_registration; }
