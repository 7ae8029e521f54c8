#pragma once
// The one place that includes the GL headers. Only files of this facility include this, and
// none of the public headers do.
#include <GLES3/gl3.h>

// From EXT_texture_filter_anisotropic (gl2ext.h does not mix with gl3.h).
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

#include <string>

namespace fw::gl {

// Whether the current context lists a GL extension.
bool hasExtension(const char* name);
// The GL renderer and version strings of the current context, for logs.
std::string contextDescription();
// Logs and clears pending GL errors; returns true when there were none.
bool checkErrors(const char* where);

}  // namespace fw::gl
