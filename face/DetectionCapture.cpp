/*
 * Shrinks the input frame on the GPU, reads it back through a pixel pack buffer behind a fence,
 * and hands the bytes to a detection worker through DetectionExchange. At most one readback is in
 * flight. A frame either starts one, when none exists and the worker is idle, or polls the
 * existing one once the worker has taken the previous frame. collectReadback copies the mapped
 * bytes into staging, swaps them into the exchange under its mutex and signals the worker. Every
 * path that binds the pack buffer rebinds the caller's buffer afterwards.
 */
#include "DetectionCapture.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "DetectionSize.h"
#include "Embedded.h"
#include "Environment.h"
#include "ScopedBindings.h"

ZOL_EMBEDDED(zol_glsl_internal_vertex);
ZOL_EMBEDDED(zol_glsl_capture);

namespace {

// Nanoseconds, as glClientWaitSync expects: 5 seconds.
constexpr uint64_t kSyncReadbackTimeout = 5000000000ull;

bool SynchronousMode() {
  // Read once per process; only whether the variable is set counts.
  static const bool on = platform::GetEnv("FX_FACE_SYNC").has_value();
  return on;
}

GLuint CurrentPackBuffer() {
  GLint bound = 0;
  glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
  return static_cast<GLuint>(bound);
}

}  // namespace

void DetectionCapture::CaptureSize(int viewportWidth, int viewportHeight, int detection, int& width, int& height) {
  zol::DetectionCaptureSize(viewportWidth, viewportHeight, detection, width, height);
}

bool DetectionCapture::Initialise() {
  return captureProgram.Compile(std::string(ZOL_TEXT(zol_glsl_internal_vertex)), std::string(ZOL_TEXT(zol_glsl_capture)),
                                "capture program");
}

void DetectionCapture::Release() {
  captureProgram.Free();
  captureTarget.Release();
  // Deleting the fence abandons any readback in flight, so the next startCapture starts a fresh
  // one.
  if (readFence) glDeleteSync(readFence);
  readFence = nullptr;
  if (packBuffer) glDeleteBuffers(1, &packBuffer);
  packBuffer = 0;
  packBufferSize = 0;
}

void DetectionCapture::DrawReducedCopy(const FFGLTextureStruct& input, int w, int h,
                                       const ffglex::FullScreenQuad& quad) {
  ffglex::ScopedViewport viewport;
  ffglex::ScopedFBOBinding target(captureTarget.framebuffer);
  glViewport(0, 0, w, h);
  glUseProgram(captureProgram.Name());
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, input.Handle);
  captureProgram.SetInt("inputTexture", 0);
  const TextureExtent extent = VisibleExtent(input);
  captureProgram.SetVec2("maxUV", extent.u, extent.v);
  quad.Draw();
  GLint alignment = 4;
  glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // With the pack buffer bound, the null pointer is offset 0 into it, so the read is queued rather
  // than waited for.
  glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
  glPixelStorei(GL_PACK_ALIGNMENT, alignment);
  glBindTexture(GL_TEXTURE_2D, 0);
  glUseProgram(0);
}

void DetectionCapture::startCapture(const FFGLTextureStruct& input, int viewportWidth, int viewportHeight,
                                    int detection, DetectionExchange& exchange, const ffglex::FullScreenQuad& quad) {
  bool busy;
  {
    std::lock_guard<std::mutex> lock(exchange.mutex);
    // framePending is sampled once; the worker may clear it afterwards, and that is picked up next
    // frame.
    busy = exchange.framePending;
  }
  const GLuint restore = CurrentPackBuffer();
  if (readFence) {
    // Timeout 0 only polls; if the GPU is not done, the fence stays and no new capture starts.
    if (!busy) collectReadback(0, restore, exchange);
    return;
  }
  if (busy) return;

  int w = 0, h = 0;
  CaptureSize(viewportWidth, viewportHeight, detection, w, h);
  // A size change recreates the target; if Create fails, this frame is skipped.
  if (!captureTarget.Valid() || captureTarget.width != w || captureTarget.height != h) {
    captureTarget.Release();
    if (!captureTarget.Create(w, h, GL_RGBA8)) return;
  }
  if (!packBuffer) glGenBuffers(1, &packBuffer);
  glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
  const int64_t bytes = int64_t(w) * h * 4;
  // Storage is reallocated only when the size changes; 320 x 180 needs 230400 bytes.
  if (bytes != packBufferSize) {
    glBufferData(GL_PIXEL_PACK_BUFFER, bytes, nullptr, GL_STREAM_READ);
    packBufferSize = bytes;
  }
  DrawReducedCopy(input, w, h, quad);
  readFence = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
  // Kept so that collectReadback maps the size that was actually read, even if the viewport
  // changes before then.
  readWidth = w;
  readHeight = h;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, restore);
  if (SynchronousMode()) WaitForResult(exchange, restore);
}

// Bounded, so that a worker that is not running or never finishes costs one slow frame, not the
// host: after kSyncResultWait the frame goes on without this result, which a later frame picks up.
void DetectionCapture::WaitForResult(DetectionExchange& exchange, GLuint restoreBinding) {
  // First waits up to 5 seconds for the GPU, then for the worker to clear framePending.
  if (!collectReadback(kSyncReadbackTimeout, restoreBinding, exchange)) return;
  const auto deadline = std::chrono::steady_clock::now() + kSyncResultWait;
  do {
    {
      std::lock_guard<std::mutex> lock(exchange.mutex);
      if (!exchange.framePending) return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  } while (std::chrono::steady_clock::now() < deadline);
}

bool DetectionCapture::collectReadback(uint64_t timeout, GLuint restoreBinding, DetectionExchange& exchange) {
  // The flush bit makes sure the fence reaches the GPU, so the wait can complete.
  const GLenum result = glClientWaitSync(readFence, GL_SYNC_FLUSH_COMMANDS_BIT, timeout);
  if (result == GL_TIMEOUT_EXPIRED) return false;
  glDeleteSync(readFence);
  readFence = nullptr;
  // A failed wait drops both the fence and that frame; the next frame starts a new capture.
  if (result == GL_WAIT_FAILED) return false;
  const size_t bytes = size_t(readWidth) * size_t(readHeight) * 4;
  glBindBuffer(GL_PIXEL_PACK_BUFFER, packBuffer);
  const void* mapped = glMapBufferRange(GL_PIXEL_PACK_BUFFER, 0, static_cast<GLsizeiptr>(bytes), GL_MAP_READ_BIT);
  if (!mapped) {
    glBindBuffer(GL_PIXEL_PACK_BUFFER, restoreBinding);
    return false;
  }
  staging.resize(bytes);
  std::memcpy(staging.data(), mapped, bytes);
  glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
  {
    std::lock_guard<std::mutex> lock(exchange.mutex);
    // The swap hands the bytes over without a second copy, and staging takes back the exchange's
    // previous buffer.
    exchange.pendingFrame.swap(staging);
    exchange.framePending = true;
    exchange.pendingWidth = readWidth;
    exchange.pendingHeight = readHeight;
  }
  exchange.condition.notify_one();
  glBindBuffer(GL_PIXEL_PACK_BUFFER, restoreBinding);
  return true;
}
