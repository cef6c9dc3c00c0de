#include "FXBase.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "Embedded.h"
#include "Environment.h"
#include "ParamReader.h"
#include "PassTiming.h"
#include "ScopedBindings.h"
#include "ShaderAssembly.h"
#include "SteadyClock.h"

ZOL_EMBEDDED(zol_glsl_blit);

namespace {

constexpr double kAutoScalePixels = 8294400.0;  // 3840 x 2160

// Texture units of the common library's samplers, the same in the pre, state and main passes.
// The echo frames take four units from kEchoUnit on.
constexpr int kInputUnit = 0, kMaskFieldUnit = 1, kInertiaTilesUnit = 2, kMotionFieldUnit = 3, kPreUnit = 4,
              kPhysFieldUnit = 5, kRevealUnit = 6, kStateUnit = 8, kEchoUnit = 9, kBrandTextUnit = 13,
              kBrandLogoUnit = 14;
const char* const kEchoSamplers[fx::EchoFrames::kMaxFrames] = {"echoTex0", "echoTex1", "echoTex2", "echoTex3"};

void SetViewport(const GLint v[4]) {
  glViewport(v[0], v[1], v[2], v[3]);
}

void Mark(fx::PassGroup group) {
  fx::PassTiming::Process().passMark(group);
}

}  // namespace

FXBase::FXBase()
    : specialise(!platform::GetEnv("FX_GENERAL_PROGRAM").has_value()),
      tile(!platform::GetEnv("FX_NO_TILES").has_value()) {
  if (const auto side = platform::GetEnv("FX_TILE_SIZE")) {
    const long value = std::strtol(side->c_str(), nullptr, 10);
    if (value >= 4 && value <= 256) tileSize = static_cast<int>(value);
  }
  debris.specialise = specialise;
}

float FXBase::RenderScaleFactor(int option, int w, int h) {
  switch (option) {
    case 1:
      return 1.0f;
    case 2:
      return 0.75f;
    case 3:
      return 0.5f;
    default: {
      const double pixels = double(w) * double(h);
      if (pixels > 1.0) {
        const double s = std::sqrt(kAutoScalePixels / pixels);
        if (s < 0.92) return static_cast<float>(s);
      }
      return 1.0f;
    }
  }
}

void FXBase::PreTargetSize(int renderWidth, int renderHeight, int unclampedRenderHeight, float scale, double budget,
                           int fixedWidth, int fixedHeight, int& width, int& height) {
  if (fixedWidth > 0) {
    width = fixedWidth;
    height = fixedHeight;
    return;
  }
  // At least 720 rows when the picture has more; never below the render size for smaller pictures.
  const double H = renderHeight;
  double s = scale, h = H * s;
  if (unclampedRenderHeight > 720) {
    if (h < 720.0) {
      s = 720.0 / H;
      h = 720.0;
    }
  } else if (H > h) {
    s = 1.0;
    h = H;
  }
  double w = std::max(8.0, std::round(s * renderWidth));
  h = std::max(8.0, std::round(h));
  const double ratio = w * h / std::max(4096.0, budget);
  if (ratio > 1.0) {
    const double k = 1.0 / std::sqrt(ratio);
    w = std::max(8.0, std::trunc(w * k));
    h = std::max(8.0, std::trunc(h * k));
  }
  width = static_cast<int>(w);
  height = static_cast<int>(h);
}

void FXBase::EnablePre(float scale, double pixelBudget, int fixedWidth, int fixedHeight) {
  preEnabled = true;
  preScale = scale;
  prePixelBudget = std::max(4096.0, pixelBudget);
  preFixedWidth = fixedWidth;
  preFixedHeight = fixedHeight;
}

void FXBase::EnableState(float scale, int iterations) {
  stateEnabled = true;
  stateScale = scale;
  stateIterations = std::max(1, iterations);
}

void FXBase::EnableHistory(int count, float scale, float interval) {
  echoCount = std::clamp(count, 0, fx::EchoFrames::kMaxFrames);
  echoScale = scale;
  echoInterval = interval;
}

