#pragma once
// A linked GLSL program with a per-program table of uniform locations.
#include <string>
#include <unordered_map>

#include <GL/glew.h>

namespace ffglex {

class GLProgram {
 public:
  GLProgram() = default;
  ~GLProgram();  // the GL object must have been freed with Free() while a context was current
  GLProgram(const GLProgram&) = delete;
  GLProgram& operator=(const GLProgram&) = delete;

  // Compiles and links; on failure the compiler log goes to the standard output and the
  // program stays empty. `label` names the program in that log.
  bool Compile(const std::string& vertexSource, const std::string& fragmentSource, const char* label);
  // Hands both stages and the link to the driver without waiting for them; Poll() tells when
  // the program is done. Drivers with GL_KHR_parallel_shader_compile work in their own threads.
  void StartCompile(const std::string& vertexSource, const std::string& fragmentSource, const char* label);
  enum class Status { Empty, Compiling, Ready, Failed };
  // Never waits where the driver reports completion; elsewhere the first poll finishes the work.
  Status Poll();
  void Free();
  GLuint Name() const { return program; }
  // What the compiler said about a program that did compile (warnings); empty when it said nothing.
  const std::string& CompileLog() const { return compileLog; }
  bool IsValid() const { return program != 0; }

  // Location of a uniform, looked up once per name (missing names are remembered as -1).
  GLint Location(const char* name);

  void SetInt(const char* name, int v);
  void SetFloat(const char* name, float v);
  void SetVec2(const char* name, float x, float y);
  void SetVec4(const char* name, float x, float y, float z, float w);

 private:
  // Checks the stages and the link of the pending program and keeps it when all went well.
  bool Finish();

  GLuint program = 0;
  GLuint pendingProgram = 0, pendingVertex = 0, pendingFragment = 0;
  std::string pendingLabel;
  bool failed = false;
  std::string compileLog;
  std::unordered_map<std::string, GLint> locations;
};

}  // namespace ffglex
