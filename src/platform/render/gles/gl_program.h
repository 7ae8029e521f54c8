#pragma once
// A linked GLSL ES 3.00 program with its uniform locations cached by name. Compile and link
// errors are logged with the program's name and the driver's message.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include <glm/glm.hpp>

#include "platform/render/gles/gl_api.h"

namespace fw::gl {

class Program {
 public:
  Program() = default;
  ~Program();
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Sources are joined in order: pass the shared chunks first. Binds the "Frame" uniform
  // block, where the program uses it, to binding point 0.
  bool build(const std::string& name, const std::string& vertexSource, const std::string& fragmentSource);
  void use() const { glUseProgram(id_); }
  GLuint id() const { return id_; }
  GLint location(const char* uniform);

  void set(const char* u, int v) { glUniform1i(location(u), v); }
  void set(const char* u, float v) { glUniform1f(location(u), v); }
  void set(const char* u, const glm::vec2& v) { glUniform2f(location(u), v.x, v.y); }
  void set(const char* u, const glm::vec3& v) { glUniform3f(location(u), v.x, v.y, v.z); }
  void set(const char* u, const glm::vec4& v) { glUniform4f(location(u), v.x, v.y, v.z, v.w); }
  void set(const char* u, const glm::mat3& m) { glUniformMatrix3fv(location(u), 1, GL_FALSE, &m[0][0]); }
  void set(const char* u, const glm::mat4& m) { glUniformMatrix4fv(location(u), 1, GL_FALSE, &m[0][0]); }
  void set4(const char* u, const glm::vec4* v, int count) { glUniform4fv(location(u), count, &v[0].x); }

 private:
  // Looked up by the caller's name as it is: no string is made for a name already known.
  struct NameHash {
    using is_transparent = void;
    size_t operator()(std::string_view name) const { return std::hash<std::string_view>{}(name); }
  };
  GLuint id_ = 0;
  std::unordered_map<std::string, GLint, NameHash, std::equal_to<>> locations_;
};

constexpr GLuint kFrameBlockBinding = 0;

}  // namespace fw::gl