void FXBase::addFrameworkParams(bool ownsMotion, bool make3D, EffectKind kind) {
  using ffglqs::ParamOption;
  using ffglqs::ParamRange;
  using Labels = std::vector<std::string>;
  if (ownsMotion) {
    AddParam<ParamOption>("Motion_Mode", Labels{"No Motion", "Motion"}, 0);
    AddParam<ParamRange>("Motion", 1.0f, 0.0f, 1.0f);
    AddParam<ParamRange>("Motion_Sens", 0.6f, 0.0f, 1.0f);
    AddParam<ParamRange>("Motion_Decay", 0.92f, 0.0f, 0.99f);
  }
  if (make3D) AddParam<ParamRange>("Studio_3D", 0.0f, 0.0f, 1.0f);
  AddParam<ParamRange>("Debris", 0.35f, 0.0f, 1.0f);
  AddParam<ParamRange>("Collide", 1.0f, 0.0f, 1.0f);
  AddParam<ParamRange>("Ground", 1.0f, 0.0f, 1.0f);
  AddParam<ParamOption>("Material",
                        Labels{"None", "Auto", "Fragment", "Solid", "Leaf Paper", "Water", "Viscous", "Gas Fire",
                               "Light", "Sparks", "Sand Dust", "Digital"},
                        0);
  AddParam<ParamRange>("Edge_Smooth", 0.8f, 0.0f, 1.0f);
  AddParam<ParamRange>("Inertia", 1.0f, 0.0f, 2.0f);
  AddParam<ParamOption>("Scope", Labels{"Full Frame", "Person"}, kind != kFullFrameEffect ? 1 : 0);
  AddParam<ParamOption>("Mask_Source", Labels{"Alpha (ZolAlpha)", "Luma Key"}, kind == kPersonLumaEffect ? 1 : 0);
  AddParam<ParamRange>("Luma_Key", 0.12f, 0.0f, 1.0f);
  AddParam<ParamOption>("Render_Scale", Labels{"Auto", "Full", "75%", "50%"}, 0);
}

void FXBase::AssembleEffectShader(const char* source, bool make3D, int material, EffectKind kind) {
  autoMaterial = std::clamp(material, 0, 9);
  frameworkMotion = !findParam("Motion_Sens");
  const std::string text = source ? source : "";
  addFrameworkParams(frameworkMotion, make3D, kind);
  for (const auto& p : params) {
    std::string shown = p->GetName();
    std::replace(shown.begin(), shown.end(), '_', ' ');
    p->SetDisplayName(shown);
  }
  fx::MainSwitches switches;
  switches.genericInertia = fx::WantsGenericInertia(text);
  switches.make3D = make3D;
  switches.motionReveal = frameworkMotion;
  switches.brand = brandEnabled;
  SetFragmentShader(fx::AssembleMainText(text, switches));
  effectText = text;
  effectReadsMask = fx::AnalysisFields::TextReadsMaskField(text);
  effectReadsMotion = fx::AnalysisFields::TextReadsMotionField(text);
  effectReadsPhysics = fx::AnalysisFields::TextReadsPhysics(text);
  generalSwitches = switches;
  preSource = preEnabled ? fx::AssemblePassText(text, fx::PassVariant::Pre) : std::string();
  stateSource = stateEnabled ? fx::AssemblePassText(text, fx::PassVariant::State) : std::string();
}

FFUInt32 FXBase::OnGLReady() {
  const bool ok =
      fields.CompilePrograms(frameworkMotion) &&
      (!stateEnabled || stateProgram.Compile(VertexSource(), BuildFragmentSource(stateSource), "state program")) &&
      (!preEnabled || preProgram.Compile(VertexSource(), BuildFragmentSource(preSource), "pre program")) &&
      (echoCount == 0 || echo.CompileProgram()) && debris.CompilePrograms() && stab.CompilePrograms() &&
      (!generalSwitches.genericInertia || inertiaTiles.CompilePrograms()) &&
      fx::CompileInternal(blitProgram, ZOL_TEXT(zol_glsl_blit), "blit program");
  return ok ? FF_SUCCESS : FF_FAIL;
}

