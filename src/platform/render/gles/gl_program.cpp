/*
 * Compiles a vertex and a fragment source, links them and keeps the resulting program, replacing
 * the one held before only when compiling and linking both succeeded. Uniform locations are then
 * looked up on demand and cached until the next successful build. A GL context must be current
 * throughout, also on destruction once a program exists.
 */
#include "platform/render/gles/gl_program.h"

#include <vector>

#include "platform/render/render_log.h"

namespace fw::gl {
namespace {

// A shader's or program's info log (what the driver says went wrong).
template <class GetIv, class GetLog>
std::string infoLog(GLuint id, GetIv getIv, GetLog getLog) {
  GLint len = 0;
  getIv(id, GL_INFO_LOG_LENGTH, &len);
  // The reported length counts the closing NUL, so an empty log gives 0 or 1; one zeroed byte
  // still makes a valid empty string.
  std::vector<char> log(static_cast<size_t>(len > 1 ? len : 1), '\0');
  getLog(id, len, nullptr, log.data());
  return log.data();
}

GLuint compile(GLenum type, const std::string& source, const std::string& name) {
  const GLuint shader = glCreateShader(type);
  const char* src = source.c_str();
  glShaderSource(shader, 1, &src, nullptr);
  glCompileShader(shader);
  GLint ok = 0;
  glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    render::logError("shader '" + name + "' (" + (type == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                     ") does not compile:\n" + infoLog(shader, glGetShaderiv, glGetShaderInfoLog));
    glDeleteShader(shader);
    return 0;
  }
  return shader;
}

}  // namespace

Program::~Program() {
  if (id_) glDeleteProgram(id_);
}

bool Program::build(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource) {
  const GLuint vs = compile(GL_VERTEX_SHADER, vertexSource, name);
  const GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource, name);
  // Both stages are compiled before either is checked, so one run logs the errors of both.
  if (!vs || !fs) {
    if (vs) glDeleteShader(vs);
    if (fs) glDeleteShader(fs);
    return false;
  }
  const GLuint prog = glCreateProgram();
  glAttachShader(prog, vs);
  glAttachShader(prog, fs);
  glLinkProgram(prog);
  // An attached shader is only marked for deletion here and goes away with the program.
  glDeleteShader(vs);
  glDeleteShader(fs);
  GLint ok = 0;
  glGetProgramiv(prog, GL_LINK_STATUS, &ok);
  if (!ok) {
    render::logError("program '" + name + "' does not link:\n" + infoLog(prog, glGetProgramiv, glGetProgramInfoLog));
    glDeleteProgram(prog);
    return false;
  }
  const GLuint block = glGetUniformBlockIndex(prog, "Frame");
  if (block != GL_INVALID_INDEX) glUniformBlockBinding(prog, block, kFrameBlockBinding);
  // The old program is dropped only now, so a failed rebuild leaves it usable. Its cached
  // locations go with it, since the new program may number its uniforms differently.
  if (id_) glDeleteProgram(id_);
  id_ = prog;
  locations_.clear();
  return true;
}

GLint Program::location(const char* uniform) {
  auto it = locations_.find(std::string_view(uniform));
  if (it != locations_.end()) return it->second;
  // A name the program lacks gives -1, which is cached as well; glUniform calls silently ignore
  // that location.
  const GLint loc = glGetUniformLocation(id_, uniform);
  locations_.emplace(uniform, loc);
  return loc;
}

}  // namespace fw::gl
