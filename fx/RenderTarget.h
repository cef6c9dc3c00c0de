#pragma once
// A framebuffer with one 2D colour texture, and ping-pong pairs of them.
#include <GL/glew.h>

class RenderTarget {
 public:
  RenderTarget() = default;
  ~RenderTarget() = default;  // GL objects are freed by Release() while the context is current
  RenderTarget(const RenderTarget&) = delete;
  RenderTarget& operator=(const RenderTarget&) = delete;

  // Refuses while a framebuffer exists (release first). Linear filtering (nearest for the integer
  // format `GL_RGBA32UI`), clamp to edge; the draw and read framebuffer bindings are restored.
  // False, with nothing left allocated, when the framebuffer is incomplete.
  bool Create(int width, int height, GLenum internalFormat);
  void Release();
  bool Valid() const { return framebuffer != 0; }
  // Clears to transparent black (floating-point and normalised formats), keeping the caller's
  // framebuffer bindings and viewport.
  void Clear();

  int width = 0;
  int height = 0;
  GLenum internalFormat = 0;
  GLuint framebuffer = 0;
  GLuint texture = 0;
};

// Two targets with a 0/1 index: readers use Current(); an update draws into Other(), then Flip().
struct RenderTargetPair {
  RenderTarget member[2];
  int index = 0;

  RenderTarget& Current() { return member[index]; }
  RenderTarget& Other() { return member[index ^ 1]; }
  void Flip() { index ^= 1; }
  bool Create(int width, int height, GLenum format) {
    Release();
    return member[0].Create(width, height, format) && member[1].Create(width, height, format);
  }
  void Release() {
    member[0].Release();
    member[1].Release();
  }
  void Clear() {
    member[0].Clear();
    member[1].Clear();
  }
};
