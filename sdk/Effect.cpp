/*
 * Base effect for one input texture. The constructor fixes the input count at one, the header
 * declares `i_uv` and `inputTexture`, and each frame binds the host's first input to unit 0, sets
 * `maxUV` and draws the quad.
 */
#include "Effect.h"

#include "ScopedBindings.h"

namespace ffglqs {

Effect::Effect() {
  SetMinInputs(1);
  SetMaxInputs(1);
}

std::string Effect::ShaderHeader() const {
  return Plugin::ShaderHeader() +
         "in vec2 i_uv;\n"
         "uniform sampler2D inputTexture;\n";
}

std::string Effect::VertexSource() const { return Plugin::VertexSource(); }

FFUInt32 Effect::OnRenderFrame(ProcessOpenGLStruct* frameRecord) {
  // Every level is checked before it is dereferenced; a bad frame fails without drawing.
  if (!frameRecord || frameRecord->numInputTextures < 1 || !frameRecord->inputTextures ||
      !frameRecord->inputTextures[0])
    return FF_FAIL;
  const FFGLTextureStruct& input = *frameRecord->inputTextures[0];
  glActiveTexture(GL_TEXTURE0);
  // The binding is made on unit 0, matching the sampler value set next.
  ffglex::ScopedTextureBinding binding(input.Handle);
  mainProgram.SetInt("inputTexture", 0);
  const TextureExtent extent = VisibleExtent(input);
  mainProgram.SetVec2("maxUV", extent.u, extent.v);
  quad.Draw();
  return FF_SUCCESS;
}

}  // namespace ffglqs
