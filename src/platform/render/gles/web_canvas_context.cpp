// Web page context: a WebGL 2 context (OpenGL ES 3.0 to the renderer) on the page's canvas. The
// canvas's drawing buffer is framebuffer 0; the browser shows it when the frame callback returns.
#include <emscripten/html5.h>

#include <string>

#include "platform/render/gles/gl_api.h"
#include "platform/render/graphics_context.h"

namespace fw {
namespace {

class WebCanvasContext final : public GraphicsContext {
 public:
  explicit WebCanvasContext(std::string target) : target_(std::move(target)) {}
  ~WebCanvasContext() override {
    if (context_ > 0) emscripten_webgl_destroy_context(context_);
  }

  bool init(const ContextOptions& options, std::string* error) {
    EmscriptenWebGLContextAttributes attrs;
    emscripten_webgl_init_context_attributes(&attrs);
    attrs.majorVersion = 2;
    attrs.minorVersion = 0;
    attrs.alpha = false;
    attrs.depth = false;  // the scene has its own depth; the canvas gets colour only
    attrs.stencil = false;
    attrs.antialias = false;  // the renderer draws into its own targets and resolves itself
    attrs.premultipliedAlpha = false;
    attrs.powerPreference = EM_WEBGL_POWER_PREFERENCE_HIGH_PERFORMANCE;
    context_ = emscripten_webgl_create_context(target_.c_str(), &attrs);
    if (context_ <= 0) {
      if (error) *error = "this browser gives no WebGL 2 context (error " + std::to_string(int(context_)) + ")";
      return false;
    }
    emscripten_webgl_make_context_current(context_);
    if (options.width > 0 && options.height > 0) resize(options.width, options.height);
    description_ = "WebGL 2 canvas, " + gl::contextDescription();
    return true;
  }

  bool headless() const override { return false; }
  int width() const override { return size().first; }
  int height() const override { return size().second; }
  bool resize(int width, int height) override {
    return emscripten_set_canvas_element_size(target_.c_str(), width, height) == EMSCRIPTEN_RESULT_SUCCESS;
  }
  uint32_t framebuffer() const override { return 0; }
  void makeCurrent() override { emscripten_webgl_make_context_current(context_); }
  void present() override {}
  std::string description() const override { return description_; }

 private:
  std::pair<int, int> size() const {
    int w = 0, h = 0;
    emscripten_get_canvas_element_size(target_.c_str(), &w, &h);
    return {w, h};
  }

  std::string target_;
  EMSCRIPTEN_WEBGL_CONTEXT_HANDLE context_ = 0;
  std::string description_;
};

}  // namespace

std::unique_ptr<GraphicsContext> createCanvasContext(const ContextOptions& options, const std::string& canvas,
                                                     std::string* error) {
  auto ctx = std::make_unique<WebCanvasContext>(canvas);
  if (!ctx->init(options, error)) return nullptr;
  return ctx;
}

}  // namespace fw
