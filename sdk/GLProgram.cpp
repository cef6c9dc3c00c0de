#include "GLProgram.h"

#include <cstdio>
#include <vector>

namespace ffglex {
namespace {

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

GLuint CompileStage(GLenum stage, const std::string& source, const char* label, std::string& warnings) {
  GLuint shader = glCreateShader(stage);
  const char* text = source.c_str();
  glShaderSource(shader, 1, &text, nullptr);
  glCompileShader(shader);
  GLint ok = GL_FALSE;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    PrintLog(label, stage == GL_VERTEX_SHADER ? "vertex" : "fragment", shader, false);
    glDeleteShader(shader);
    return 0;
  }
  warnings += InfoLog(shader, false);
  return shader;
}

}  // namespace

GLProgram::~GLProgram() = default;

bool GLProgram::Compile(const std::string& vertexSource, const std::string& fragmentSource, const char* label) {
  Free();
  std::string warnings;
  GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, label, warnings);
  if (!vs) return false;
  GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, label, warnings);
  if (!fs) {
    glDeleteShader(vs);
    return false;
  }
  GLuint p = glCreateProgram();
  glAttachShader(p, vs);
  glAttachShader(p, fs);
  glBindAttribLocation(p, 0, "vPosition");
  glBindAttribLocation(p, 1, "vUV");
  glLinkProgram(p);
  glDetachShader(p, vs);
  glDetachShader(p, fs);
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = GL_FALSE;
  glGetProgramiv(p, GL_LINK_STATUS, &ok);
  if (!ok) {
    PrintLog(label, "link", p, true);
    glDeleteProgram(p);
    return false;
  }
  program = p;
  compileLog = std::move(warnings);
  return true;
}

void GLProgram::Free() {
  if (program) glDeleteProgram(program);
  program = 0;
  compileLog.clear();
  locations.clear();
}

GLint GLProgram::Location(const char* name) {
  auto it = locations.find(name);
  if (it != locations.end()) return it->second;
  const GLint loc = program ? glGetUniformLocation(program, name) : -1;
  locations.emplace(name, loc);
  return loc;
}

void GLProgram::SetInt(const char* name, int v) {
  const GLint loc = Location(name);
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
