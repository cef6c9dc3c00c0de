/*
 * Owns the GPU analysis fields, the shader programs that fill them each frame, and text checks
 * that tell which fields an effect's source reads. CompilePrograms builds the programs, and Ensure
 * (re)creates every render target at the analysis size. After that, RunMask, RunMotion and
 * RunPhysics each draw into the back member of a ping-pong pair and flip it. RunPhysics samples
 * MaskField, which RunMask writes. The warm counters are set to 2 after creation or after a pause
 * and count down with each run; the Pause methods clear a field and flag it, so its next run
 * restarts the warm-up.
 */
#include "AnalysisFields.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <initializer_list>

#include "Embedded.h"
#include "ScopedBindings.h"

// Embedded shader sources, read through ZOL_TEXT when compiling.
ZOL_EMBEDDED(zol_glsl_mask_field);
ZOL_EMBEDDED(zol_glsl_mask_blur);
ZOL_EMBEDDED(zol_glsl_mask_smooth);
ZOL_EMBEDDED(zol_glsl_motion_field);
ZOL_EMBEDDED(zol_glsl_physics_flow_input);
ZOL_EMBEDDED(zol_glsl_physics);

namespace fx {

int AnalysisFields::HeightFor(int viewportWidth, int viewportHeight) {
  // For example, 1920 x 1080 gives 480 * 1080 / 1920 = 270. A 6 x 622 viewport asks for 49760 and
  // is clamped to 960, and the floor is 16.
  const double wanted = double(kWidth) * std::max(1, viewportHeight) / std::max(1, viewportWidth);
  return static_cast<int>(std::clamp(std::round(wanted), 16.0, double(kMaxHeight)));
}

namespace {

bool MentionsAny(const std::string& text, std::initializer_list<const char*> names) {
  for (const char* name : names)
    if (text.find(name) != std::string::npos) return true;
  return false;
}

// `name` standing as an identifier of its own, not as part of a longer one.
bool MentionsIdentifier(const std::string& text, const std::string& name) {
  auto identifierChar = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  // Searching again from at + 1 finds every occurrence, so a rejected match does not hide a later
  // valid one.
  for (size_t at = text.find(name); at != std::string::npos; at = text.find(name, at + 1)) {
    const size_t end = at + name.size();
    // For example, "field" inside "fieldGrad" is rejected by the following 'G', while "field(" is
    // accepted.
    if ((at == 0 || !identifierChar(text[at - 1])) && (end == text.size() || !identifierChar(text[end]))) return true;
  }
  return false;
}

}  // namespace

// The relief helpers (`vol3D`, `vol3DPM`, `rimTube3`, `make3DPM`) read the mask field through
// `field`, as does `fieldGrad`.
bool AnalysisFields::TextReadsMaskField(const std::string& text) {
  // The bare name "field" must stand alone, so longer names such as "fieldTex" don't count; the
  // other names match as plain substrings.
  return MentionsIdentifier(text, "field") ||
         MentionsAny(text, {"maskField", "fieldGrad", "_surface3D", "vol3D", "rimTube3", "make3DPM"});
}

bool AnalysisFields::TextReadsMotionField(const std::string& text) {
  return MentionsAny(text, {"motionAt", "motionField"});
}

// `make3DPM` swings its key light with the body's velocity.
bool AnalysisFields::TextReadsPhysics(const std::string& text) {
  return MentionsAny(text, {"bodyVel", "inertiaD", "inertiaP", "physField", "make3DPM"});
}

bool AnalysisFields::CompilePrograms(bool withMotion) {
  // Stops at the first program that fails to compile; the motion program is built only when
  // withMotion is set.
  return CompileInternal(maskFieldProgram, ZOL_TEXT(zol_glsl_mask_field), "mask field program") &&
         CompileInternal(blurProgram, ZOL_TEXT(zol_glsl_mask_blur), "blur program") &&
         (!withMotion || CompileInternal(motionProgram, ZOL_TEXT(zol_glsl_motion_field), "motion program")) &&
         CompileInternal(flowInputProgram, ZOL_TEXT(zol_glsl_physics_flow_input), "flow input program") &&
         CompileInternal(physProgram, ZOL_TEXT(zol_glsl_physics), "physics program") &&
         CompileInternal(maskSmoothProgram, ZOL_TEXT(zol_glsl_mask_smooth), "mask smoothing program");
}

void AnalysisFields::FreePrograms() {
  maskFieldProgram.Free();
  blurProgram.Free();
  motionProgram.Free();
  flowInputProgram.Free();
  physProgram.Free();
  maskSmoothProgram.Free();
}

bool AnalysisFields::Ensure(int viewportWidth, int viewportHeight, bool withMotion, bool& fresh) {
  fresh = false;
  const int height = HeightFor(viewportWidth, viewportHeight);
  // Fast path when the size is unchanged and both mask targets exist.
  if (analysisWidth == kWidth && analysisHeight == height && maskFieldA.Valid() && maskFieldB.Valid()) return true;
  // The size is remembered only once every target exists, so a failure is retried next frame.
  Release();
  // Short-circuits at the first target that fails; the Release below then frees whatever was
  // already made. The motion field is created only when withMotion is set.
  if (!maskFieldA.Create(kWidth, height, GL_RGBA16F) || !maskFieldB.Create(kWidth, height, GL_RGBA16F) ||
      !maskHistory.Create(kWidth, height, GL_RGBA16F) ||
      (withMotion && !motionField.Create(kWidth, height, GL_RGBA16F)) ||
      !physField.Create(kWidth, height, GL_RGBA16F) || !physVelocity.Create(kWidth, height, GL_RGBA16F) ||
      !flowInput.Create(kWidth, height, GL_RGBA32F) || !ringInput.Create(kWidth, height, GL_RGBA16F) ||
      !MakePhysicsFramebuffers()) {
    Release();
    return false;
  }
  // The mask passes overwrite their targets every frame; clearing keeps first reads defined.
  maskFieldA.Clear();
  maskFieldB.Clear();
  maskHistory.Clear();
  motionField.Clear();
  physField.Clear();
  physVelocity.Clear();
  // Every run restarts its warm-up on fresh fields.
  maskHistoryWarm = motionWarm = physWarm = 2;
  maskPaused = motionPaused = physicsPaused = false;
  analysisWidth = kWidth;
  // Recorded only after success, so the fast path above never accepts a half-built set.
  analysisHeight = height;
  fresh = true;
  return true;
}

void AnalysisFields::Release() {
  maskFieldA.Release();
  maskFieldB.Release();
  maskHistory.Release();
  motionField.Release();
  physField.Release();
  physVelocity.Release();
  flowInput.Release();
  ringInput.Release();
  ReleasePhysicsFramebuffers();
  // Zero sizes make the next Ensure rebuild everything.
  analysisWidth = analysisHeight = 0;
}

namespace {

// A framebuffer drawing outputs 0 and 1 into `first` and `second`; false when incomplete.
bool AttachTwo(GLuint framebuffer, GLuint first, GLuint second) {
  const GLenum outputs[2] = {GL_COLOR_ATTACHMENT0, GL_COLOR_ATTACHMENT1};
  ffglex::ScopedFBOBinding binding(framebuffer);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, first, 0);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT1, GL_TEXTURE_2D, second, 0);
  // Routes fragment outputs 0 and 1 to the two attachments; this mapping is part of the
  // framebuffer's state.
  glDrawBuffers(2, outputs);
  return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

}  // namespace

