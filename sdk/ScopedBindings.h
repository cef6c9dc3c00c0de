/*
 * Each guard reads the current binding with glGetIntegerv in its constructor, binds the new
 * object, and writes the saved value back in its destructor. Nested guards therefore unwind in
 * reverse order. Copying is deleted so that one saved value is restored exactly once.
 */
#pragma once
// Guards that bind a GL object for one scope and restore what was bound before.
#include <GL/glew.h>

namespace ffglex {

class ScopedFBOBinding {
 public:
  // Binds fbo for drawing and reading; both previous bindings come back at scope end.
  explicit ScopedFBOBinding(GLuint fbo) {
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &prevDraw);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &prevRead);
    // GL_FRAMEBUFFER sets the draw and read bindings together, which is why both were saved and
    // are restored one by one.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
  }
  ~ScopedFBOBinding() {
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, prevDraw);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, prevRead);
  }
  ScopedFBOBinding(const ScopedFBOBinding&) = delete;
  ScopedFBOBinding& operator=(const ScopedFBOBinding&) = delete;

 private:
  GLint prevDraw = 0, prevRead = 0;
};

class ScopedShaderBinding {
 public:
  explicit ScopedShaderBinding(GLuint program) {
    glGetIntegerv(GL_CURRENT_PROGRAM, &prev);
    glUseProgram(program);
  }
  ~ScopedShaderBinding() { glUseProgram(prev); }
  ScopedShaderBinding(const ScopedShaderBinding&) = delete;
  ScopedShaderBinding& operator=(const ScopedShaderBinding&) = delete;

 private:
  GLint prev = 0;
};

// Binds a 2D texture on the active unit.
class ScopedTextureBinding {
 public:
  // The query and the restore both act on the texture unit active at that moment, so the active
  // unit must not change inside the scope.
  explicit ScopedTextureBinding(GLuint texture) {
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &prev);
    glBindTexture(GL_TEXTURE_2D, texture);
  }
  ~ScopedTextureBinding() { glBindTexture(GL_TEXTURE_2D, prev); }
  ScopedTextureBinding(const ScopedTextureBinding&) = delete;
  ScopedTextureBinding& operator=(const ScopedTextureBinding&) = delete;

 private:
  GLint prev = 0;
};

class ScopedBufferBinding {
 public:
  // bindingQuery must be the query that matches target, such as GL_ARRAY_BUFFER with
  // GL_ARRAY_BUFFER_BINDING; otherwise the wrong buffer comes back.
  ScopedBufferBinding(GLenum target, GLenum bindingQuery, GLuint buffer) : target(target) {
    glGetIntegerv(bindingQuery, &prev);
    glBindBuffer(target, buffer);
  }
  ~ScopedBufferBinding() { glBindBuffer(target, prev); }
  ScopedBufferBinding(const ScopedBufferBinding&) = delete;
  ScopedBufferBinding& operator=(const ScopedBufferBinding&) = delete;

 private:
  GLenum target;
  GLint prev = 0;
};

class ScopedVAOBinding {
 public:
  explicit ScopedVAOBinding(GLuint vao) {
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &prev);
    glBindVertexArray(vao);
  }
  ~ScopedVAOBinding() { glBindVertexArray(prev); }
  ScopedVAOBinding(const ScopedVAOBinding&) = delete;
  ScopedVAOBinding& operator=(const ScopedVAOBinding&) = delete;

 private:
  GLint prev = 0;
};

class ScopedViewport {
 public:
  // Only saves the viewport; the code inside the scope sets its own.
  ScopedViewport() { glGetIntegerv(GL_VIEWPORT, saved); }
  ~ScopedViewport() { glViewport(saved[0], saved[1], saved[2], saved[3]); }
  ScopedViewport(const ScopedViewport&) = delete;
  ScopedViewport& operator=(const ScopedViewport&) = delete;

 private:
  GLint saved[4] = {0, 0, 0, 0};
};

}  // namespace ffglex
