/*
 * Compiles a vertex and a fragment shader into one program, either in one step or in two phases.
 * StartCompile issues the compiles and the link without reading any status. Poll or Finish later
 * checks each stage and the link, prints any failure to standard output, and either keeps the
 * program or deletes it. Pending names stay in the object until Finish or Free clears them. The
 * uniform setters go through a name-to-location cache that Free empties, so locations from an
 * earlier program are never reused.
 */
#include "GLProgram.h"

#include <cstdio>
#include <vector>

namespace ffglex {
namespace {

// GL_INFO_LOG_LENGTH counts the terminating NUL, so 0 or 1 means an empty log. The buffer keeps at
// least one byte, so data() is always a valid empty string.
std::string InfoLog(GLuint object, bool isProgram) {
  GLint length = 0;
  if (isProgram)
    glGetProgramiv(object, GL_INFO_LOG_LENGTH, &length);
  else
    glGetShaderiv(object, GL_INFO_LOG_LENGTH, &length);
  std::vector<char> log(static_cast<size_t>(length > 1 ? length : 1), '\0');
  if (length > 1) {
    if (isProgram)
      glGetProgramInfoLog(object, length, nullptr, log.data());
    else
      glGetShaderInfoLog(object, length, nullptr, log.data());
  }
  return std::string(log.data());
}

void PrintLog(const char* label, const char* stage, GLuint object, bool isProgram) {
  std::printf("shader error in %s (%s):\n%s\n", label, stage, InfoLog(object, isProgram).c_str());
  std::fflush(stdout);
}

// The compile status is deliberately not read here. Reading it would make the driver wait, so the
// check is left to StageCompiled in Finish.
GLuint StartStage(GLenum stage, const std::string& source) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  return shader;
}

// Warnings from a stage that compiled are appended to the caller's string. A failed stage is
// printed and adds nothing to it.
bool StageCompiled(GLuint shader, const char* label, const char* stage, std::string& warnings) {
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    PrintLog(label, stage, shader, false);
    return false;
  }
  warnings += InfoLog(shader, false);
  return true;
}

// Without either extension there is no completion query, so Poll goes straight to Finish, whose
// status reads wait for the driver.
bool ParallelCompile() {
  return GLEW_KHR_parallel_shader_compile || GLEW_ARB_parallel_shader_compile;
}

}  // namespace

GLProgram::~GLProgram() = default;

bool GLProgram::Compile(const std::string& vertexSource, const std::string& fragmentSource, const char* label) {
  StartCompile(vertexSource, fragmentSource, label);
  return Finish();
}

// Free first drops any previous program, pending work and cached locations.
void GLProgram::StartCompile(const std::string& vertexSource, const std::string& fragmentSource, const char* label) {
  Free();
  pendingLabel = label ? label : "program";
  pendingVertex = StartStage(GL_VERTEX_SHADER, vertexSource);
  pendingFragment = StartStage(GL_FRAGMENT_SHADER, fragmentSource);
  pendingProgram = glCreateProgram();
  glAttachShader(pendingProgram, pendingVertex);
  glAttachShader(pendingProgram, pendingFragment);
  // Attribute slots 0 and 1 match the layout FullScreenQuad sets up. The bindings must come before
  // glLinkProgram to take effect.
  glBindAttribLocation(pendingProgram, 0, "vPosition");
  glBindAttribLocation(pendingProgram, 1, "vUV");
  // A stage that does not compile makes the link fail; Finish() reports the stage itself.
  glLinkProgram(pendingProgram);
}

GLProgram::Status GLProgram::Poll() {
  if (program) return Status::Ready;
  // After a failed Finish, pendingProgram is 0 and failed is set, so Poll keeps answering Failed
  // until the next StartCompile or Free.
  if (!pendingProgram) return failed ? Status::Failed : Status::Empty;
  if (ParallelCompile()) {
    GLint done = GL_FALSE;
    glGetProgramiv(pendingProgram, GL_COMPLETION_STATUS_KHR, &done);
    if (!done) return Status::Compiling;
  }
  return Finish() ? Status::Ready : Status::Failed;
}

bool GLProgram::Finish() {
  if (!pendingProgram) return program != 0;
  const char* label = pendingLabel.c_str();
  std::string warnings;
  // The && stops at the first stage that fails, so a fragment error is not printed when the vertex
  // stage already failed, and the link status is read only when both stages compiled.
  bool ok = StageCompiled(pendingVertex, label, "vertex", warnings) &&
            StageCompiled(pendingFragment, label, "fragment", warnings);
  if (ok) {
    GLint linked = GL_FALSE;
    glGetProgramiv(pendingProgram, GL_LINK_STATUS, &linked);
    ok = linked == GL_TRUE;
    if (!ok) PrintLog(label, "link", pendingProgram, true);
  }
  // The shaders are detached and deleted in both outcomes; a linked program keeps working without
  // them.
  glDetachShader(pendingProgram, pendingVertex);
  glDetachShader(pendingProgram, pendingFragment);
  glDeleteShader(pendingVertex);
  glDeleteShader(pendingFragment);
  if (ok) {
    program = pendingProgram;
    compileLog = std::move(warnings);
  } else {
    glDeleteProgram(pendingProgram);
  }
  pendingProgram = pendingVertex = pendingFragment = 0;
  failed = !ok;
  return ok;
}

void GLProgram::Free() {
  if (program) glDeleteProgram(program);
  if (pendingProgram) {
    glDeleteProgram(pendingProgram);
    glDeleteShader(pendingVertex);
    glDeleteShader(pendingFragment);
  }
  program = pendingProgram = pendingVertex = pendingFragment = 0;
  failed = false;
  compileLog.clear();
  locations.clear();
}

GLint GLProgram::Location(const char* name) {
  auto it = locations.find(name);
  if (it != locations.end()) return it->second;
  const GLint loc = program ? glGetUniformLocation(program, name) : -1;
  // A result of -1 is cached too, so a name the program lacks is looked up only once.
  locations.emplace(name, loc);
  return loc;
}

void GLProgram::SetInt(const char* name, int v) {
  const GLint loc = Location(name);
  // glUniform writes to the program currently in use, so callers must bind this program first. A
  // location of -1 is skipped.
  if (loc >= 0) glUniform1i(loc, v);
}
void GLProgram::SetFloat(const char* name, float v) {
  const GLint loc = Location(name);
  if (loc >= 0) glUniform1f(loc, v);
}
void GLProgram::SetVec2(const char* name, float x, float y) {
  const GLint loc = Location(name);
  if (loc >= 0) glUniform2f(loc, x, y);
}
void GLProgram::SetVec4(const char* name, float x, float y, float z, float w) {
  const GLint loc = Location(name);
  if (loc >= 0) glUniform4f(loc, x, y, z, w);
}

}  // namespace ffglex
