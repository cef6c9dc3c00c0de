#pragma once
// The GL state a host hands over with a frame, taken when the frame starts so that it can be given
// back: FFGL 2 hosts expect their framebuffer and viewport, no program and texture unit 0 active.
#include <GL/glew.h>

namespace ffglex {

class HostGLState {
 public:
  HostGLState();

  // Binds the host's framebuffers and viewport again, with no program and unit 0 active.
  void Restore() const;
  // Also unbinds every texture, buffer and vertex array a frame may have bound; for a frame that
  // stopped halfway.
  void RestoreAfterFault() const;

 private:
  GLint drawFramebuffer = 0;
  GLint readFramebuffer = 0;
  GLint viewport[4] = {0, 0, 0, 0};
};

}  // namespace ffglex
