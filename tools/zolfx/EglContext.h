#pragma once
#include <string>

namespace zolfx {

// A headless OpenGL 4.1 core context (EGL, surfaceless Mesa platform or an EGL device),
// current on the calling thread while the object lives.
class EglContext {
 public:
  EglContext() = default;
  ~EglContext();
  EglContext(const EglContext&) = delete;
  EglContext& operator=(const EglContext&) = delete;

  // Returns false and fills `error` when no context can be made.
  bool Create(std::string& error);

 private:
  void* display = nullptr;
  void* context = nullptr;
};

}  // namespace zolfx