void FXBase::OnGLRelease() {
  specialised.Release();
  mainPass = &mainProgram;
  drewTiled = false;
  fields.FreePrograms();
  inertiaTiles.FreePrograms();
  stab.FreePrograms();
  echo.FreeProgram();
  debris.FreePrograms();
  preProgram.Free();
  stateProgram.Free();
  blitProgram.Free();
  fields.Release();
  inertiaTiles.Release();
  stab.Release();
  echo.Release();
  state.Release();
  debris.Release();
  preTarget.Release();
  scaledOutput.Release();
  emptyTexture.Release();
  perfLog.release();
  preWidth = preHeight = 0;
  scaledWidth = scaledHeight = 0;
}

FFUInt32 FXBase::OnRenderFrame(ProcessOpenGLStruct* frameRecord) {
  if (!frameRecord || frameRecord->numInputTextures < 1 || !frameRecord->inputTextures ||
      !frameRecord->inputTextures[0])
    return FF_FAIL;
  bool freshFields = false;
  if (!fields.Ensure(static_cast<int>(viewport.width), static_cast<int>(viewport.height), frameworkMotion, freshFields))
    return FF_FAIL;
  if (freshFields) lastFieldTime = -1.0;

  FrameSetup f = BeginFrame(*frameRecord->inputTextures[0]);
  RunStabGroup(f);
  RunFieldsGroup(f);
  if (echoCount > 0) RunHistGroup(f);
  if (preEnabled) RunPreGroup(f);
  if (stateEnabled) RunStateGroup(f);
  const MainTarget target = RunMainGroup(f);
  if (target == MainTarget::Scaled) RunBlitGroup(f);
  if (target == MainTarget::Debris) RunDebrisGroup(f);
  SetViewport(f.hostViewport);
  glActiveTexture(GL_TEXTURE0);  // the host gets its state back with unit 0 active
  fx::PassTiming::Process().passTimesEnd();
  perfLog.perfFrameEnd(platform::SteadySeconds(), f.hostViewport[2], f.hostViewport[3], f.renderScale);
  return FF_SUCCESS;
}

FXBase::FrameSetup FXBase::BeginFrame(const FFGLTextureStruct& input) {
  FrameSetup f;
  f.hostInput = &input;
  const TextureExtent extent = VisibleExtent(input);
  f.input = {input.Handle, extent.u, extent.v};
  f.time = GetHostTime();

  // A missing `Scope` counts as "Person"; "Full Frame" treats the whole picture as the person.
  f.personScope = host::ReadFloat(*this, "Scope", 1.0f) >= 0.5f;
  f.mask.mode = f.personScope ? host::ReadOption(*this, "Mask_Source", 0) : 2;
  f.mask.lumaKey = host::ReadFloat(*this, "Luma_Key", 0.12f);

  glGetIntegerv(GL_VIEWPORT, f.hostViewport);
  perfLog.perfFrameBegin(platform::SteadySeconds());
  f.renderScale = RenderScaleFactor(host::ReadOption(*this, "Render_Scale", 0), f.hostViewport[2], f.hostViewport[3]);
  f.unclampedRenderHeight = static_cast<int>(std::lround(f.hostViewport[3] * f.renderScale));
  f.renderWidth = std::max(16, static_cast<int>(std::lround(f.hostViewport[2] * f.renderScale)));
  f.renderHeight = std::max(16, f.unclampedRenderHeight);

  // Edge smoothing keeps up to 0.9 of the old value per 1/60 s, using the previous frame's interval.
  f.edgeSmooth = host::ReadFloat(*this, "Edge_Smooth", 0.8f);
  f.keep = std::pow(std::max(0.0f, 0.9f * f.edgeSmooth), frameDt * 60.0f);
  f.mask.amin = f.edgeSmooth > 0.001f ? 1.0f - f.keep : 1.0f;

  f.motionOn = frameworkMotion && host::ReadFloat(*this, "Motion_Mode", 0.0f) > 0.5f &&
               host::ReadFloat(*this, "Motion", 1.0f) > 0.001f;
  return f;
}

void FXBase::UpdateFrameInterval() {
  const double t = GetHostTime(), last = lastFieldTime;
  frameDt =
      (last < 0.0 || last >= t) ? 1.0f / 60.0f : static_cast<float>(std::clamp(t - last, 1.0 / 240.0, 1.0 / 15.0));
  lastFieldTime = t;
}

