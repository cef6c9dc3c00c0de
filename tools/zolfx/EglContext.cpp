/*
 * Makes a headless OpenGL 4.1 core context through EGL and releases it again. OpenDisplay tries a
 * surfaceless Mesa display first and then the first EGL device, and Create builds the context on
 * whichever display opens, makes it current and loads the GL entry points with GLEW. Create keeps
 * the display and context in members as soon as each exists, so the destructor can undo a
 * half-finished Create as well as a complete one.
 */
#include "EglContext.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/glew.h>

namespace zolfx {
namespace {

// Both platform lookups go through extension entry points fetched at run time; if either is
// missing, that route is skipped rather than called.
EGLDisplay OpenDisplay() {
  auto getPlatformDisplay =
      reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (!getPlatformDisplay) return EGL_NO_DISPLAY;
  EGLDisplay d = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  // Fall back to the first EGL device.
  auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(eglGetProcAddress("eglQueryDevicesEXT"));
  if (!queryDevices) return EGL_NO_DISPLAY;
  EGLDeviceEXT device;
  EGLint count = 0;
  // Asks for at most one device, so the fallback always uses the first device EGL lists.
  if (!queryDevices(1, &device, &count) || count < 1) return EGL_NO_DISPLAY;
  d = getPlatformDisplay(EGL_PLATFORM_DEVICE_EXT, device, nullptr);
  if (d != EGL_NO_DISPLAY && eglInitialize(d, nullptr, nullptr)) return d;
  return EGL_NO_DISPLAY;
}

}  // namespace

bool EglContext::Create(std::string& error) {
  EGLDisplay d = OpenDisplay();
  if (d == EGL_NO_DISPLAY) {
    error = "no EGL display (surfaceless Mesa or device platform) is available";
    return false;
  }
  // Stored before the later steps can fail, so the destructor still sees the display and releases
  // any context made on it.
  display = d;
  if (!eglBindAPI(EGL_OPENGL_API)) {
    error = "EGL cannot bind the OpenGL API";
    return false;
  }
  const EGLint configAttribs[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT, EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_NONE};
  EGLConfig config = nullptr;
  EGLint numConfigs = 0;
  // The result is not checked here: when no config matches, numConfigs stays 0 and the context
  // below is made without a config.
  eglChooseConfig(d, configAttribs, &config, 1, &numConfigs);
  const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION_KHR,
                                   4,
                                   EGL_CONTEXT_MINOR_VERSION_KHR,
                                   1,
                                   EGL_CONTEXT_OPENGL_PROFILE_MASK_KHR,
                                   EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT_KHR,
                                   EGL_CONTEXT_FLAGS_KHR,
                                   EGL_CONTEXT_OPENGL_FORWARD_COMPATIBLE_BIT_KHR,
                                   EGL_NONE};
  EGLContext c = eglCreateContext(d, numConfigs > 0 ? config : EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, contextAttribs);
  if (c == EGL_NO_CONTEXT) {
    error = "EGL cannot create an OpenGL 4.1 core context";
    return false;
  }
  // Stored before eglMakeCurrent so that a failure there still lets the destructor destroy this
  // context.
  context = c;
  if (!eglMakeCurrent(d, EGL_NO_SURFACE, EGL_NO_SURFACE, c)) {
    error = "EGL cannot make the context current";
    return false;
  }
  glewExperimental = GL_FALSE;
  const GLenum r = glewInit();
  // A GLX-display error from glewInit is tolerated because this context comes from EGL, not GLX;
  // what matters is that GL 4.1 and the framebuffer calls were actually loaded.
  if ((r != GLEW_OK && r != GLEW_ERROR_NO_GLX_DISPLAY) || !GLEW_VERSION_4_1 || !glGenFramebuffers) {
    error = "the OpenGL entry points cannot be loaded";
    return false;
  }
  return true;
}

// The display is not terminated: that would unload the GL driver before the process ends, and a
// leak checker could then no longer tell the driver's own allocations from ours.
EglContext::~EglContext() {
  if (display) {
    // The context is released from the thread before it is destroyed.
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context) eglDestroyContext(display, context);
  }
}

}  // namespace zolfx
