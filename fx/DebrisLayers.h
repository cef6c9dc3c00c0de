#pragma once
// The layers the debris pieces are drawn into before they are composited with the effect's
// picture: one framebuffer with four float colour textures (front, back, front glow with the floor
// shadow in alpha, back glow), all four drawn at once. Full floats: the blending then adds up
// exactly as the tiled draw's own sums, and llvmpipe writes them faster than half floats.
#include <GL/glew.h>

namespace fx {

class DebrisLayers {
 public:
  static constexpr int kCount = 4;

  // Makes the layers at this size unless they exist; false, with nothing left allocated, when the
  // framebuffer cannot be made. The framebuffer and texture bindings come back as they were.
  bool Ensure(int width, int height);
  void Release();

  GLuint framebuffer = 0;
  GLuint textures[kCount] = {};
  int width = 0, height = 0;
};

}  // namespace fx