// `Motion_Decay` per 1/60 s, capped at 0.999, for the previous frame's interval.
float FXBase::ReadDecay(float fallback) const {
  const float decay = std::clamp(host::ReadFloat(*this, "Motion_Decay", fallback), 0.0f, 0.999f);
  return std::pow(decay, 60.0f * frameDt);
}

void FXBase::RunStabGroup(FrameSetup& f) {
  fx::StabSettings s;
  s.smoothEdges = f.personScope && f.edgeSmooth > 0.001f;
  s.motionOn = f.motionOn;
  s.withReveal = frameworkMotion;
  s.amin = 1.0f - f.keep;
  s.threshold = 0.14f - 0.11f * host::ReadFloat(*this, "Motion_Sens", 0.6f);
  s.decay = ReadDecay(0.92f);
  if (fx::Stabiliser::Runs(s)) Mark(fx::kGroupStab);
  const GLuint copy = stab.Run(*f.hostInput, f.renderWidth, f.renderHeight, f.renderScale, s, quad);
  // From here on every pass reads the stabilised copy; it covers the whole allocated texture, so
  // `maxUV` stays as it is.
  if (copy) f.input.texture = copy;
  SetViewport(f.hostViewport);
}

void FXBase::RunFieldsGroup(const FrameSetup& f) {
  Mark(fx::kGroupFields);
  if (MaskFieldRead())
    fields.RunMask(f.input, f.mask, quad);
  else
    fields.PauseMask();
  if (MotionFieldRead())
    fields.RunMotion(f.input, host::ReadFloat(*this, "Motion_Sens", 0.5f), ReadDecay(0.9f), quad);
  else if (frameworkMotion)
    fields.PauseMotion();
  // The reveal, motion and smoothing above used the previous frame's interval; physics uses this one.
  UpdateFrameInterval();
  if (PhysicsRead()) {
    fields.RunPhysics(frameDt, host::ReadFloat(*this, "Inertia", 1.0f), quad);
    if (generalSwitches.genericInertia)
      inertiaTiles.Update(fields.PhysField(), fx::AnalysisFields::kWidth, FieldHeight(), f.renderWidth, f.renderHeight,
                          quad);
  } else {
    fields.PausePhysics();
  }
  SetViewport(f.hostViewport);
  OnFieldsReady();
}

int FXBase::FieldHeight() const {
  return static_cast<int>(std::lround(1.0 / fields.TexelY()));
}

void FXBase::RunHistGroup(const FrameSetup& f) {
  Mark(fx::kGroupHist);
  const auto delay = findParam("Delay");
  const double interval = delay ? std::max(0.02, double(delay->GetValue())) : double(echoInterval);
  echo.Capture(echoCount, echoScale, interval, f.input, f.renderWidth, f.renderHeight, f.time, quad);
  SetViewport(f.hostViewport);
}

