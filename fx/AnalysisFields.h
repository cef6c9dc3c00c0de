#pragma once
// The low-resolution analysis fields computed every frame before the effect runs: the person mask
// with two blurs and luma, smoothed over time; the motion field; the body's velocity from optical
// flow of the soft mask and the damped spring it drives. All 480 texels wide, `GL_RGBA16F`.
#include <string>

#include "FullScreenQuad.h"
#include "GLProgram.h"
#include "InternalPass.h"
#include "RenderTarget.h"

namespace fx {

struct MaskSettings {
  int mode = 0;  // 0 alpha, 1 luma key, 2 the whole picture
  float lumaKey = 0.12f;
  float amin = 1.0f;  // least share of the new mask per frame; 1 when edge smoothing is off
};

class AnalysisFields {
 public:
  static constexpr int kWidth = 480;
  // Very tall, narrow viewports would ask for fields far taller than any picture needs (a 6 x 622
  // viewport: 480 x 49760). Every portrait format down to 1:2 keeps its exact aspect ratio; taller
  // ones share this height and their field texels are no longer square.
  static constexpr int kMaxHeight = 960;
  static int HeightFor(int viewportWidth, int viewportHeight);

  // Whether effect text reads the mask, motion or physics field, through the common library's
  // helpers or the samplers themselves.
  static bool TextReadsMaskField(const std::string& text);
  static bool TextReadsMotionField(const std::string& text);
  static bool TextReadsPhysics(const std::string& text);

  bool CompilePrograms(bool withMotion);
  void FreePrograms();

  // (Re)creates every field for the viewport when its size changed or a mask target is missing;
  // `fresh` tells the caller the fields start from nothing. False when a target cannot be made.
  bool Ensure(int viewportWidth, int viewportHeight, bool withMotion, bool& fresh);
  void Release();

  // Mask field, its two blurs and its smoothing over time.
  void RunMask(const TextureView& input, const MaskSettings& settings, const ffglex::FullScreenQuad& quad);
  // `decay` is already raised to the previous frame's interval.
  void RunMotion(const TextureView& input, float sensitivity, float decay, const ffglex::FullScreenQuad& quad);
  // The physics pass with this frame's interval.
  void RunPhysics(float dt, float inertia, const ffglex::FullScreenQuad& quad);
  // For frames where nothing reads the field: it rests at zero, and the next run starts over as a
  // freshly made field does.
  void PauseMask();
  void PauseMotion();
  void PausePhysics();

  GLuint MaskField() { return maskHistory.Current().texture; }
  GLuint MotionField() { return motionField.Current().texture; }
  GLuint PhysField() { return physField.Current().texture; }
  float TexelX() const { return 1.0f / kWidth; }
  float TexelY() const { return 1.0f / (analysisHeight > 0 ? analysisHeight : 1); }

  RenderTarget maskFieldA, maskFieldB;
  RenderTargetPair maskHistory, motionField;
  // physField and physVelocity are written by one pass (two outputs) and flip together.
  RenderTargetPair physField, physVelocity;
  // The signal differences the optical flow reads (`GL_RGBA32F`), and the soft mask with the
  // previous body velocity that the physics pass's neighbour ring reads (`GL_RGBA16F`, the fields'
  // own precision); one pass writes both.
  RenderTarget flowInput, ringInput;
  int analysisWidth = 0, analysisHeight = 0;
  int maskHistoryWarm = 2, motionWarm = 2, physWarm = 2;
  bool maskPaused = false, motionPaused = false, physicsPaused = false;

 private:
  bool MakePhysicsFramebuffers();
  void ReleasePhysicsFramebuffers();

  ffglex::GLProgram maskFieldProgram, blurProgram, motionProgram, flowInputProgram, physProgram, maskSmoothProgram;
  // physFramebuffer[k] draws into member k of physVelocity (output 0) and physField (output 1);
  // flowFramebuffer into flowInput (output 0) and ringInput (output 1).
  GLuint physFramebuffer[2] = {0, 0};
  GLuint flowFramebuffer = 0;
};

}  // namespace fx
