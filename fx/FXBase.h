#pragma once
// The framework every effect of this family is built on: the effect's fragment shader runs as the
// main pass of a fixed chain of passes, with the framework's parameters, analysis fields, a
// stabilised input, optional pre, state and echo passes and a render-scale control around it.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "AnalysisFields.h"
#include "Debris.h"
#include "EchoFrames.h"
#include "Effect.h"
#include "InertiaTiles.h"
#include "InternalPass.h"
#include "PerfLog.h"
#include "RenderTarget.h"
#include "ShaderAssembly.h"
#include "SpecialisedPrograms.h"
#include "Stabiliser.h"
#include "StateMemory.h"
#include "TileCover.h"
#include "TileRects.h"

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
  // Sets the effect's own uniforms on the pre program, before the pre pass draws.
  virtual void OnPreUniforms(ffglex::GLProgram& /*program*/) {}
  // Marks the tiles of the main pass's target where the effect may draw its own content this frame,
  // each with the set of the effect's items that can reach it; `resolution` is what the main
  // program's uniform of that name holds. The main program draws the covered tiles, with its uint
  // uniform `tileSkip` (if it has one) set to the items that cannot reach them, and 0 when it
  // draws the whole target; the quiet program (see quietConstants) draws the rest, or while it is
  // not ready, the main program with every item skipped. False when the effect cannot tell: every
  // pixel is then drawn at once with the main program.
  virtual bool CoverMainTiles(fx::TileCover& /*cover*/, float /*resolutionX*/, float /*resolutionY*/) { return false; }
  // Sets the effect's own uniforms, as OnEffectUniforms set them on the main program, on the variant
  // program (see variantConstants) before it draws its tiles.
  virtual void OnVariantUniforms(ffglex::GLProgram& /*program*/) {}
  // True while a brand logo is loaded (the brand mix-in knows).
  virtual bool BrandLogoLoaded() const { return false; }
  // Adds the effect's own values that select code paths this frame (name and GLSL literal), fixed
  // in the specialised programs as constants. Each must equal what the effect uploads for the
  // frame, and the effect's text declares each name only when it is not defined as a constant.
  virtual void AddSpecialisedConstants(std::vector<std::pair<std::string, std::string>>& /*constants*/) const {}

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
  // The specialised main programs of this instance, and whether the last frame drew with one.
  const fx::SpecialisedPrograms& Specialised() const { return specialised; }
  bool DrewSpecialised() const { return mainPass != &mainProgram; }
  // Whether the last frame drew its main pass in tiles, whether the quiet program drew the
  // uncovered ones, and the tiles the main program drew.
  bool DrewTiled() const { return drewTiled; }
  bool DrewQuiet() const { return drewTiled && drewQuiet; }
  // Whether the last frame drew some covered tiles with the variant program.
  bool DrewVariant() const { return drewTiled && drewVariant; }
  const fx::TileCover& MainTiles() const { return mainTiles; }

 protected:
  // Wraps the effect's fragment text and appends the framework's parameters; the last call of an
  // effect's constructor.
  void AssembleEffectShader(const char* source, bool make3D, int autoMaterial, EffectKind effectKind);
  // Runs the effect's `fxPre` into its own target before the main pass.
  void EnablePre(float scale = 0.5f, double pixelBudget = 1036800.0, int fixedWidth = 0, int fixedHeight = 0);
  // Runs the effect's `fxState` `iterations` times a frame into a memory the next frame reads back,
  // at `scale` times the render size.
  void EnableState(float scale = 1.0f, int iterations = 1);
  // Keeps `count` (at most 4) delayed copies of the input at `scale` times the render size, one
  // captured every `interval` seconds (a `Delay` parameter of the effect overrides the interval).
  void EnableHistory(int count, float scale = 0.5f, float interval = 0.1f);

  // The program the main pass draws with this frame: the general one or a specialised one.
  ffglex::GLProgram& MainPassProgram() { return *mainPass; }

  bool brandEnabled = false;
  // Parameters that select code paths of the effect; specialised programs take their values as
  // constants. Set before AssembleEffectShader.
  std::vector<std::string> specialisedParameters;
  // Names and GLSL literals that make the specialised main program the effect's quiet variant: what
  // it draws where CoverMainTiles marked nothing. The text declares these names only when they are
  // not defined as constants. None: no quiet variant, every frame draws the whole target at once.
  std::vector<std::pair<std::string, std::string>> quietConstants;
  // Names and GLSL literals, put over the specialisation's, that make the variant program: it draws
  // the covered tiles whose items hold none of the cover's variant items (TileCover::SetVariantItems),
  // where it must draw what the main program draws. None: no variant.
  std::vector<std::pair<std::string, std::string>> variantConstants;

  // Pre, state and echo configuration.
  bool preEnabled = false;
  float preScale = 0.5f;
  double prePixelBudget = 1036800.0;
  int preFixedWidth = 0, preFixedHeight = 0;
  bool stateEnabled = false;
  float stateScale = 1.0f;
  int stateIterations = 1;
  int echoCount = 0;
  float echoScale = 0.5f;
  float echoInterval = 0.1f;

  // Set by AssembleEffectShader.
  bool frameworkMotion = false;
  int autoMaterial = 0;
  std::string preSource, stateSource;

  fx::AnalysisFields fields;
  fx::InertiaTiles inertiaTiles;  // where the generic inertia's taps can be skipped
  fx::Stabiliser stab;
  fx::EchoFrames echo;
  fx::StateMemory state;
  fx::Debris debris;

  RenderTarget preTarget;
  int preWidth = 0, preHeight = 0;
  RenderTarget scaledOutput;
  int scaledWidth = 0, scaledHeight = 0;

  float frameDt = 1.0f / 60.0f;
  double lastFieldTime = -1.0;
  float beatCount = 0.0f;
  float lastPhase = 0.0f;

  ffglex::GLProgram preProgram, stateProgram, blitProgram;

  PerfLog perfLog;

 private:
  // What the frame's groups share, worked out at its start.
  struct FrameSetup {
    const FFGLTextureStruct* hostInput = nullptr;
    fx::TextureView input;  // the host input, or its stabilised copy once the `stab` group ran
    GLint hostViewport[4] = {0, 0, 0, 0};
    float renderScale = 1.0f;
    int renderWidth = 16, renderHeight = 16, unclampedRenderHeight = 16;
    bool personScope = true;
    float edgeSmooth = 0.8f;
    float keep = 0.0f;  // share of the old alpha and mask kept per frame
    fx::MaskSettings mask;
    bool motionOn = false;
    double time = 0.0;
  };
  enum class PassKind { Pre, State, Main };
  enum class MainTarget { Direct, Scaled, Debris };

  void addFrameworkParams(bool ownsMotion, bool make3D, EffectKind kind);
  FrameSetup BeginFrame(const FFGLTextureStruct& input);
  void UpdateFrameInterval();

  // The frame's groups of passes, in frame order.
  void RunStabGroup(FrameSetup& f);
  void RunFieldsGroup(const FrameSetup& f);
  void RunHistGroup(const FrameSetup& f);
  void RunPreGroup(const FrameSetup& f);
  int FieldHeight() const;  // texels down the analysis fields
  void RunStateGroup(const FrameSetup& f);
  MainTarget RunMainGroup(const FrameSetup& f);
  void RunBlitGroup(const FrameSetup& f);
  void RunDebrisGroup(const FrameSetup& f);

  // Binds every sampler of the common library for a pass: its field, or black where there is none.
  void BindCommonTextures(ffglex::GLProgram& program, fx::TextureUnits& units, const FrameSetup& f, PassKind kind);
  MainTarget ChooseMainTarget(const FrameSetup& f);
  bool DebrisWanted() const;
  // Whether any pass of this frame reads the mask, the motion or the physics field; when none does,
  // it is not computed.
  bool MaskFieldRead() const;
  bool MotionFieldRead() const;
  bool PhysicsRead() const;
  // The specialisation for this frame's settings; none when the general program is as good.
  std::optional<fx::Specialisation> CurrentSpecialisation(bool logo) const;
  ffglex::GLProgram& ChooseMainProgram(bool logo);
  // The quiet variant of this frame's specialised program, once it is linked.
  ffglex::GLProgram* ChooseQuietProgram(bool logo);
  ffglex::GLProgram* FindSpecialised(const fx::Specialisation& s);
  // Draws the main pass in tiles: the covered ones with the main program, the rest with the quiet
  // one (or, while it is not ready, with the main program told that nothing reaches them).
  // The variant of this frame's specialised program, once it is linked.
  ffglex::GLProgram* ChooseVariantProgram(bool logo);
  bool DrawTiled(ffglex::GLProgram* quiet, bool logo, int compilesBefore, const FrameSetup& f,
                 const RenderTarget* offscreenTarget, fx::TextureUnits& units);
  void SetUpMainProgram(ffglex::GLProgram& program, const FrameSetup& f, const RenderTarget* offscreenTarget,
                        fx::TextureUnits& units);
  bool EnsureScaledOutput(int renderWidth, int renderHeight);
  float ReadDecay(float fallback) const;

  fx::EmptyTexture emptyTexture;

  std::string effectText;  // as the effect passed it in, for the specialised programs
  fx::MainSwitches generalSwitches;
  // Whether the effect's text reads the mask, the motion or the physics field.
  bool effectReadsMask = false, effectReadsMotion = false, effectReadsPhysics = false;
  fx::SpecialisedPrograms specialised;
  ffglex::GLProgram* mainPass = &mainProgram;
  // Set "FX_GENERAL_PROGRAM" in the environment to draw every frame with the general program.
  bool specialise = true;
  // Set "FX_NO_TILES" in the environment to draw every main pass over the whole target at once.
  bool tile = true;
  // "FX_TILE_SIZE" sets the tiles' side in pixels (4 to 256).
  int tileSize = fx::TileCover::kDefaultTile;
  fx::TileCover mainTiles;
  fx::TileRects tileRects;
  bool drewTiled = false, drewQuiet = false, drewVariant = false;
};
