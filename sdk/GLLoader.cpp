#include "GLLoader.h"

#include <mutex>

#include <GL/glew.h>

namespace ffglex {
namespace {

bool EntryPointsPresent() {
  return GLEW_VERSION_4_1 && glGenFramebuffers && glFenceSync && glClientWaitSync && glMapBufferRange &&
         glUniform4fv && glGenVertexArrays && glBlitFramebuffer;
}

bool Load() {
  glewExperimental = GL_FALSE;
  const GLenum result = glewInit();
  // Without a GLX display (an EGL context) glewInit reports GLEW_ERROR_NO_GLX_DISPLAY only after
  // it has loaded every entry point, so the entry points themselves decide.
  if (result != GLEW_OK && result != GLEW_ERROR_NO_GLX_DISPLAY) return false;
  return EntryPointsPresent();
}

}  // namespace

bool LoadGLOnce() {
  static std::once_flag once;
  static bool loaded = false;
  std::call_once(once, [] { loaded = Load(); });
  return loaded;
}

}  // namespace ffglex
