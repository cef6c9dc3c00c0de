/*
 * Keeps a ring of RGBA8 copies of the input picture, written by the echo copy program. Capture
 * sizes the frames, then either refills every slot or writes the next one and advances
 * echoWriteIndex, stamping each slot with its capture time. Slot turns a newest-first index into a
 * ring slot, and Age reads that slot's time. CompileProgram must succeed before Capture draws.
 */
#include "EchoFrames.h"

#include <algorithm>

#include "Embedded.h"

ZOL_EMBEDDED(zol_glsl_echo_copy);

namespace fx {

bool EchoFrames::CompileProgram() {
  return CompileInternal(echoCopyProgram, ZOL_TEXT(zol_glsl_echo_copy), "echo copy program");
}

void EchoFrames::FreeProgram() {
  echoCopyProgram.Free();
}

void EchoFrames::Release() {
  for (RenderTarget& frame : echoFrames) frame.Release();
  echoWidth = echoHeight = 0;
  echoWriteIndex = 0;
  lastEchoTime = -1.0;
}

bool EchoFrames::EnsureFrames(int count, int w, int h) {
  // Returns false when frame 0 already exists at this size, so nothing is reallocated and no
  // refill is forced.
  if (w == echoWidth && h == echoHeight && echoFrames[0].Valid()) return false;
  for (RenderTarget& frame : echoFrames) frame.Release();
  echoWidth = echoHeight = 0;
  for (int i = 0; i < count; ++i)
    if (!echoFrames[i].Create(w, h, GL_RGBA8)) return false;
  echoWidth = w;
  echoHeight = h;
  return true;
}

void EchoFrames::Capture(int count, float scale, double interval, const TextureView& input, int renderWidth,
                         int renderHeight, double t, const ffglex::FullScreenQuad& quad) {
  count = std::clamp(count, 1, kMaxFrames);
  int w = 0, h = 0;
  ScaledTargetSize(renderWidth, renderHeight, scale, kMaxPixels, w, h);
  bool reset = EnsureFrames(count, w, h);
  // With no capture yet, the huge gap counts as a pass of every interval.
  const double gap = lastEchoTime < 0.0 ? 1e9 : t - lastEchoTime;
  if (lastEchoTime < 0.0 || gap < 0.0 || gap > kMaxGap) reset = true;
  if (!Ready() || !(reset || gap >= interval)) return;

  glUseProgram(echoCopyProgram.Name());
  TextureUnits units;
  units.Bind(echoCopyProgram, "inputTexture", 0, input.texture);
  echoCopyProgram.SetVec2("maxUV", input.maxU, input.maxV);
  if (reset) {
    for (int i = 0; i < count; ++i) CopyInto(i, t, quad);
    echoWriteIndex = 0;
  } else {
    CopyInto(echoWriteIndex, t, quad);
    echoWriteIndex = (echoWriteIndex + 1) % count;
  }
  lastEchoTime = t;
}

void EchoFrames::CopyInto(int slot, double t, const ffglex::FullScreenQuad& quad) {
  DrawQuadInto(echoFrames[slot], quad);
  echoCaptureTime[slot] = t;
}

int EchoFrames::Slot(int i, int count) const {
  const int n = std::clamp(count, 1, kMaxFrames);
  // The double modulo keeps a negative remainder in range: with echoWriteIndex 1 and count 3, i 0
  // gives slot 0, i 1 gives 2, and i 5 is clamped to 2, giving slot 1.
  return ((echoWriteIndex - 1 - std::min(i, n - 1)) % n + n) % n;
}

double EchoFrames::Age(int i, int count, double t) const {
  // Clamped at 0 because host time can move back before the next capture resets the ring.
  return std::max(0.0, t - echoCaptureTime[Slot(i, count)]);
}

}  // namespace fx
