#pragma once
// The render-thread half of face detection: a reduced copy of the input is read back asynchronously
// through a pixel-pack buffer and a fence, and handed to the detection worker when the GPU is done.
// Never waits for the GPU outside synchronous mode; at most one read-back in flight; no capture
// while the worker is busy.
#include <chrono>
#include <cstdint>
#include <vector>

#include "DetectionExchange.h"
#include "FFGLTypes.h"
#include "FullScreenQuad.h"
#include "GLProgram.h"
#include "RenderTarget.h"

class DetectionCapture {
 public:
  // In synchronous mode, the longest a frame waits for the worker's result.
  static constexpr std::chrono::seconds kSyncResultWait{5};

  // Capture size for a viewport and a `Detection` option: scaled into the option's pixel budget,
  // never enlarged, at least 64 x 64, width a multiple of 4.
  static void CaptureSize(int viewportWidth, int viewportHeight, int detection, int& width, int& height);

  bool Initialise();
  void Release();

  // Once per frame with the host's first input texture. In synchronous mode ("FX_FACE_SYNC" set)
  // it also waits for the read-back and for the worker's result, at most kSyncResultWait.
  void startCapture(const FFGLTextureStruct& input, int viewportWidth, int viewportHeight, int detection,
                    DetectionExchange& exchange, const ffglex::FullScreenQuad& quad);
  // Finishes the outstanding read-back if the GPU is done within the time-out; true when a frame
  // was handed to the worker. `restoreBinding` is put back on GL_PIXEL_PACK_BUFFER.
  bool collectReadback(uint64_t timeoutNanoseconds, GLuint restoreBinding, DetectionExchange& exchange);

  bool ReadbackOutstanding() const { return readFence != nullptr; }
  int CaptureWidth() const { return captureTarget.width; }
  int CaptureHeight() const { return captureTarget.height; }
  int64_t PackBufferSize() const { return packBufferSize; }

 private:
  void DrawReducedCopy(const FFGLTextureStruct& input, int width, int height, const ffglex::FullScreenQuad& quad);
  void WaitForResult(DetectionExchange& exchange, GLuint restoreBinding);

  ffglex::GLProgram captureProgram;
  RenderTarget captureTarget;
  GLuint packBuffer = 0;
  int64_t packBufferSize = 0;
  GLsync readFence = nullptr;
  int32_t readWidth = 0, readHeight = 0;
  // The read-back's bytes before the hand-off; it swaps with the exchange's frame, so the two
  // buffers keep their storage and a steady capture allocates nothing.
  std::vector<uint8_t> staging;
};