bool AnalysisFields::MakePhysicsFramebuffers() {
  glGenFramebuffers(2, physFramebuffer);
  glGenFramebuffers(1, &flowFramebuffer);
  bool complete = AttachTwo(flowFramebuffer, flowInput.texture, ringInput.texture);
  for (int k = 0; k < 2; ++k)
    complete = AttachTwo(physFramebuffer[k], physVelocity.member[k].texture, physField.member[k].texture) && complete;
  return complete;
}

void AnalysisFields::ReleasePhysicsFramebuffers() {
  if (physFramebuffer[0] || physFramebuffer[1]) glDeleteFramebuffers(2, physFramebuffer);
  if (flowFramebuffer) glDeleteFramebuffers(1, &flowFramebuffer);
  physFramebuffer[0] = physFramebuffer[1] = flowFramebuffer = 0;
}

void AnalysisFields::RunMask(const TextureView& input, const MaskSettings& settings,
                             const ffglex::FullScreenQuad& quad) {
  if (maskPaused) maskHistoryWarm = 2;  // the cleared history is a fresh one
  maskPaused = false;
  TextureUnits units;
  glUseProgram(maskFieldProgram.Name());
  units.Bind(maskFieldProgram, "inputTexture", 0, input.texture);
  maskFieldProgram.SetVec2("maxUV", input.maxU, input.maxV);
  maskFieldProgram.SetVec2("fieldTexel", TexelX(), TexelY());
  maskFieldProgram.SetFloat("maskMode", static_cast<float>(settings.mode));
  maskFieldProgram.SetFloat("lumaKey", settings.lumaKey);
  // The raw mask goes into A.
  DrawQuadInto(maskFieldA, quad);

  glUseProgram(blurProgram.Name());
  units.Bind(blurProgram, "src", 0, maskFieldA.texture);
  // passIndex tells the shader which of its two passes runs; the passes go A to B and back to A,
  // so the blurred mask ends in A.
  blurProgram.SetFloat("passIndex", 0.0f);
  DrawQuadInto(maskFieldB, quad);
  // Only the texture on unit 0 changes; the sampler uniform set just before still names unit 0.
  units.Bind(0, maskFieldB.texture);
  blurProgram.SetFloat("passIndex", 1.0f);
  DrawQuadInto(maskFieldA, quad);

  glUseProgram(maskSmoothProgram.Name());
  units.Bind(maskSmoothProgram, "curTex", 0, maskFieldA.texture);
  // Reads the previous smoothed mask, writes the other member, then flips, so Current (and
  // MaskField) is this frame's result.
  units.Bind(maskSmoothProgram, "prevTex", 1, maskHistory.Current().texture);
  maskSmoothProgram.SetFloat("amin", settings.amin);
  maskSmoothProgram.SetFloat("warm", WarmUniform(maskHistoryWarm));
  DrawQuadInto(maskHistory.Other(), quad);
  maskHistory.Flip();
  CountDown(maskHistoryWarm);
}

