/*
 * Builds and frees the float colour textures attached to one framebuffer for the debris layers.
 * Ensure returns early when size, layer set and precision all match. Otherwise it rebuilds from
 * nothing after a size or precision change, or, when only the set changed, keeps the textures
 * already made and just adds or drops layers. It then points the draw buffers at the layers in
 * use. Release frees everything and zeroes the recorded state, and Bytes sums the memory of the
 * live textures.
 */
#include "DebrisLayers.h"

#include "ScopedBindings.h"

namespace fx {
namespace {

GLuint MakeLayer(int w, int h, bool halfFloat) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  glTexImage2D(GL_TEXTURE_2D, 0, halfFloat ? GL_RGBA16F : GL_RGBA32F, w, h, 0, GL_RGBA, GL_FLOAT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return texture;
}

}  // namespace

bool DebrisLayers::Ensure(int w, int h, int wanted, bool half) {
  if (framebuffer && w == width && h == height && wanted == set && half == halfFloat) return true;
  // A change of set alone skips this, so layers the old and new sets share keep their textures and
  // contents.
  if (w != width || h != height || half != halfFloat) Release();
  // Bad input, or a set outside 1..3, leaves nothing allocated, as the header promises for
  // failure.
  if (w < 1 || h < 1 || wanted < 1 || wanted > 3) {
    Release();
    return false;
  }
  // Restores the caller's framebuffer binding on exit; the texture binding inside is restored the
  // same way.
  ffglex::ScopedFBOBinding binding(0);
  if (!framebuffer) glGenFramebuffers(1, &framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  GLenum buffers[kCount];
  {
    ffglex::ScopedTextureBinding texture(0);
    for (int k = 0; k < kCount; ++k) {
      const GLenum attachment = GL_COLOR_ATTACHMENT0 + static_cast<GLenum>(k);
      const bool wantedLayer = Holds(wanted, k);
      if (!wantedLayer && textures[k]) {
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, 0, 0);
        glDeleteTextures(1, &textures[k]);
        textures[k] = 0;
      } else if (wantedLayer && !textures[k]) {
        textures[k] = MakeLayer(w, h, half);
        glFramebufferTexture2D(GL_FRAMEBUFFER, attachment, GL_TEXTURE_2D, textures[k], 0);
      }
      // Unused slots get GL_NONE so that draw buffer k stays paired with colour attachment k.
      buffers[k] = wantedLayer ? attachment : GL_NONE;
    }
  }
  glDrawBuffers(kCount, buffers);
  // An incomplete framebuffer is released whole, so width and the other fields stay 0.
  if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
    Release();
    return false;
  }
  width = w;
  height = h;
  set = wanted;
  halfFloat = half;
  return true;
}

void DebrisLayers::Release() {
  if (framebuffer) glDeleteFramebuffers(1, &framebuffer);
  framebuffer = 0;
  for (GLuint& texture : textures) {
    if (texture) glDeleteTextures(1, &texture);
    texture = 0;
  }
  width = height = set = 0;
  halfFloat = false;
}

std::size_t DebrisLayers::Bytes() const {
  // Four channels of 2 or 4 bytes: a 1920 x 1080 layer takes 2073600 x 8 = 16588800 bytes in half
  // floats and twice that in full floats.
  const std::size_t bytesPerTexel = 4 * (halfFloat ? 2 : sizeof(float));
  std::size_t bytes = 0;
  for (GLuint texture : textures)
    if (texture) bytes += std::size_t(width) * std::size_t(height) * bytesPerTexel;
  return bytes;
}

}  // namespace fx
