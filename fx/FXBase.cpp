#include "FXBase.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

#include "Embedded.h"
#include "ParamReader.h"
#include "ScopedBindings.h"
#include "ShaderAssembly.h"

ZOL_EMBEDDED(zol_glsl_internal_vertex);
ZOL_EMBEDDED(zol_glsl_blit);

namespace {

constexpr int kFieldWidth = 480;
constexpr double kAutoScalePixels = 8294400.0;  // 3840 x 2160
constexpr int kMaskFieldUnit = 1, kMotionFieldUnit = 3, kPreUnit = 4, kPhysFieldUnit = 5;

void BindTexture(int unit, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + unit);
  glBindTexture(GL_TEXTURE_2D, texture);
}

void UnbindUnits(std::initializer_list<int> units) {
  for (int unit : units) BindTexture(unit, 0);
}

double SteadySeconds() {
  return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

}  // namespace

FXBase::FXBase() = default;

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
  preSource = preEnabled ? fx::AssemblePassText(text, fx::PassVariant::Pre) : std::string();
  stateSource = stateEnabled ? fx::AssemblePassText(text, fx::PassVariant::State) : std::string();
}

FFUInt32 FXBase::OnGLReady() {
  const std::string internalVertex(ZOL_TEXT(zol_glsl_internal_vertex));
  if (preEnabled && !preProgram.Compile(VertexSource(), BuildFragmentSource(preSource), "pre program"))
    return FF_FAIL;
  if (!blitProgram.Compile(internalVertex, std::string(ZOL_TEXT(zol_glsl_blit)), "blit program")) return FF_FAIL;
  return FF_SUCCESS;
}

void FXBase::OnGLRelease() {
  preProgram.Free();
  blitProgram.Free();
  maskFieldA.Release();
  maskFieldB.Release();
  maskHistory.Release();
  motionField.Release();
  physField.Release();
  physVelocity.Release();
  preTarget.Release();
  scaledOutput.Release();
  perfLog.release();
  analysisWidth = analysisHeight = 0;
  preWidth = preHeight = 0;
  scaledWidth = scaledHeight = 0;
}

bool FXBase::EnsureAnalysisTargets(int viewportWidth, int viewportHeight) {
  // Very tall, narrow viewports would ask for a field taller than any texture: it is capped at the
  // largest texture size, and the field then stretches a little instead of the frame failing.
  GLint maxSize = 0;
  glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
  const double wanted = double(kFieldWidth) * std::max(1, viewportHeight) / std::max(1, viewportWidth);
  const int height = std::clamp(static_cast<int>(std::lround(wanted)), 16, std::max(16, static_cast<int>(maxSize)));
  if (kFieldWidth == analysisWidth && height == analysisHeight && maskFieldA.Valid() && maskFieldB.Valid()) return true;
  // The size is remembered only once every target exists, so a failure is retried next frame.
  analysisWidth = analysisHeight = 0;
  maskFieldA.Release();
  maskFieldB.Release();
  if (!maskFieldA.Create(kFieldWidth, height, GL_RGBA16F) || !maskFieldB.Create(kFieldWidth, height, GL_RGBA16F) ||
      !maskHistory.Create(kFieldWidth, height, GL_RGBA16F))
    return false;
  // The mask passes overwrite these every frame; clearing keeps first reads defined.
  maskFieldA.Clear();
  maskFieldB.Clear();
  maskHistory.Clear();
  maskHistoryWarm = 2;
  if (frameworkMotion) {
    if (!motionField.Create(kFieldWidth, height, GL_RGBA16F)) return false;
    motionField.Clear();
    motionWarm = 2;
  }
  if (!physField.Create(kFieldWidth, height, GL_RGBA16F) || !physVelocity.Create(kFieldWidth, height, GL_RGBA16F))
    return false;
  physField.Clear();
  physVelocity.Clear();
  physWarm = 2;
  lastFieldTime = -1.0;
  analysisWidth = kFieldWidth;
  analysisHeight = height;
  return true;
}

void FXBase::UpdateFrameInterval() {
  const double t = GetHostTime(), last = lastFieldTime;
  frameDt = (last < 0.0 || last >= t) ? 1.0f / 60.0f : static_cast<float>(std::clamp(t - last, 1.0 / 240.0, 1.0 / 15.0));
  lastFieldTime = t;
}

void FXBase::BindInput(ffglex::GLProgram& program, const FFGLTextureStruct& input) {
  BindTexture(0, input.Handle);
  program.SetInt("inputTexture", 0);
  const TextureExtent extent = VisibleExtent(input);
  program.SetVec2("maxUV", extent.u, extent.v);
}

void FXBase::BindFieldTextures(ffglex::GLProgram& program) {
  BindTexture(kMaskFieldUnit, maskHistory.Current().texture);
  program.SetInt("maskField", kMaskFieldUnit);
  program.SetVec2("fieldTexel", 1.0f / kFieldWidth, 1.0f / std::max(1, analysisHeight));
  if (frameworkMotion) {
    BindTexture(kMotionFieldUnit, motionField.Current().texture);
    program.SetInt("motionField", kMotionFieldUnit);
  }
  BindTexture(kPhysFieldUnit, physField.Current().texture);
  program.SetInt("physField", kPhysFieldUnit);
}

