// Renders the preview scene headless (or in a window with --window) and writes a PNG.
//   render_preview [--out FILE] [--size WxH] [--frames N] [--window]
// With --frames N it renders N frames and reports the mean and best time of one frame.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/render/graphics_context.h"
#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "preview_scene.h"

// Exit codes: 2 for a bad command line, 1 when the context, the renderer or the PNG write fails, 0
// once the image is written.
int main(int argc, char** argv) {
  std::string out = "preview.png";
  int width = 1280, height = 720, frames = 1;
  fw::ContextOptions options;
  options.kind = fw::ContextKind::Headless;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Captures i by reference, so taking a value also moves the loop past it: with "--out a.png"
    // at i = 1, it returns argv[2] and the loop goes on at 3. A missing value ends the process
    // here, so callers need no check.
    auto value = [&]() -> std::string {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "render_preview: %s needs a value\n", a.c_str());
        std::exit(2);
      }
      return argv[++i];
    };
    if (a == "--out") out = value();
    else if (a == "--size") {
      if (std::sscanf(value().c_str(), "%dx%d", &width, &height) != 2 || width <= 0 || height <= 0) {
        std::fprintf(stderr, "render_preview: --size wants WxH, for example 1280x720\n");
        return 2;
      }
    } else if (a == "--frames") frames = std::max(1, std::atoi(value().c_str()));
    else if (a == "--window") options.kind = fw::ContextKind::Window;
    else {
      std::fprintf(stderr, "render_preview: unknown option %s\nusage: render_preview [--out FILE] [--size WxH] [--frames N] [--window]\n", a.c_str());
      return 2;
    }
  }
  options.width = width;
  options.height = height;
  std::string error;
  auto context = fw::createGraphicsContext(options, &error);
  if (!context) {
    std::fprintf(stderr, "render_preview: %s\n", error.c_str());
    return 1;
  }
  // Declared after the context it is built on, so it is destroyed first.
  auto renderer = fw::createRenderer(*context, {}, &error);
  if (!renderer) {
    std::fprintf(stderr, "render_preview: %s\n", error.c_str());
    return 1;
  }
  std::printf("%s\n", renderer->description().c_str());
  const auto t0 = std::chrono::steady_clock::now();
  // Built once and reused unchanged for each frame, which keeps the build time out of the frame
  // times.
  const fw::DrawList list = fw::preview::buildScene(width, height);
  const double buildMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();

  double total = 0.0, best = 1e9, first = 0.0;
  fw::Image image;
  for (int f = 0; f < frames; ++f) {
    const auto s = std::chrono::steady_clock::now();
    renderer->render(list, width, height);
    image = renderer->capture();  // waits for the frame to finish, so the time is the whole frame
    const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - s).count();
    // Kept apart so the mean can leave it out: frames of 40, 10 and 12 ms total 62, and (62 - 40)
    // / 2 gives 11.
    if (f == 0) first = ms;
    total += ms;
    best = std::min(best, ms);
    // Comes after the clock is read, so presenting is not counted in ms.
    context->present();
  }
  const fw::FrameStats st = renderer->stats();
  std::printf("%dx%d: scene built in %.1f ms; first frame %.1f ms (textures made on first use)", width, height, buildMs, first);
  // The guard also prevents a division by zero when there is one frame.
  if (frames > 1) std::printf("; later frames mean %.1f ms, best %.1f ms", (total - first) / (frames - 1), best);
  std::printf("\n%d draw calls, %lld triangles, %lld particles\n", st.drawCalls, static_cast<long long>(st.triangles),
              static_cast<long long>(st.particles));
  if (!fw::writePng(out, image)) return 1;
  std::printf("wrote %s\n", out.c_str());
  return 0;
}
