/*
 * Answers questions about whichever GL context is current on the calling thread and drains its
 * error flags, so each function needs a context bound first.
 */
#include "platform/render/gles/gl_api.h"

#include <cstdio>
#include <cstring>

#include "platform/render/render_log.h"

namespace fw::gl {

bool hasExtension(const char* name) {
  GLint count = 0;
  glGetIntegerv(GL_NUM_EXTENSIONS, &count);
  for (GLint i = 0; i < count; ++i) {
    const char* ext = reinterpret_cast<const char*>(glGetStringi(GL_EXTENSIONS, static_cast<GLuint>(i)));
    if (ext && std::strcmp(ext, name) == 0) return true;
  }
  return false;
}

std::string contextDescription() {
  auto str = [](GLenum e) {
    const char* s = reinterpret_cast<const char*>(glGetString(e));
    return std::string(s ? s : "?");
  };
  return str(GL_RENDERER) + ", " + str(GL_VERSION);
}

bool checkErrors(const char* where) {
  bool clean = true;
  // One glGetError call clears one flag, so it repeats until none is left; the limit of 8 stops it
  // on a driver that keeps reporting an error.
  for (int i = 0; i < 8; ++i) {
    const GLenum e = glGetError();
    if (e == GL_NO_ERROR) break;
    clean = false;
    render::logError(std::string("GL error 0x") + [](GLenum v) {
      char buf[16];
      std::snprintf(buf, sizeof buf, "%04x", v);
      return std::string(buf);
    }(e) + " in " + where);
  }
  return clean;
}

}  // namespace fw::gl
