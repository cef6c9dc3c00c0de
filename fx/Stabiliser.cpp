/*
 * Runs the stab group each frame. Run decides whether the group is on, tracks when history
 * restarts and sizes the pairs. Stabilise then blends the input with the previous stabilised frame
 * into the pair's other target and flips. When motion is on, RunReveal compares the new and
 * previous stabilised frames and updates the trail the same way. stabWarm and revealWarm are set
 * to 2 at each restart and feed the shaders' warm uniforms.
 */
#include "Stabiliser.h"

#include <algorithm>

#include "Embedded.h"

ZOL_EMBEDDED(zol_glsl_stabilise);
ZOL_EMBEDDED(zol_glsl_reveal);

namespace fx {

bool Stabiliser::CompilePrograms() {
  // Short-circuit: the reveal program is not compiled when the stabilise program fails.
  return CompileInternal(stabProgram, ZOL_TEXT(zol_glsl_stabilise), "stabilise program") &&
         CompileInternal(revealProgram, ZOL_TEXT(zol_glsl_reveal), "reveal program");
}

void Stabiliser::FreePrograms() {
  stabProgram.Free();
  revealProgram.Free();
}

void Stabiliser::Release() {
  stabilised.Release();
  reveal.Release();
  stabWidth = stabHeight = 0;
  stabPrimed = revealWasOn = false;
}

bool Stabiliser::EnsureTargets(int w, int h, bool withReveal) {
  // Only size and validity are checked, so withReveal counts only when the pairs are made.
  if (w == stabWidth && h == stabHeight && stabilised.member[0].Valid()) return true;
  stabilised.Release();
  reveal.Release();
  stabWidth = stabHeight = 0;
  // Any failure leaves both pairs released and the size at zero, so the next frame tries again.
  if (!stabilised.Create(w, h, GL_RGBA8) || (withReveal && !reveal.Create(w, h, GL_RGBA8))) {
    stabilised.Release();
    reveal.Release();
    return false;
  }
  // Cleared so that the first frames read no stale colour or trail from uninitialised memory.
  stabilised.Clear();
  reveal.Clear();
  stabWidth = w;
  stabHeight = h;
  stabWarm = revealWarm = 2;
  return true;
}

GLuint Stabiliser::Run(const FFGLTextureStruct& input, int renderWidth, int renderHeight, float renderScale,
                       const StabSettings& s, const ffglex::FullScreenQuad& quad) {
  // Clearing both flags makes the next run restart all history.
  if (!Runs(s)) {
    stabPrimed = revealWasOn = false;
    return 0;
  }
  // An unprimed run follows a frame with the group off, so the old copy is stale and both counters
  // restart.
  if (!stabPrimed) stabWarm = revealWarm = 2;
  const bool motionCase = s.motionOn;
  if (motionCase) {
    // Turning motion on restarts only the trail.
    if (!revealWasOn) revealWarm = 2;
    revealWasOn = true;
  } else {
    revealWasOn = false;
  }
  stabPrimed = true;

  // The copy covers the whole allocated input, so `maxUV` keeps its meaning for it.
  int w = std::max(1, static_cast<int>(input.HardwareWidth ? input.HardwareWidth : input.Width));
  int h = std::max(1, static_cast<int>(input.HardwareHeight ? input.HardwareHeight : input.Height));
  // Example: a 1920x1080 input at scale 0.5 with a 960x540 render gives a 960x540 copy; at scale 1
  // the copy takes the input's full allocated size.
  if (renderScale < 0.999f) {
    w = std::min(w, renderWidth);
    h = std::min(h, renderHeight);
  }
  if (!EnsureTargets(w, h, s.withReveal)) return 0;
  Stabilise(input.Handle, s.amin, quad);
  // The reveal pair exists only when it was made with withReveal.
  if (motionCase && reveal.member[0].Valid()) RunReveal(s, quad);
  return stabilised.Current().texture;
}

void Stabiliser::Stabilise(GLuint input, float amin, const ffglex::FullScreenQuad& quad) {
  TextureUnits units;
  glUseProgram(stabProgram.Name());
  units.Bind(stabProgram, "inputTexture", 0, input);
  // Reading Current while drawing into Other keeps the read and the write apart; after the flip
  // Current is the new frame.
  units.Bind(stabProgram, "prevTex", 1, stabilised.Current().texture);
  stabProgram.SetFloat("amin", amin);
  stabProgram.SetFloat("warm", WarmUniform(stabWarm));
  DrawQuadInto(stabilised.Other(), quad);
  stabilised.Flip();
  CountDown(stabWarm);
}

void Stabiliser::RunReveal(const StabSettings& s, const ffglex::FullScreenQuad& quad) {
  TextureUnits units;
  glUseProgram(revealProgram.Name());
  units.Bind(revealProgram, "curTex", 0, stabilised.Current().texture);
  // After Stabilise's flip, Other holds the previous stabilised frame, so the trail compares
  // consecutive frames.
  units.Bind(revealProgram, "prevTex", 1, stabilised.Other().texture);
  units.Bind(revealProgram, "histTex", 2, reveal.Current().texture);
  revealProgram.SetFloat("thr", s.threshold);
  revealProgram.SetFloat("decay", s.decay);
  // No trail until both the copy and the trail have a history.
  revealProgram.SetFloat("warm", revealWarm < 1 && stabWarm < 1 ? 1.0f : 0.0f);
  DrawQuadInto(reveal.Other(), quad);
  reveal.Flip();
  CountDown(revealWarm);
}

}  // namespace fx
