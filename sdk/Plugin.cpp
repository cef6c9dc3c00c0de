/*
 * Builds one main fragment program from a fixed header, one uniform declaration per parameter and
 * the plug-in's own text, and draws it each frame on a full-screen quad. InitGL loads GL, compiles
 * that program, prepares the quad and then calls OnGLReady. ProcessOpenGL saves the host's GL
 * state, advances the frame clock, binds the program and uploads the automatic and parameter
 * uniforms. It then calls OnFrameUpdate and OnRenderFrame and puts the host state back.
 * BuildFragmentSource and UploadHostUniforms must pick the same uniform type for each parameter,
 * because parameter names become GLSL identifiers.
 */
#include "Plugin.h"

#include "Embedded.h"
#include "Environment.h"
#include "GLLoader.h"
#include "HostGLState.h"

// The vertex stage text, read back through ZOL_TEXT in VertexSource.
ZOL_EMBEDDED(zol_glsl_effect_vertex);

namespace ffglqs {

// Live hosts play in real time, so `time` runs on the steady clock. An offline host renders slower
// (or faster) than real time and asks, through the environment, for the time it sends instead:
// animations then run at the clip's speed and a render can be repeated pixel for pixel.
Plugin::Plugin()
    : startTime(std::chrono::steady_clock::now()), followHostTime(platform::GetEnv("FX_HOST_TIME").has_value()) {}

Plugin::~Plugin() = default;

FFUInt32 Plugin::InitGL(const FFGLViewportStruct* vp) {
  // A null viewport keeps whatever viewport was stored before.
  if (vp) viewport = *vp;
  // The steps short-circuit at the first failure, and DeInitGL then releases both main objects and
  // calls OnGLRelease, even when OnGLReady never ran.
  if (!ffglex::LoadGLOnce() ||
      !mainProgram.Compile(VertexSource(), BuildFragmentSource(fragmentShader), "main program") ||
      !quad.Initialise() || OnGLReady() != FF_SUCCESS) {
    DeInitGL();
    return FF_FAIL;
  }
  return FF_SUCCESS;
}

void Plugin::ReleaseMainObjects() {
  mainProgram.Free();
  quad.Release();
}

FFUInt32 Plugin::DeInitGL() {
  ReleaseMainObjects();
  OnGLRelease();
  return FF_SUCCESS;
}

FFUInt32 Plugin::ProcessOpenGL(ProcessOpenGLStruct* frameRecord) {
  // Captures the host's GL state on construction so it can be put back on both the normal and the
  // exception path.
  const ffglex::HostGLState host;
  ++frame;
  time = followHostTime ? static_cast<float>(hostTime)
                        : std::chrono::duration<float>(std::chrono::steady_clock::now() - startTime).count();
  // On the first frame deltaTime is the whole time since start: a first frame at 0.02 s gives
  // 0.02.
  deltaTime = frame == 1 ? time : time - lastTime;
  lastTime = time;
  FFUInt32 result = FF_FAIL;
  try {
    glUseProgram(mainProgram.Name());
    UploadHostUniforms(mainProgram);
    OnFrameUpdate();
    result = OnRenderFrame(frameRecord);
  } catch (...) {
    host.RestoreAfterFault();
    throw;
  }
  host.Restore();
  return result;
}

// Draws with whatever program is bound, which is the main program bound in ProcessOpenGL.
FFUInt32 Plugin::OnRenderFrame(ProcessOpenGLStruct*) {
  quad.Draw();
  return FF_SUCCESS;
}

// Linear search, so a later parameter with a duplicate name is never returned.
ParamPtr Plugin::findParam(const std::string& name) const {
  for (const auto& p : params)
    if (p->GetName() == name) return p;
  return nullptr;
}

std::string Plugin::ShaderHeader() const {
  return "#version 410 core\n"
         "out vec4 fragColor;\n"
         "uniform vec2 resolution;\n"
         "uniform float time;\n"
         "uniform float deltaTime;\n"
         "uniform int frame;\n"
         "uniform float bpm;\n"
         "uniform float phase;\n";
}

std::string Plugin::VertexSource() const { return std::string(ZOL_TEXT(zol_glsl_effect_vertex)); }

std::string Plugin::BuildFragmentSource(const std::string& programText) const {
  std::string text = ShaderHeader();
  for (const auto& p : params)
    text += (p->GetType() == FF_TYPE_BOOLEAN ? "uniform bool " : "uniform float ") + p->GetName() + ";\n";
  text += programText;
  return text;
}

void Plugin::UploadHostUniforms(ffglex::GLProgram& target) {
  target.SetFloat("time", time);
  target.SetFloat("deltaTime", deltaTime);
  target.SetInt("frame", frame);
  target.SetVec2("resolution", static_cast<float>(viewport.width), static_cast<float>(viewport.height));
  target.SetFloat("bpm", bpm);
  target.SetFloat("phase", barPhase);
  for (const auto& p : params) {
    // Booleans go up as int 0 or 1 to match the bool declaration; any non-zero value counts as
    // true.
    if (p->GetType() == FF_TYPE_BOOLEAN)
      target.SetInt(p->GetName().c_str(), p->GetValue() != 0.0f ? 1 : 0);
    else
      target.SetFloat(p->GetName().c_str(), p->GetValue());
  }
}

}  // namespace ffglqs
