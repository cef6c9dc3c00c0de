/*
 * Builds a vertex array and buffer holding two triangles that cover clip space, and draws them.
 * Initialise must run while a context is current before Draw does anything. Release frees both
 * names, and it can safely run more than once.
 */
#include "FullScreenQuad.h"

#include "ScopedBindings.h"

namespace ffglex {
namespace {
struct Vertex {
  float position[4];
  float uv[2];
};
constexpr Vertex kVertices[6] = {
    {{-1, -1, 0, 1}, {0, 0}}, {{1, -1, 0, 1}, {1, 0}}, {{1, 1, 0, 1}, {1, 1}},
    {{-1, -1, 0, 1}, {0, 0}}, {{1, 1, 0, 1}, {1, 1}},  {{-1, 1, 0, 1}, {0, 1}},
};
}  // namespace

bool FullScreenQuad::Initialise() {
  // Frees any objects from an earlier Initialise so that calling it again does not leak them.
  Release();
  glGenVertexArrays(1, &vao);
  glGenBuffers(1, &vbo);
  if (!vao || !vbo) {
    Release();
    return false;
  }
  ScopedVAOBinding vaoBinding(vao);
  ScopedBufferBinding bufferBinding(GL_ARRAY_BUFFER, GL_ARRAY_BUFFER_BINDING, vbo);
  glBufferData(GL_ARRAY_BUFFER, sizeof kVertices, kVertices, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  // The stride is the whole Vertex (six floats), and each attribute starts at its own member's
  // offset within it.
  glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex), reinterpret_cast<void*>(offsetof(Vertex, uv)));
  return true;
}

void FullScreenQuad::Draw() const {
  if (!vao) return;
  ScopedVAOBinding vaoBinding(vao);
  glDrawArrays(GL_TRIANGLES, 0, 6);
}

void FullScreenQuad::Release() {
  if (vbo) glDeleteBuffers(1, &vbo);
  if (vao) glDeleteVertexArrays(1, &vao);
  vbo = 0;
  vao = 0;
}

}  // namespace ffglex
