/*
 * Creates, frees and clears the single-texture framebuffer. Create makes the texture, attaches it
 * and checks completeness, and it records size and format only on success. Release deletes
 * whatever exists and zeroes every field, so Valid() turns false.
 */
#include "RenderTarget.h"

#include "ScopedBindings.h"

bool RenderTarget::Create(int w, int h, GLenum format) {
  // Creating over existing objects would lose their names, so the call refuses.
  if (framebuffer) return false;
  glGenFramebuffers(1, &framebuffer);
  glGenTextures(1, &texture);
  {
    ffglex::ScopedTextureBinding textureBinding(texture);
    // Integer textures cannot be filtered; with linear filtering they would read as incomplete.
    const bool integer = format == GL_RGBA32UI;
    // GL_RGBA8 is given as unsigned bytes and GL_RGBA32UI as unsigned integers in integer layout;
    // any other format, such as GL_RGBA16F, is given as floats. A null pointer leaves the contents
    // undefined.
    glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(format), w, h, 0, integer ? GL_RGBA_INTEGER : GL_RGBA,
                 format == GL_RGBA8 ? GL_UNSIGNED_BYTE : (integer ? GL_UNSIGNED_INT : GL_FLOAT), nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, integer ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, integer ? GL_NEAREST : GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  }
  GLenum status;
  {
    ffglex::ScopedFBOBinding fboBinding(framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  }
  if (status != GL_FRAMEBUFFER_COMPLETE) {
    // Frees both names, so a failed Create leaves nothing allocated.
    Release();
    return false;
  }
  width = w;
  height = h;
  internalFormat = format;
  return true;
}

void RenderTarget::Release() {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  if (texture) glDeleteTextures(1, &texture);
  width = height = 0;
  internalFormat = 0;
  framebuffer = texture = 0;
}

void RenderTarget::Clear() {
  if (!framebuffer) return;
  ffglex::ScopedFBOBinding fboBinding(framebuffer);
  // The viewport is set to this target's size for the clear and restored after it.
  ffglex::ScopedViewport viewport;
  glViewport(0, 0, width, height);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT);
}
