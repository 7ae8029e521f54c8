#pragma once
// Where frames go: an OpenGL ES 3.0 context with a framebuffer to draw into. Three kinds: an
// SDL2 window on a desktop, EGL "surfaceless" (Mesa, no X server, no GPU needed) with an
// offscreen framebuffer for headless runs, and a web page's canvas (WebGL 2). Only this facility
// sees GL; the rest of the app holds a GraphicsContext and hands it to the Renderer.
#include <cstdint>
#include <memory>
#include <string>

struct SDL_Window;

namespace fw {

enum class ContextKind : uint8_t {
  Auto,      // a window when a display can be opened, headless otherwise
  Window,    // SDL2 window only
  Headless,  // EGL surfaceless only
};

struct ContextOptions {
  ContextKind kind = ContextKind::Auto;
  int width = 1280;
  int height = 720;
  std::string title = "Fireworks";
  bool vsync = true;
  bool resizable = true;
  // Headless: ask Mesa for its software rasteriser (llvmpipe) even where a GPU exists, so
  // pictures match between machines (reference-image tests set this).
  bool forceSoftware = false;
};

class GraphicsContext {
 public:
  virtual ~GraphicsContext() = default;

  virtual bool headless() const = 0;
  // Drawable size in pixels (a window's may differ from its size in screen points).
  virtual int width() const = 0;
  virtual int height() const = 0;
  // Headless: reallocates the offscreen framebuffer. Window: resizes the window.
  virtual bool resize(int width, int height) = 0;
  // The GL framebuffer name that a finished frame is drawn into (0 for a window).
  virtual uint32_t framebuffer() const = 0;
  virtual void makeCurrent() = 0;
  // Shows the frame (swaps a window's buffers; headless: waits for the GPU to finish).
  virtual void present() = 0;
  // The SDL window for input and window events; null when headless.
  virtual SDL_Window* window() const { return nullptr; }
  // "SDL2 window" or "EGL surfaceless", with the GL renderer string, for logs.
  virtual std::string description() const = 0;
};

// Creates a context of the asked kind. Auto tries the window first when DISPLAY or
// WAYLAND_DISPLAY is set and falls back to headless. On failure returns null and sets *error
// to what was tried and why each attempt failed.
std::unique_ptr<GraphicsContext> createGraphicsContext(const ContextOptions& options, std::string* error = nullptr);

// The kinds, for callers that know which one they want.
std::unique_ptr<GraphicsContext> createWindowContext(const ContextOptions& options, std::string* error);
std::unique_ptr<GraphicsContext> createHeadlessContext(const ContextOptions& options, std::string* error);
// The web build's: a WebGL 2 context on the canvas that the CSS selector `canvas` names.
std::unique_ptr<GraphicsContext> createCanvasContext(const ContextOptions& options, const std::string& canvas,
                                                     std::string* error);

}  // namespace fw