void FXBase::BindCommonTextures(ffglex::GLProgram& p, fx::TextureUnits& units, const FrameSetup& f, PassKind kind) {
  const GLuint none = emptyTexture.Get();
  units.Bind(p, "inputTexture", kInputUnit, f.input.texture);
  p.SetVec2("maxUV", f.input.maxU, f.input.maxV);
  units.Bind(p, "maskField", kMaskFieldUnit, fields.MaskField());
  p.SetVec2("fieldTexel", fields.TexelX(), fields.TexelY());
  units.Bind(p, "motionField", kMotionFieldUnit, frameworkMotion ? fields.MotionField() : none);
  units.Bind(p, "physField", kPhysFieldUnit, fields.PhysField());
  const GLuint tiles = inertiaTiles.Texture();
  units.Bind(p, "inertiaTiles", kInertiaTilesUnit, tiles ? tiles : none);
  p.SetVec2("inertiaTileScale", float(fx::AnalysisFields::kWidth) / fx::InertiaTiles::kTile,
            float(FieldHeight()) / fx::InertiaTiles::kTile);

  const bool pre = kind != PassKind::Pre && preEnabled && preWidth > 0;
  units.Bind(p, "preTex", kPreUnit, pre ? preTarget.texture : none);
  if (pre) p.SetVec2("preTexel", 1.0f / preWidth, 1.0f / preHeight);

  const GLuint reveal = kind == PassKind::Main && frameworkMotion ? stab.Reveal() : 0;
  units.Bind(p, "revealField", kRevealUnit, reveal ? reveal : none);

  const bool memory = kind != PassKind::Pre && stateEnabled && state.stateWidth > 0;
  units.Bind(p, "stateTex", kStateUnit, memory ? state.statePair.Current().texture : none);
  if (memory) {
    p.SetVec2("stateTexel", 1.0f / state.stateWidth, 1.0f / state.stateHeight);
    p.SetFloat("stateDt", state.stateDt);
  }

  const bool echoes = kind == PassKind::Main && echoCount > 0 && echo.Ready();
  float ages[fx::EchoFrames::kMaxFrames] = {0, 0, 0, 0};
  for (int i = 0; i < fx::EchoFrames::kMaxFrames; ++i) {
    units.Bind(p, kEchoSamplers[i], kEchoUnit + i, echoes ? echo.echoFrames[echo.Slot(i, echoCount)].texture : none);
    if (echoes) ages[i] = static_cast<float>(echo.Age(i, echoCount, f.time));
  }
  p.SetVec4("echoAge", ages[0], ages[1], ages[2], ages[3]);
  p.SetInt("echoCount", echoes ? echoCount : 0);

  // The brand overlay binds its own textures in the main pass.
  if (kind != PassKind::Main || !brandEnabled) {
    units.Bind(p, "brandTex", kBrandTextUnit, none);
    units.Bind(p, "brandLogo", kBrandLogoUnit, none);
  }
}

void FXBase::RunPreGroup(const FrameSetup& f) {
  Mark(fx::kGroupPre);
  int w = 0, h = 0;
  PreTargetSize(f.renderWidth, f.renderHeight, f.unclampedRenderHeight, preScale, prePixelBudget, preFixedWidth,
                preFixedHeight, w, h);
  if (w != preWidth || h != preHeight || !preTarget.Valid()) {
    preTarget.Release();
    // Per-cell tables need full precision; smooth pre pictures do with half floats.
    if (!preTarget.Create(w, h, preFixedWidth > 0 ? GL_RGBA32F : GL_RGBA16F)) {
      preWidth = preHeight = 0;
      return;
    }
    preWidth = w;
    preHeight = h;
  }
  glUseProgram(preProgram.Name());
  UploadHostUniforms(preProgram);
  preProgram.SetVec2("resolution", static_cast<float>(f.renderWidth), static_cast<float>(f.renderHeight));
  OnPreUniforms(preProgram);
  {
    fx::TextureUnits units;
    BindCommonTextures(preProgram, units, f, PassKind::Pre);
    preProgram.SetFloat("beatClock", beatCount + GetBarPhase());
    preProgram.SetVec2("preTexel", 1.0f / w, 1.0f / h);
    fx::DrawQuadInto(preTarget, quad);
  }
  SetViewport(f.hostViewport);
}

void FXBase::RunStateGroup(const FrameSetup& f) {
  Mark(fx::kGroupState);
  if (!state.Prepare(f.renderWidth, f.renderHeight, stateScale, f.time)) return;
  glUseProgram(stateProgram.Name());
  UploadHostUniforms(stateProgram);
  stateProgram.SetVec2("resolution", static_cast<float>(f.renderWidth), static_cast<float>(f.renderHeight));
  stateProgram.SetFloat("beatClock", beatCount + GetBarPhase());
  // Each iteration reads what the previous one wrote.
  for (int iteration = 0; iteration < stateIterations; ++iteration) {
    fx::TextureUnits units;
    BindCommonTextures(stateProgram, units, f, PassKind::State);
    stateProgram.SetInt("stateIter", iteration);
    fx::DrawQuadInto(state.statePair.Other(), quad);
    state.statePair.Flip();
  }
  SetViewport(f.hostViewport);
}

