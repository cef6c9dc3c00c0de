#pragma once
// A plug-in with parameters that become uniforms and one main fragment program.
#include <chrono>
#include <memory>
#include <string>

#include "FFGLPlugin.h"
#include "FullScreenQuad.h"
#include "GLProgram.h"

namespace ffglqs {

class Plugin : public CFFGLPlugin {
 public:
  Plugin();
  ~Plugin() override;

  FFUInt32 InitGL(const FFGLViewportStruct* viewport) final;
  FFUInt32 DeInitGL() final;
  FFUInt32 ProcessOpenGL(ProcessOpenGLStruct* frame) final;

  // Hooks, in this slot order.
  virtual FFUInt32 OnGLReady() { return FF_SUCCESS; }
  virtual void OnFrameUpdate() {}
  virtual FFUInt32 OnRenderFrame(ProcessOpenGLStruct* frame);
  virtual void OnGLRelease() {}

  // First parameter with exactly this name, or null.
  ParamPtr findParam(const std::string& name) const;

  // The fragment text as the shader builder assembles it: header, one uniform per parameter,
  // then `programText`.
  std::string BuildFragmentSource(const std::string& programText) const;
  const std::string& GetFragmentShader() const { return fragmentShader; }
  const ffglex::GLProgram& MainProgram() const { return mainProgram; }
  // True when `time` and `deltaTime` follow the host time instead of the clock (offline hosts set
  // "FX_HOST_TIME" in the environment before making the instance).
  bool FollowsHostTime() const { return followHostTime; }

 protected:
  template <class P, class... Args>
  std::shared_ptr<P> AddParam(Args&&... args) {
    auto p = std::make_shared<P>(std::forward<Args>(args)...);
    params.push_back(p);
    return p;
  }
  void SetFragmentShader(std::string text) { fragmentShader = std::move(text); }

  // The text every fragment program starts with.
  virtual std::string ShaderHeader() const;
  // The vertex stage of the main program.
  virtual std::string VertexSource() const;

  // Sets the automatic uniforms and one uniform per parameter on a bound program.
  void UploadHostUniforms(ffglex::GLProgram& target);

  ffglex::GLProgram mainProgram;
  ffglex::FullScreenQuad quad;
  float time = 0.0f;
  float deltaTime = 0.0f;
  int frame = 0;

 private:
  void ReleaseMainObjects();

  std::string fragmentShader;
  std::chrono::steady_clock::time_point startTime;
  bool followHostTime = false;
  float lastTime = 0.0f;
};

}  // namespace ffglqs
