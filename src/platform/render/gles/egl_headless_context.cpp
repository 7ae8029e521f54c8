// Headless context: EGL on Mesa's "surfaceless" platform, so no X server, no window system and
// no GPU are needed (llvmpipe renders on the CPU). A framebuffer object of our own stands in
// for the window's back buffer.
#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <dlfcn.h>
#include <link.h>

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/render/gles/gl_api.h"
#include "platform/render/graphics_context.h"
#include "platform/render/render_log.h"

namespace fw {
namespace {

std::string eglErrorName(EGLint e) {
  switch (e) {
    case EGL_SUCCESS: return "EGL_SUCCESS";
    case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
    case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
    case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
    case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
    case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
    case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
    case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
    case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
    case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
    default: return "EGL error " + std::to_string(e);
  }
}

bool hasToken(const char* list, const char* token) {
  if (!list) return false;
  const size_t n = std::strlen(token);
  for (const char* p = list; (p = std::strstr(p, token)) != nullptr; p += n)
    if ((p == list || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
  return false;
}

// The surfaceless display is one per process, and eglTerminate is not counted: it ends the
// display for every context on it. So the last context to go terminates it.
std::mutex& displayMutex() {
  static std::mutex m;
  return m;
}
int& displayUsers() {
  static int users = 0;
  return users;
}

class EglHeadlessContext final : public GraphicsContext {
 public:
  ~EglHeadlessContext() override {
    if (display_ == EGL_NO_DISPLAY) return;
    if (context_ != EGL_NO_CONTEXT) {
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_);
      destroyTarget();
      eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
      eglDestroyContext(display_, context_);
    }
    std::lock_guard<std::mutex> lock(displayMutex());
    if (--displayUsers() == 0) eglTerminate(display_);
  }

  bool init(const ContextOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
      if (error) *error = why;
      return false;
    };
    if (options.forceSoftware) setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
    const char* clientExts = eglQueryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasToken(clientExts, "EGL_MESA_platform_surfaceless"))
      return fail("EGL has no EGL_MESA_platform_surfaceless (is Mesa's EGL, libegl-mesa0, installed?)");
    auto getPlatformDisplay =
        reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) return fail("eglGetPlatformDisplayEXT is missing");
    display_ = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display_ == EGL_NO_DISPLAY) return fail("no surfaceless EGL display: " + eglErrorName(eglGetError()));
    EGLint major = 0, minor = 0;
    {
      std::lock_guard<std::mutex> lock(displayMutex());
      if (!eglInitialize(display_, &major, &minor)) {
        display_ = EGL_NO_DISPLAY;
        return fail("eglInitialize failed: " + eglErrorName(eglGetError()));
      }
      ++displayUsers();
    }
    if (!hasToken(eglQueryString(display_, EGL_EXTENSIONS), "EGL_KHR_surfaceless_context"))
      return fail("the EGL display has no EGL_KHR_surfaceless_context");
    if (!eglBindAPI(EGL_OPENGL_ES_API)) return fail("eglBindAPI(GLES) failed: " + eglErrorName(eglGetError()));
    // No surface type: the default (window) matches nothing on a surfaceless display.
    const EGLint configAttribs[] = {EGL_SURFACE_TYPE, 0, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES3_BIT_KHR, EGL_RED_SIZE, 8,
                                    EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_NONE};
    EGLConfig config = nullptr;
    EGLint count = 0;
    if (!eglChooseConfig(display_, configAttribs, &config, 1, &count) || count < 1)
      return fail("no EGL config for OpenGL ES 3: " + eglErrorName(eglGetError()));
    const EGLint contextAttribs[] = {EGL_CONTEXT_MAJOR_VERSION, 3, EGL_CONTEXT_MINOR_VERSION, 0, EGL_NONE};
    context_ = eglCreateContext(display_, config, EGL_NO_CONTEXT, contextAttribs);
    if (context_ == EGL_NO_CONTEXT) return fail("cannot create a GLES 3.0 context: " + eglErrorName(eglGetError()));
    if (!eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_))
      return fail("eglMakeCurrent (surfaceless) failed: " + eglErrorName(eglGetError()));
    if (!createTarget(options.width, options.height)) return fail("cannot create the offscreen framebuffer");
    description_ = "EGL surfaceless, " + gl::contextDescription();
    return true;
  }

  bool headless() const override { return true; }
  int width() const override { return width_; }
  int height() const override { return height_; }
  uint32_t framebuffer() const override { return fbo_; }
  void makeCurrent() override { eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_); }
  void present() override { glFinish(); }
  std::string description() const override { return description_; }

  bool resize(int width, int height) override {
    if (width == width_ && height == height_) return true;
    makeCurrent();  // the framebuffer belongs to this context, whichever is current now
    destroyTarget();
    return createTarget(width, height);
  }

 private:
  bool createTarget(int width, int height) {
    if (width <= 0 || height <= 0) return false;
    width_ = width;
    height_ = height;
    glGenFramebuffers(1, &fbo_);
    // Colour only: the frame arrives here tone-mapped, with the overlay, neither depth-tested
    // (the scene has a depth buffer of its own).
    glGenRenderbuffers(1, &color_);
    glBindRenderbuffer(GL_RENDERBUFFER, color_);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
    const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
    if (status != GL_FRAMEBUFFER_COMPLETE) {
      render::logError("offscreen framebuffer incomplete: " + std::to_string(status));
      return false;
    }
    return true;
  }
  void destroyTarget() {
    if (fbo_) glDeleteFramebuffers(1, &fbo_);
    if (color_) glDeleteRenderbuffers(1, &color_);
    fbo_ = color_ = 0;
  }

  EGLDisplay display_ = EGL_NO_DISPLAY;
  EGLContext context_ = EGL_NO_CONTEXT;
  GLuint fbo_ = 0, color_ = 0;
  int width_ = 0, height_ = 0;
  std::string description_;
};

}  // namespace

namespace {
// Mesa makes a few one-time allocations in its driver and unloads the driver when the last
// display is terminated; leak checkers then report them from an unknown module. Keeping the
// driver's libraries loaded for the life of the process keeps those allocations reachable,
// and costs nothing: a process that rendered once keeps its driver anyway.
int pinDriverLibrary(dl_phdr_info* info, size_t, void*) {
  const char* name = info->dlpi_name;
  if (name && (std::strstr(name, "/dri/") || std::strstr(name, "mesa") || std::strstr(name, "gallium") ||
               std::strstr(name, "LLVM") || std::strstr(name, "glapi")))
    dlopen(name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
  return 0;
}
}  // namespace

std::unique_ptr<GraphicsContext> createHeadlessContext(const ContextOptions& options, std::string* error) {
  auto ctx = std::make_unique<EglHeadlessContext>();
  if (!ctx->init(options, error)) return nullptr;
  dl_iterate_phdr(pinDriverLibrary, nullptr);
  return ctx;
}

}  // namespace fw
