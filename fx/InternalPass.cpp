/*
 * Helpers the internal passes share: compiling a fragment with the embedded vertex stage, sizing
 * scaled targets, drawing one quad into a target, texture units unbound when a pass ends, and a
 * black texture made on first use.
 */
#include "InternalPass.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "Embedded.h"
#include "ScopedBindings.h"

ZOL_EMBEDDED(zol_glsl_internal_vertex);

namespace fx {

bool CompileInternal(ffglex::GLProgram& program, std::string_view fragment, const char* label) {
  return program.Compile(std::string(ZOL_TEXT(zol_glsl_internal_vertex)), std::string(fragment), label);
}

void ScaledTargetSize(int renderWidth, int renderHeight, float scale, double maxPixels, int& width, int& height) {
  double w = std::max(8.0, std::round(renderWidth * double(scale)));
  double h = std::max(8.0, std::round(renderHeight * double(scale)));
  // Both sides shrink by the same factor, keeping the aspect ratio; truncating keeps the area
  // within the budget unless the 8-texel floor lifts it. For 1920 x 1080 at scale 1 with 1036800
  // pixels: k = 1 / sqrt 2, giving 1357 x 763.
  if (w * h > maxPixels) {
    const double k = 1.0 / std::sqrt(w * h / maxPixels);
    w = std::max(8.0, std::trunc(w * k));
    h = std::max(8.0, std::trunc(h * k));
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

void DrawQuadInto(const RenderTarget& target, const ffglex::FullScreenQuad& quad) {
  ffglex::ScopedFBOBinding binding(target.framebuffer);
  glViewport(0, 0, target.width, target.height);
  quad.Draw();
}

TextureUnits::~TextureUnits() {
  // Unbinds from unit 31 down, so the lowest used unit is left active.
  for (int unit = 31; unit >= 0; --unit)
    if (used & (1u << unit)) {
      glActiveTexture(GL_TEXTURE0 + unit);
      glBindTexture(GL_TEXTURE_2D, 0);
    }
}

void TextureUnits::Bind(int unit, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
  // The unit must lie in 0 to 31 for its bit to exist in the mask.
  used |= 1u << unit;
}

void TextureUnits::Bind(ffglex::GLProgram& program, const char* name, int unit, GLuint texture) {
  Bind(unit, texture);
  program.SetInt(name, unit);
}

GLuint EmptyTexture::Get() {
  // Made once and reused until Release, which zeroes the name so the next Get makes it again.
  if (texture) return texture;
  glGenTextures(1, &texture);
  ffglex::ScopedTextureBinding binding(texture);
  const unsigned char black[4] = {0, 0, 0, 0};
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, black);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  return texture;
}

void EmptyTexture::Release() {
  if (texture) glDeleteTextures(1, &texture);
  texture = 0;
}

}  // namespace fx
