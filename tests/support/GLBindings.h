/*
 * Snapshots the GL bindings that a plug-in call could disturb, and checks with gtest that a later
 * snapshot still matches an earlier one. Now() queries each binding in turn and returns the struct
 * by value. ExpectHostBindings takes one snapshot from before the call and one from after it, and
 * reports each mismatch tagged with the caller's label.
 */
#pragma once
// The GL state FFGL 2 hosts expect back from a plug-in call, captured so that a test can compare
// before and after.
#include <GL/glew.h>
#include <gtest/gtest.h>

#include <array>
#include <string>

namespace zoltest {

struct GLBindings {
  // Every field starts at zero, so a default snapshot reads as no bindings. Now() overwrites each
  // field with a glGetIntegerv query.
  GLint activeTexture = 0, drawFramebuffer = 0, readFramebuffer = 0, program = 0, vertexArray = 0, arrayBuffer = 0,
        elementBuffer = 0, packBuffer = 0, unpackBuffer = 0, uniformBuffer = 0;
  std::array<GLint, 4> viewport{};
  std::array<GLint, 16> textures{};  // GL_TEXTURE_2D on units 0 to 15
  GLboolean blend = GL_FALSE;

  // Needs a current GL context. Reading the sixteen units changes the active texture unit, so the
  // unit read first is restored before returning.
  static GLBindings Now() {
    GLBindings b;
    glGetIntegerv(GL_ACTIVE_TEXTURE, &b.activeTexture);
    glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &b.drawFramebuffer);
    glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &b.readFramebuffer);
    glGetIntegerv(GL_CURRENT_PROGRAM, &b.program);
    glGetIntegerv(GL_VERTEX_ARRAY_BINDING, &b.vertexArray);
    glGetIntegerv(GL_ARRAY_BUFFER_BINDING, &b.arrayBuffer);
    glGetIntegerv(GL_ELEMENT_ARRAY_BUFFER_BINDING, &b.elementBuffer);
    glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &b.packBuffer);
    glGetIntegerv(GL_PIXEL_UNPACK_BUFFER_BINDING, &b.unpackBuffer);
    glGetIntegerv(GL_UNIFORM_BUFFER_BINDING, &b.uniformBuffer);
    glGetIntegerv(GL_VIEWPORT, b.viewport.data());
    // Texture bindings are kept per unit, so each of units 0 to 15 has to be made active in turn
    // before its 2D binding can be read.
    for (GLint unit = 0; unit < 16; ++unit) {
      glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
      glGetIntegerv(GL_TEXTURE_BINDING_2D, &b.textures[static_cast<size_t>(unit)]);
    }
    // Puts back the unit recorded at the start. Without this, every snapshot would leave unit 15
    // active, and the activeTexture check in ExpectHostBindings would fail.
    glActiveTexture(static_cast<GLenum>(b.activeTexture));
    b.blend = glIsEnabled(GL_BLEND);
    return b;
  }
};

// The host's bindings are all back, with no program in use and texture unit 0 active.
inline void ExpectHostBindings(const GLBindings& before, const GLBindings& after, const std::string& what) {
  // Unit and program are compared with fixed values, not with `before`. Unit 0 and program 0 must
  // hold after the call, whatever the snapshot held.
  EXPECT_EQ(after.activeTexture, GL_TEXTURE0) << what;
  EXPECT_EQ(after.program, 0) << what;
  EXPECT_EQ(after.drawFramebuffer, before.drawFramebuffer) << what;
  EXPECT_EQ(after.readFramebuffer, before.readFramebuffer) << what;
  EXPECT_EQ(after.vertexArray, before.vertexArray) << what;
  EXPECT_EQ(after.arrayBuffer, before.arrayBuffer) << what;
  EXPECT_EQ(after.elementBuffer, before.elementBuffer) << what;
  EXPECT_EQ(after.packBuffer, before.packBuffer) << what;
  EXPECT_EQ(after.unpackBuffer, before.unpackBuffer) << what;
  EXPECT_EQ(after.uniformBuffer, before.uniformBuffer) << what;
  // std::array compares element by element, so one expectation covers all four viewport values
  // and, below, all sixteen texture units.
  EXPECT_EQ(after.viewport, before.viewport) << what;
  EXPECT_EQ(after.textures, before.textures) << what;
  EXPECT_EQ(after.blend, before.blend) << what;
}

}  // namespace zoltest
