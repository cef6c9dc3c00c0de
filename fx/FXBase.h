#pragma once
// The framework every effect of this family is built on: the effect's fragment shader runs as the
// main pass of a fixed chain of passes, with the framework's parameters, analysis targets, an
// optional pre pass and a render-scale control around it.
#include <string>

#include "Effect.h"
#include "PerfLog.h"
#include "RenderTarget.h"

// Which defaults `Scope` and `Mask_Source` take.
enum EffectKind : int { kPersonAlphaEffect = 0, kPersonLumaEffect = 1, kFullFrameEffect = 2 };

class FXBase : public ffglqs::Effect {
 public:
  FXBase();

  FFUInt32 OnGLReady() override;
  FFUInt32 OnRenderFrame(ProcessOpenGLStruct* frame) override;
  void OnGLRelease() override;

  // Hooks the framework adds, in this slot order.
  virtual void OnEffectUniforms() {}
  virtual void OnEffectDrawn() {}
  virtual void OnFieldsReady() {}
  virtual void OnBrandUniforms(GLuint /*program*/) {}
  virtual void OnBrandDrawn() {}

  // Factor of the `Render_Scale` option for a viewport ("Auto" shrinks only above 3840 x 2160).
  static float RenderScaleFactor(int option, int viewportWidth, int viewportHeight);
  // Size of the pre target for a render size.
  static void PreTargetSize(int renderWidth, int renderHeight, int unclampedRenderHeight, float scale, double budget,
                            int fixedWidth, int fixedHeight, int& width, int& height);

  float FrameInterval() const { return frameDt; }
  const std::string& PreSource() const { return preSource; }
  const std::string& StateSource() const { return stateSource; }
  bool OwnsMotion() const { return frameworkMotion; }
  int AutoMaterial() const { return autoMaterial; }
  const PerfLog& Performance() const { return perfLog; }

 protected:
  // Wraps the effect's fragment text and appends the framework's parameters; the last call of an
  // effect's constructor.
  void AssembleEffectShader(const char* source, bool make3D, int autoMaterial, EffectKind effectKind);
  // Runs the effect's `fxPre` into its own target before the main pass.
  void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0, int fixedHeight = 0);

  bool brandEnabled = false;

  // Pre and state configuration.
  bool preEnabled = false;
  float preScale = 0.5f;
  double prePixelBudget = 1036800.0;
  int preFixedWidth = 0, preFixedHeight = 0;
  bool stateEnabled = false;

  // Set by AssembleEffectShader.
  bool frameworkMotion = false;
  int autoMaterial = 0;
  std::string preSource, stateSource;

  // Analysis targets, 480 x analysisHeight.
  RenderTarget maskFieldA, maskFieldB;
  RenderTargetPair maskHistory, motionField, physField, physVelocity;
  int analysisWidth = 0, analysisHeight = 0;
  int maskHistoryWarm = 2, motionWarm = 2, physWarm = 2;

  RenderTarget preTarget;
  int preWidth = 0, preHeight = 0;
  RenderTarget scaledOutput;
  int scaledWidth = 0, scaledHeight = 0;

  float frameDt = 1.0f / 60.0f;
  double lastFieldTime = -1.0;
  float beatCount = 0.0f;
  float lastPhase = 0.0f;

  ffglex::GLProgram preProgram, blitProgram;

  PerfLog perfLog;

 private:
  void addFrameworkParams(bool ownsMotion, bool make3D, EffectKind kind);
  bool EnsureAnalysisTargets(int viewportWidth, int viewportHeight);
  void UpdateFrameInterval();
  void RunPrePass(const FFGLTextureStruct& input, int renderWidth, int renderHeight, int unclampedRenderHeight);
  void BindInput(ffglex::GLProgram& program, const FFGLTextureStruct& input);
  void BindFieldTextures(ffglex::GLProgram& program);
  bool BindMainTarget(int renderWidth, int renderHeight, float renderScale);
  void RunMainPass(const FFGLTextureStruct& input, bool offscreen, int renderWidth, int renderHeight);
  void Blit(const GLint hostViewport[4]);
};