bool FXBase::EnsureScaledOutput(int renderWidth, int renderHeight) {
  if (renderWidth == scaledWidth && renderHeight == scaledHeight && scaledOutput.Valid()) return true;
  scaledOutput.Release();
  if (!scaledOutput.Create(renderWidth, renderHeight, GL_RGBA8)) {
    scaledWidth = scaledHeight = 0;
    return false;
  }
  scaledWidth = renderWidth;
  scaledHeight = renderHeight;
  return true;
}

bool FXBase::DebrisWanted() const {
  return host::ReadOption(*this, "Material", 0) != 0 && host::ReadFloat(*this, "Debris", 0.0f) > 0.001f;
}

// The mask field is read by the effect's text, by the physics passes (the body's flow follows the
// soft mask), by the 3D block while it draws and by debris (where pieces spawn and collide); the
// last two read physics as well.
bool FXBase::MaskFieldRead() const {
  return effectReadsMask || PhysicsRead();
}

// The motion field exists when the framework owns the motion parameters; it is read by the effect's
// text and by debris (pieces spawn where the outline moves).
bool FXBase::MotionFieldRead() const {
  return frameworkMotion && (effectReadsMotion || DebrisWanted());
}

// The physics field is read by the effect's text, by generic inertia unless `Inertia` is 0 (it
// scales the displacement), by the 3D block while it draws, and by debris (the body's velocity).
bool FXBase::PhysicsRead() const {
  return effectReadsPhysics || (generalSwitches.genericInertia && host::ReadFloat(*this, "Inertia", 1.0f) != 0.0f) ||
         (generalSwitches.make3D && host::ReadFloat(*this, "Studio_3D", 0.0f) > 0.001f) || DebrisWanted();
}

// Debris draws the final picture itself from the effect's picture at the render size; otherwise a
// reduced render scale draws into the scaled target for the blit, or the effect draws straight
// into the host framebuffer. A target that cannot be made falls through to the next choice.
FXBase::MainTarget FXBase::ChooseMainTarget(const FrameSetup& f) {
  if (DebrisWanted() && debris.Ensure(f.renderWidth, f.renderHeight, f.hostViewport[2], f.hostViewport[3]))
    return MainTarget::Debris;
  // Switched off (or not makeable): the pieces go, and so does their memory.
  debris.Release();
  if (f.renderScale < 0.999f && EnsureScaledOutput(f.renderWidth, f.renderHeight)) return MainTarget::Scaled;
  return MainTarget::Direct;
}