void AnalysisFields::RunMotion(const TextureView& input, float sensitivity, float decay,
                               const ffglex::FullScreenQuad& quad) {
  if (motionPaused) motionWarm = 2;  // the cleared field is a fresh one
  motionPaused = false;
  TextureUnits units;
  glUseProgram(motionProgram.Name());
  units.Bind(motionProgram, "inputTexture", 0, input.texture);
  units.Bind(motionProgram, "prevTex", 1, motionField.Current().texture);
  motionProgram.SetVec2("maxUV", input.maxU, input.maxV);
  motionProgram.SetVec2("fieldTexel", TexelX(), TexelY());
  motionProgram.SetFloat("sens", sensitivity);
  motionProgram.SetFloat("decay", decay);
  motionProgram.SetFloat("warm", WarmUniform(motionWarm));
  DrawQuadInto(motionField.Other(), quad);
  motionField.Flip();
  CountDown(motionWarm);
}

void AnalysisFields::PauseMask() {
  if (maskPaused) return;
  maskHistory.Clear();
  maskPaused = true;
}

void AnalysisFields::PauseMotion() {
  // Also skipped when the motion field was never created, as happens without motion.
  if (motionPaused || !motionField.Current().Valid()) return;
  motionField.Clear();
  motionPaused = true;
}

void AnalysisFields::PausePhysics() {
  if (physicsPaused) return;
  physField.Clear();
  physVelocity.Clear();
  physicsPaused = true;
}

void AnalysisFields::RunPhysics(float dt, float inertia, const ffglex::FullScreenQuad& quad) {
  if (physicsPaused) physWarm = 2;  // the cleared field is a fresh one
  physicsPaused = false;
  TextureUnits units;
  glUseProgram(flowInputProgram.Name());
  // The first pass fills flowInput and ringInput together through flowFramebuffer.
  units.Bind(flowInputProgram, "fieldTex", 0, MaskField());
  units.Bind(flowInputProgram, "physVTex", 1, physVelocity.Current().texture);
  units.Bind(flowInputProgram, "physTex", 2, physField.Current().texture);
  {
    ffglex::ScopedFBOBinding binding(flowFramebuffer);
    // Viewport set to the field size while the analysis framebuffer is bound.
    glViewport(0, 0, kWidth, analysisHeight);
    quad.Draw();
  }

  glUseProgram(physProgram.Name());
  units.Bind(physProgram, "fieldTex", 0, MaskField());
  units.Bind(physProgram, "physTex", 1, physField.Current().texture);
  units.Bind(physProgram, "physVTex", 2, physVelocity.Current().texture);
  // Reads the flow and ring inputs the previous pass just wrote this frame.
  units.Bind(physProgram, "flowTex", 3, flowInput.texture);
  units.Bind(physProgram, "ringTex", 4, ringInput.texture);
  physProgram.SetVec2("fieldTexel", TexelX(), TexelY());
  physProgram.SetFloat("dt", dt);
  physProgram.SetFloat("warm", WarmUniform(physWarm));
  physProgram.SetFloat("inertia", inertia);
  {
    // index ^ 1 is the back member; one draw writes the back members of velocity and field
    // together. Using physField's index for both holds only because the two pairs always flip
    // together.
    ffglex::ScopedFBOBinding binding(physFramebuffer[physField.index ^ 1]);
    glViewport(0, 0, kWidth, analysisHeight);
    quad.Draw();
  }
  physField.Flip();
  physVelocity.Flip();
  CountDown(physWarm);
}

}  // namespace fx
