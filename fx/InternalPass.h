#pragma once
// What the framework's internal passes share: their vertex stage, one quad drawn into one target,
// texture units bound for one pass, and a black texture for samplers whose field does not exist.
#include <cstdint>
#include <string_view>

#include "FullScreenQuad.h"
#include "GLProgram.h"
#include "RenderTarget.h"

namespace fx {

// A texture the passes read: its name and the visible part of it (1, 1 for whole textures).
struct TextureView {
  GLuint texture = 0;
  float maxU = 1.0f, maxV = 1.0f;
};

// Compiles a fragment text with the internal vertex stage (`uv` = `vUV`).
bool CompileInternal(ffglex::GLProgram& program, std::string_view fragment, const char* label);

// Draws the quad once into `target` with the viewport at the target's size; the framebuffer
// bindings come back afterwards, the viewport stays (each group restores the host's at its end).
// The caller has bound the program and set its uniforms.
void DrawQuadInto(const RenderTarget& target, const ffglex::FullScreenQuad& quad);

// Size of an echo or state target: the render size times `scale`, at least 8 x 8, shrunk to at
// most `maxPixels` with its aspect ratio kept.
void ScaledTargetSize(int renderWidth, int renderHeight, float scale, double maxPixels, int& width, int& height);

// Counts a warm-up counter down and gives the `warm` uniform: 1 once it has run out.
inline float WarmUniform(int counter) {
  return counter < 1 ? 1.0f : 0.0f;
}
inline void CountDown(int& counter) {
  if (counter > 0) --counter;
}

// Textures bound for one pass: every unit bound through it is unbound when it goes out of scope,
// so no framework texture stays bound after a pass.
class TextureUnits {
 public:
  TextureUnits() = default;
  ~TextureUnits();
  TextureUnits(const TextureUnits&) = delete;
  TextureUnits& operator=(const TextureUnits&) = delete;

  void Bind(int unit, GLuint texture);
  // Binds the texture and points the sampler uniform `name` of the bound program at the unit.
  void Bind(ffglex::GLProgram& program, const char* name, int unit, GLuint texture);

 private:
  uint32_t used = 0;  // one bit per unit
};

// A 1 x 1 transparent black texture, made on first use.
class EmptyTexture {
 public:
  GLuint Get();
  void Release();

 private:
  GLuint texture = 0;
};

}  // namespace fx
