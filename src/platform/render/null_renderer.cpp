// A renderer that draws nothing: it counts what a frame holds and hands back a black frame,
// so the frame loop and its tests run without any GL context.
#include "platform/render/renderer.h"

namespace fw {
namespace {

class NullRenderer final : public Renderer {
 public:
  void render(const DrawList& list, int width, int height) override {
    stats_ = FrameStats{};
    width_ = width;
    height_ = height;
    stats_.drawCalls = static_cast<int>(list.meshes.size() + list.decals.size());
    for (const ParticleBatch& b : list.particles) {
      if (b.instances.empty()) continue;
      stats_.drawCalls += 1;
      stats_.particleDrawCalls += 1;
      stats_.particles += static_cast<int64_t>(b.instances.size());
      stats_.triangles += 2 * static_cast<int64_t>(b.instances.size());
    }
    stats_.triangles += 2 * static_cast<int64_t>(list.ui.size());
  }
  FrameStats stats() const override { return stats_; }
  Image capture() override {
    Image image(width_ > 0 ? width_ : 0, height_ > 0 ? height_ : 0);
    for (size_t i = 3; i < image.rgba.size(); i += 4) image.rgba[i] = 255;
    return image;
  }
  std::string description() const override { return "null renderer"; }

 private:
  FrameStats stats_;
  int width_ = 0, height_ = 0;
};

}  // namespace

std::unique_ptr<Renderer> createNullRenderer() { return std::make_unique<NullRenderer>(); }

}  // namespace fw
