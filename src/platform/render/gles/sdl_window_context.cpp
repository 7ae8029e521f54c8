// Desktop context: an SDL2 window with an OpenGL ES 3.0 context (through GLX or EGL, as SDL
// chooses). The window's back buffer is framebuffer 0.
#include <SDL.h>

#include <string>

#include "platform/render/gles/gl_api.h"
#include "platform/render/graphics_context.h"

namespace fw {
namespace {

class SdlWindowContext final : public GraphicsContext {
 public:
  ~SdlWindowContext() override {
    if (context_) SDL_GL_DeleteContext(context_);
    if (window_) SDL_DestroyWindow(window_);
    if (initialised_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
  }

  bool init(const ContextOptions& options, std::string* error) {
    auto fail = [&](const std::string& why) {
      if (error) *error = why + ": " + SDL_GetError();
      return false;
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video init failed");
    initialised_ = true;
    // Without a display SDL falls back to its offscreen or dummy driver; that is no window a
    // person can see, and the headless context does that job better. Asked for by name
    // (SDL_VIDEODRIVER) it is allowed.
    const std::string driver = SDL_GetCurrentVideoDriver() ? SDL_GetCurrentVideoDriver() : "";
    const char* asked = SDL_getenv("SDL_VIDEODRIVER");
    if ((driver == "offscreen" || driver == "dummy") && !(asked && driver == asked)) {
      if (error) *error = "no display to open a window on (SDL found only its " + driver + " video driver)";
      return false;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);  // the scene has its own depth; the window gets colour only
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_SHOWN;
    if (options.resizable) flags |= SDL_WINDOW_RESIZABLE;
    window_ = SDL_CreateWindow(options.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options.width,
                               options.height, flags);
    if (!window_) return fail("cannot create the window");
    context_ = SDL_GL_CreateContext(window_);
    if (!context_) return fail("cannot create an OpenGL ES 3.0 context");
    SDL_GL_MakeCurrent(window_, context_);
    if (options.vsync && SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
    if (!options.vsync) SDL_GL_SetSwapInterval(0);
    description_ = std::string("SDL2 window (") + SDL_GetCurrentVideoDriver() + "), " + gl::contextDescription();
    return true;
  }

  bool headless() const override { return false; }
  int width() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return w;
  }
  int height() const override {
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window_, &w, &h);
    return h;
  }
  bool resize(int width, int height) override {
    SDL_SetWindowSize(window_, width, height);
    return true;
  }
  uint32_t framebuffer() const override { return 0; }
  void makeCurrent() override { SDL_GL_MakeCurrent(window_, context_); }
  void present() override { SDL_GL_SwapWindow(window_); }
  SDL_Window* window() const override { return window_; }
  std::string description() const override { return description_; }

 private:
  SDL_Window* window_ = nullptr;
  SDL_GLContext context_ = nullptr;
  bool initialised_ = false;
  std::string description_;
};

}  // namespace

std::unique_ptr<GraphicsContext> createWindowContext(const ContextOptions& options, std::string* error) {
  auto ctx = std::make_unique<SdlWindowContext>();
  if (!ctx->init(options, error)) return nullptr;
  return ctx;
}

}  // namespace fw
