#pragma once
// Up to four delayed copies of the input picture, captured at a steady interval into a ring; the
// main pass reads them newest first with their ages.
#include "FullScreenQuad.h"
#include "GLProgram.h"
#include "InternalPass.h"
#include "RenderTarget.h"

namespace fx {

class EchoFrames {
 public:
  static constexpr int kMaxFrames = 4;
  static constexpr double kMaxPixels = 2073600.0;  // 1920 x 1080
  // A pause longer than this refills every frame with the current picture.
  static constexpr double kMaxGap = 1.5;

  bool CompileProgram();
  void FreeProgram();
  // Releases the frames and forgets their size, ring position and clock.
  void Release();

  // Captures the input when `interval` seconds have passed since the last capture; refills the
  // whole ring when the frames are new, on the first capture and when host time jumps back or stalls.
  void Capture(int count, float scale, double interval, const TextureView& input, int renderWidth, int renderHeight,
               double time, const ffglex::FullScreenQuad& quad);
  bool Ready() const { return echoWidth > 0; }
  // The frame shown as `echoTex<i>`: i = 0 the newest; indices past the oldest repeat the oldest.
  int Slot(int i, int count) const;
  double Age(int i, int count, double time) const;

  RenderTarget echoFrames[kMaxFrames];
  int echoWidth = 0, echoHeight = 0;
  int echoWriteIndex = 0;
  double lastEchoTime = -1.0;
  double echoCaptureTime[kMaxFrames] = {0, 0, 0, 0};

 private:
  // Makes the first `count` frames for a new size; true when a fresh set was just made.
  bool EnsureFrames(int count, int width, int height);
  void CopyInto(int slot, double time, const ffglex::FullScreenQuad& quad);

  ffglex::GLProgram echoCopyProgram;
};

}  // namespace fx
