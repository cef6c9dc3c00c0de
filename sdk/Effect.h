#pragma once
#include "Plugin.h"

namespace ffglqs {

// A plug-in with exactly one input texture, read in the fragment stage as `inputTexture` at `i_uv`.
class Effect : public Plugin {
 public:
  Effect();
  FFUInt32 OnRenderFrame(ProcessOpenGLStruct* frame) override;

 protected:
  std::string ShaderHeader() const override;
  std::string VertexSource() const override;
};

}  // namespace ffglqs
