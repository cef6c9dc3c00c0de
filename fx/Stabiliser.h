#pragma once
// The `stab` group: a temporally stabilised copy of the input that calms flickering key edges, and
// the motion trail ("reveal") that lets the main pass show the effect only where the picture moves.
#include "FFGLTypes.h"
#include "FullScreenQuad.h"
#include "GLProgram.h"
#include "InternalPass.h"
#include "RenderTarget.h"

namespace fx {

struct StabSettings {
  bool smoothEdges = false;  // `Scope` "Person" with edge smoothing on
  bool motionOn = false;     // motion reveal on (only for effects whose motion the framework owns)
  bool withReveal = false;   // the framework owns the motion parameters, so the reveal pair exists
  float amin = 1.0f;         // least share of the new alpha per frame
  float threshold = 0.074f;  // change that counts as motion
  float decay = 0.92f;       // trail decay for this frame's interval
};

class Stabiliser {
 public:
  static bool Runs(const StabSettings& s) { return s.smoothEdges || s.motionOn; }

  bool CompilePrograms();
  void FreePrograms();
  // Releases both pairs and forgets their size and history.
  void Release();

  // Runs the group: the stabilised copy, or 0 when nothing ran and every later pass reads the host
  // input. `renderScale` below 0.999 limits the copy to the render size.
  GLuint Run(const FFGLTextureStruct& input, int renderWidth, int renderHeight, float renderScale,
             const StabSettings& settings, const ffglex::FullScreenQuad& quad);
  // The current motion trail, or 0 when there is none.
  GLuint Reveal() { return reveal.Current().Valid() ? reveal.Current().texture : 0; }

  RenderTargetPair stabilised, reveal;
  int stabWidth = 0, stabHeight = 0;
  bool stabPrimed = false, revealWasOn = false;
  int stabWarm = 2, revealWarm = 2;

 private:
  bool EnsureTargets(int width, int height, bool withReveal);
  void Stabilise(GLuint input, float amin, const ffglex::FullScreenQuad& quad);
  void RunReveal(const StabSettings& settings, const ffglex::FullScreenQuad& quad);

  ffglex::GLProgram stabProgram, revealProgram;
};

}  // namespace fx