FXBase::MainTarget FXBase::RunMainGroup(const FrameSetup& f) {
  Mark(fx::kGroupMain);
  const MainTarget target = ChooseMainTarget(f);
  const RenderTarget* offscreenTarget =
      target == MainTarget::Debris ? &debris.debrisSource : (target == MainTarget::Scaled ? &scaledOutput : nullptr);
  std::optional<ffglex::ScopedFBOBinding> offscreen;
  if (offscreenTarget) {
    offscreen.emplace(offscreenTarget->framebuffer);
    glViewport(0, 0, offscreenTarget->width, offscreenTarget->height);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  // Bars elapsed: a bar phase that falls back by more than half a bar has wrapped.
  const float phase = GetBarPhase();
  if (phase < lastPhase - 0.5f) beatCount += 1.0f;
  lastPhase = phase;
  const bool logo = BrandLogoLoaded();
  const int compilesBefore = specialised.CompilesStarted();
  mainPass = &ChooseMainProgram(logo);
  // At most one compile starts per frame: the quiet program waits for a frame that started none.
  ffglex::GLProgram* quiet = specialised.CompilesStarted() == compilesBefore ? ChooseQuietProgram(logo) : nullptr;
  {
    fx::TextureUnits units;
    SetUpMainProgram(*mainPass, f, offscreenTarget, units);
    if (mainPass != &mainProgram && BrandLogoLoaded() != logo) {
      // The logo came or went in the brand update: this frame draws with the general program.
      mainPass = &mainProgram;
      quiet = nullptr;
      SetUpMainProgram(mainProgram, f, offscreenTarget, units);
    }
    OnEffectUniforms();
    drewTiled = DrawTiled(quiet, logo, compilesBefore, f, offscreenTarget, units);
    if (!drewTiled) quad.Draw();
    OnEffectDrawn();
    if (brandEnabled) OnBrandDrawn();
  }
  return target;
}

void FXBase::SetUpMainProgram(ffglex::GLProgram& program, const FrameSetup& f, const RenderTarget* offscreenTarget,
                              fx::TextureUnits& units) {
  glUseProgram(program.Name());
  if (&program != &mainProgram) UploadHostUniforms(program);  // the general one has them already
  if (offscreenTarget)
    program.SetVec2("resolution", static_cast<float>(offscreenTarget->width),
                    static_cast<float>(offscreenTarget->height));
  program.SetFloat("beatClock", beatCount + lastPhase);
  BindCommonTextures(program, units, f, PassKind::Main);
  if (brandEnabled) OnBrandUniforms(program.Name());
}

std::optional<fx::Specialisation> FXBase::CurrentSpecialisation(bool logo) const {
  fx::Specialisation s;
  const fx::MainSwitches& g = generalSwitches;
  // Each switch goes off only where the general program would skip its code for these values.
  s.switches.genericInertia = g.genericInertia && host::ReadFloat(*this, "Inertia", 1.0f) != 0.0f;
  s.switches.make3D = g.make3D && host::ReadFloat(*this, "Studio_3D", 0.0f) > 0.001f;
  s.switches.motionReveal = g.motionReveal && host::ReadFloat(*this, "Motion_Mode", 0.0f) > 0.5f &&
                            host::ReadFloat(*this, "Motion", 1.0f) > 0.001f;
  s.switches.brand = g.brand && logo;
  s.brandLogo = logo;
  for (const auto& name : specialisedParameters) {
    const ffglqs::ParamPtr p = findParam(name);
    if (!p) continue;
    const float value = p->GetValue();
    const std::string literal =
        p->GetType() == FF_TYPE_BOOLEAN ? (value != 0.0f ? "true" : "false") : fx::FloatLiteral(value);
    if (literal.empty()) return std::nullopt;
    s.constants.emplace_back(name, literal);
  }
  AddSpecialisedConstants(s.constants);
  const bool sameAsGeneral = s.constants.empty() && s.brandLogo && s.switches.genericInertia == g.genericInertia &&
                             s.switches.make3D == g.make3D && s.switches.motionReveal == g.motionReveal &&
                             s.switches.brand == g.brand;
  if (sameAsGeneral) return std::nullopt;
  return s;
}

ffglex::GLProgram* FXBase::FindSpecialised(const fx::Specialisation& s) {
  return specialised.Find(s.Prelude(), VertexSource(),
                          [&] { return BuildFragmentSource(fx::AssembleSpecialisedText(effectText, s)); });
}

ffglex::GLProgram& FXBase::ChooseMainProgram(bool logo) {
  if (!specialise) return mainProgram;
  const std::optional<fx::Specialisation> s = CurrentSpecialisation(logo);
  if (!s) return mainProgram;
  ffglex::GLProgram* program = FindSpecialised(*s);
  return program ? *program : mainProgram;
}

// Asked for only once the main program is ready, so its compile comes second.
ffglex::GLProgram* FXBase::ChooseQuietProgram(bool logo) {
  if (!tile || quietConstants.empty() || mainPass == &mainProgram) return nullptr;
  std::optional<fx::Specialisation> s = CurrentSpecialisation(logo);
  if (!s) return nullptr;
  s->constants.insert(s->constants.end(), quietConstants.begin(), quietConstants.end());
  return FindSpecialised(*s);
}

// Asked for only once the quiet program is ready, and only for a frame with tiles it can draw.
ffglex::GLProgram* FXBase::ChooseVariantProgram(bool logo) {
  std::optional<fx::Specialisation> s = CurrentSpecialisation(logo);
  if (!s) return nullptr;
  for (const auto& constant : variantConstants) {
    auto same = std::find_if(s->constants.begin(), s->constants.end(),
                             [&](const auto& c) { return c.first == constant.first; });
    if (same != s->constants.end())
      same->second = constant.second;
    else
      s->constants.push_back(constant);
  }
  return FindSpecialised(*s);
}

bool FXBase::DrawTiled(ffglex::GLProgram* quiet, bool logo, int compilesBefore, const FrameSetup& f,
                       const RenderTarget* offscreenTarget, fx::TextureUnits& units) {
  drewQuiet = false;
  drewVariant = false;
  // A host that scissors its own framebuffer keeps the whole-target draw.
  if (!tile || glIsEnabled(GL_SCISSOR_TEST)) return false;
  // Without its quiet program the main program draws every tile, told which items each lacks; the
  // reference instance (FX_GENERAL_PROGRAM) always draws the whole target at once.
  const GLint skip = mainPass->Location("tileSkip");
  if (!quiet && (skip < 0 || !specialise)) return false;
  // The main program's `resolution`: the target's size off screen, the instance's viewport on it.
  const int width = offscreenTarget ? offscreenTarget->width : f.hostViewport[2];
  const int height = offscreenTarget ? offscreenTarget->height : f.hostViewport[3];
  const float resolutionX = offscreenTarget ? static_cast<float>(width) : static_cast<float>(viewport.width);
  const float resolutionY = offscreenTarget ? static_cast<float>(height) : static_cast<float>(viewport.height);
  mainTiles.Reset(width, height, tileSize);
  if (!CoverMainTiles(mainTiles, resolutionX, resolutionY)) return false;
  tileRects.Make(mainTiles);
  const int x = offscreenTarget ? 0 : f.hostViewport[0], y = offscreenTarget ? 0 : f.hostViewport[1];
  // The variant comes after the quiet program, and like it waits for a frame that started no compile.
  const uint32_t variantItems = mainTiles.VariantItems();
  ffglex::GLProgram* variant = quiet && variantItems != 0 && !variantConstants.empty() &&
                                       specialised.CompilesStarted() == compilesBefore &&
                                       fx::TileRects::AnyLacking(tileRects.Covered(), variantItems)
                                   ? ChooseVariantProgram(logo)
                                   : nullptr;
  if (variant == mainPass) variant = nullptr;  // the variant's constants change nothing
  using Pick = fx::TileRects::Pick;
  fx::ScopedScissor scissor;
  fx::TileRects::Draw(tileRects.Covered(), quad, x, y, skip, variant ? Pick::Holding : Pick::All, variantItems);
  if (!quiet) fx::TileRects::Draw(tileRects.Uncovered(), quad, x, y, skip);
  if (skip >= 0) glUniform1ui(skip, 0u);  // a uniform keeps its value for the next whole-target draw
  if (variant) {
    SetUpMainProgram(*variant, f, offscreenTarget, units);
    OnVariantUniforms(*variant);
    fx::TileRects::Draw(tileRects.Covered(), quad, x, y, variant->Location("tileSkip"), Pick::Lacking, variantItems);
    drewVariant = true;
  }
  if (quiet) {
    SetUpMainProgram(*quiet, f, offscreenTarget, units);
    fx::TileRects::Draw(tileRects.Uncovered(), quad, x, y, -1);
    glUseProgram(mainPass->Name());
    drewQuiet = true;
  }
  return true;
}

void FXBase::RunDebrisGroup(const FrameSetup& f) {
  Mark(fx::kGroupDebris);
  fx::Debris::StepInputs in;
  in.physField = fields.PhysField();
  in.maskField = fields.MaskField();
  in.motionField = frameworkMotion ? fields.MotionField() : 0;
  in.dt = frameDt;
  in.amount = host::ReadFloat(*this, "Debris", 0.0f);
  in.inertia = host::ReadFloat(*this, "Inertia", 1.0f);
  in.collide = host::ReadFloat(*this, "Collide", 1.0f);
  in.ground = host::ReadFloat(*this, "Ground", 1.0f);
  in.row = fx::DebrisMaterialFor(host::ReadOption(*this, "Material", 0), autoMaterial);
  debris.Step(in, quad);
  debris.Draw(f.hostViewport, frameDt, in.row, quad);
}

void FXBase::RunBlitGroup(const FrameSetup& f) {
  Mark(fx::kGroupBlit);
  SetViewport(f.hostViewport);
  glUseProgram(blitProgram.Name());
  fx::TextureUnits units;
  units.Bind(blitProgram, "src", 0, scaledOutput.texture);
  quad.Draw();
}
