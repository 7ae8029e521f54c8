/*
 * Decides which kind of graphics context to create. An explicit Window or Headless request is
 * tried alone, with no fallback; any other kind tries a window if a display is announced, then
 * headless. Failure returns null and fills error when the caller passed one.
 */
#include "platform/render/graphics_context.h"

#include <cstdlib>

#include "platform/render/render_log.h"

namespace fw {

std::unique_ptr<GraphicsContext> createGraphicsContext(const ContextOptions& options, std::string* error) {
  std::string windowError, headlessError;
  if (options.kind == ContextKind::Window) {
    auto ctx = createWindowContext(options, &windowError);
    if (!ctx && error) *error = "cannot open a window: " + windowError;
    return ctx;
  }
  if (options.kind == ContextKind::Headless) {
    auto ctx = createHeadlessContext(options, &headlessError);
    if (!ctx && error) *error = "cannot create a headless context: " + headlessError;
    return ctx;
  }
  const char* display = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  // A variable that is set but empty counts as no display.
  const bool haveDisplay = (display && *display) || (wayland && *wayland);
  if (haveDisplay) {
    if (auto ctx = createWindowContext(options, &windowError)) return ctx;
    render::logWarning("no window (" + windowError + "); running headless");
  } else {
    // Fills the window half of the final message, since no window attempt was made to supply a
    // reason.
    windowError = "no DISPLAY or WAYLAND_DISPLAY set";
  }
  if (auto ctx = createHeadlessContext(options, &headlessError)) return ctx;
  if (error)
    *error = "no graphics context could be created. Window: " + windowError + ". Headless (EGL surfaceless): " +
             headlessError + ". Install Mesa (libegl-mesa0, libgl1-mesa-dri) for headless runs.";
  return nullptr;
}

}  // namespace fw
