/*
 * Captures the host's framebuffer bindings and viewport at construction, and puts them back later.
 * Restore is for a frame that ended normally. RestoreAfterFault first clears the textures, vertex
 * array, buffers and blending that an interrupted frame may have left bound.
 */
#include "HostGLState.h"

namespace ffglex {
namespace {

// Units 0 to 15: every unit an effect of this SDK binds textures on.
constexpr GLint kTextureUnitsUsed = 16;

}  // namespace

HostGLState::HostGLState() {
  glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &drawFramebuffer);
  glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &readFramebuffer);
  glGetIntegerv(GL_VIEWPORT, viewport);
}

void HostGLState::Restore() const {
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, static_cast<GLuint>(drawFramebuffer));
  glBindFramebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(readFramebuffer));
  glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
  glUseProgram(0);
  glActiveTexture(GL_TEXTURE0);
}

void HostGLState::RestoreAfterFault() const {
  // Each unit must be made active before its binding can be cleared. Restore then leaves unit 0
  // active.
  for (GLint unit = 0; unit < kTextureUnitsUsed; ++unit) {
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, 0);
  }
  glBindVertexArray(0);
  glBindBuffer(GL_ARRAY_BUFFER, 0);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, 0);
  glBindBuffer(GL_PIXEL_UNPACK_BUFFER, 0);
  glDisable(GL_BLEND);
  Restore();
}

}  // namespace ffglex
