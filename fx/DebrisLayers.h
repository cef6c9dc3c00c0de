#pragma once
// The layers the debris pieces are drawn into before they are composited with the effect's
// picture: up to four float colour textures (front, back, front glow, back glow) in one
// framebuffer, all drawn at once. Only the layers a material draws into are made: a material
// without glow has two, one that only glows has two, one with both has four. Full floats up to a
// size (the blending then adds up exactly as the tiled draw's own sums), half floats above it,
// where full floats would take hundreds of megabytes (within an 8-bit step of the same picture).
#include <GL/glew.h>

#include <cstddef>

namespace fx {

class DebrisLayers {
 public:
  static constexpr int kCount = 4;

  // Whether layer `k` is drawn for a material with layer set `set` (bit 0 the colours, front and
  // back; bit 1 the glows).
  static bool Holds(int set, int k) { return (set & (k < 2 ? 1 : 2)) != 0; }
  // The layer whose alpha holds the floor shadows: the back layer when there are no glows (the
  // shadows are drawn there first and the pieces behind laid over them), else the front glow.
  static int ShadowLayer(int set) { return set == 1 ? 1 : 2; }

  // Makes the layers of `set` at this size, half floats when `halfFloat`, unless they exist, and
  // releases the others; false, with nothing left allocated, when the framebuffer cannot be made.
  // The framebuffer and texture bindings come back as they were.
  bool Ensure(int width, int height, int set, bool halfFloat);
  void Release();
  // The memory the layers hold now.
  std::size_t Bytes() const;

  GLuint framebuffer = 0;
  GLuint textures[kCount] = {};  // 0 for a layer the set does not draw into
  int width = 0, height = 0, set = 0;
  bool halfFloat = false;
};

}  // namespace fx
