#pragma once
// Hand-made float fields for the passes tested alone.
#include <GL/glew.h>

#include <vector>

#include "ScopedBindings.h"

namespace zoltest {

// A linearly filtered, edge-clamped GL_RGBA32F texture of w x h texels from `rgba` (4 floats a texel,
// rows bottom up).
inline GLuint FloatTexture(int w, int h, const std::vector<float>& rgba) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  ffglex::ScopedTextureBinding binding(texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, rgba.data());
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace zoltest
