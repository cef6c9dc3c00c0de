#include "DebrisLayers.h"

#include "ScopedBindings.h"

namespace fx {

bool DebrisLayers::Ensure(int w, int h) {
  if (framebuffer && w == width && h == height) return true;
  Release();
  if (w < 1 || h < 1) return false;
  ffglex::ScopedFBOBinding binding(0);
  glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  glGenTextures(kCount, textures);
  GLenum attachments[kCount];
  {
    ffglex::ScopedTextureBinding texture(0);
    for (int k = 0; k < kCount; ++k) {
      glBindTexture(GL_TEXTURE_2D, textures[k]);
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
      glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
      attachments[k] = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(k);
      glFramebufferTexture2D(GL_FRAMEBUFFER, attachments[k], GL_TEXTURE_2D, textures[k], 0);
    }
  }
  glDrawBuffers(kCount, attachments);
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    return false;
  }
  width = w;
  height = h;
  return true;
}

void DebrisLayers::Release() {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  framebuffer = 0;
  if (textures[0]) glDeleteTextures(kCount, textures);
  for (GLuint& texture : textures) texture = 0;
  width = height = 0;
}

}  // namespace fx