void FXBase::RunPrePass(const FFGLTextureStruct& input, int renderWidth, int renderHeight, int unclampedRenderHeight) {
  int w = 0, h = 0;
  PreTargetSize(renderWidth, renderHeight, unclampedRenderHeight, preScale, prePixelBudget, preFixedWidth,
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
  ffglex::ScopedFBOBinding target(preTarget.framebuffer);
  ffglex::ScopedViewport viewportGuard;
  glViewport(0, 0, w, h);
  glUseProgram(preProgram.Name());
  UploadHostUniforms(preProgram);
  preProgram.SetVec2("resolution", static_cast<float>(renderWidth), static_cast<float>(renderHeight));
  BindInput(preProgram, input);
  BindFieldTextures(preProgram);
  preProgram.SetFloat("beatClock", beatCount + GetBarPhase());
  preProgram.SetVec2("preTexel", 1.0f / w, 1.0f / h);
  quad.Draw();
  UnbindUnits({kPhysFieldUnit, kMotionFieldUnit, kMaskFieldUnit, 0});
}

bool FXBase::BindMainTarget(int renderWidth, int renderHeight, float renderScale) {
  if (renderScale >= 0.999f) return false;
  if (renderWidth != scaledWidth || renderHeight != scaledHeight || !scaledOutput.Valid()) {
    scaledOutput.Release();
    if (!scaledOutput.Create(renderWidth, renderHeight, GL_RGBA8)) {
      scaledWidth = scaledHeight = 0;
      return false;
    }
    scaledWidth = renderWidth;
    scaledHeight = renderHeight;
  }
  return true;
}

void FXBase::RunMainPass(const FFGLTextureStruct& input, bool offscreen, int renderWidth, int renderHeight) {
  std::optional<ffglex::ScopedFBOBinding> target;
  if (offscreen) {
    target.emplace(scaledOutput.framebuffer);
    glViewport(0, 0, renderWidth, renderHeight);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
  }
  glUseProgram(mainProgram.Name());
  BindInput(mainProgram, input);
  if (offscreen) mainProgram.SetVec2("resolution", static_cast<float>(renderWidth), static_cast<float>(renderHeight));
  BindFieldTextures(mainProgram);
  // Bars elapsed: a bar phase that falls back by more than half a bar has wrapped.
  const float phase = GetBarPhase();
  if (phase < lastPhase - 0.5f) beatCount += 1.0f;
  lastPhase = phase;
  mainProgram.SetFloat("beatClock", beatCount + phase);
  const bool pre = preEnabled && preWidth > 0;
  if (pre) {
    BindTexture(kPreUnit, preTarget.texture);
    mainProgram.SetInt("preTex", kPreUnit);
    mainProgram.SetVec2("preTexel", 1.0f / preWidth, 1.0f / preHeight);
  }
  if (brandEnabled) OnBrandUniforms(mainProgram.Name());
  OnEffectUniforms();
  quad.Draw();
  OnEffectDrawn();
  if (brandEnabled) OnBrandDrawn();
  if (pre) UnbindUnits({kPreUnit});
  UnbindUnits({kPhysFieldUnit});
  if (frameworkMotion) UnbindUnits({kMotionFieldUnit});
  UnbindUnits({0, kMaskFieldUnit});
}

void FXBase::Blit(const GLint hostViewport[4]) {
  glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
  glUseProgram(blitProgram.Name());
  BindTexture(0, scaledOutput.texture);
  blitProgram.SetInt("src", 0);
  quad.Draw();
  UnbindUnits({0});
}

FFUInt32 FXBase::OnRenderFrame(ProcessOpenGLStruct* frameRecord) {
  if (!frameRecord || frameRecord->numInputTextures < 1 || !frameRecord->inputTextures ||
      !frameRecord->inputTextures[0])
    return FF_FAIL;
  const FFGLTextureStruct& input = *frameRecord->inputTextures[0];
  if (!EnsureAnalysisTargets(static_cast<int>(viewport.width), static_cast<int>(viewport.height))) return FF_FAIL;

  GLint hostViewport[4];
  glGetIntegerv(GL_VIEWPORT, hostViewport);
  perfLog.perfFrameBegin(SteadySeconds());
  const float renderScale =
      RenderScaleFactor(host::ReadOption(*this, "Render_Scale", 0), hostViewport[2], hostViewport[3]);
  const int unclampedRenderHeight = static_cast<int>(std::lround(hostViewport[3] * renderScale));
  const int renderWidth = std::max(16, static_cast<int>(std::lround(hostViewport[2] * renderScale)));
  const int renderHeight = std::max(16, unclampedRenderHeight);

  UpdateFrameInterval();
  glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
  OnFieldsReady();

  if (preEnabled) RunPrePass(input, renderWidth, renderHeight, unclampedRenderHeight);

  const bool offscreen = BindMainTarget(renderWidth, renderHeight, renderScale);
  RunMainPass(input, offscreen, renderWidth, renderHeight);
  if (offscreen) Blit(hostViewport);
  glViewport(hostViewport[0], hostViewport[1], hostViewport[2], hostViewport[3]);
  glActiveTexture(GL_TEXTURE0);  // the host gets its state back with unit 0 active
  perfLog.perfFrameEnd(SteadySeconds(), hostViewport[2], hostViewport[3], renderScale);
  return FF_SUCCESS;
}
