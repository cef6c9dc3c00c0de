#pragma once
#include <GL/glew.h>

namespace ffglex {

// Two triangles covering clip space: `vPosition` (vec4, location 0), `vUV` (vec2, location 1).
class FullScreenQuad {
 public:
  bool Initialise();
  void Draw() const;
  void Release();
  bool IsValid() const { return vao != 0; }

 private:
  GLuint vao = 0;
  GLuint vbo = 0;
};

}  // namespace ffglex
