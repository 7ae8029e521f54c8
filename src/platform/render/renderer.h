#pragma once
// Draws a DrawList into a GraphicsContext: night sky, lit ground with decals, meshes, particle
// batches, HDR bloom and tone mapping, then the UI overlay. The GL renderer is the real one;
// the null renderer draws nothing and only counts, for tests and runs without a context.
//
// Order of a frame: render(list, w, h), then (optionally) capture(), then the context's
// present(). Destroy the renderer before its context.
#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>

#include "platform/render/draw_list.h"
#include "platform/render/image.h"

namespace fw {

class GraphicsContext;

class PreparedTextures;

struct RendererOptions {
  std::string dataDir = "data";  // where "*.png" textures and OBJ meshes are looked up
  // Generated textures being made ahead of their first use (none: each is made on first use).
  std::shared_ptr<PreparedTextures> prepared;
  // Waits for the GPU after each pass and keeps the times in FrameStats::passes (a benchmark's
  // view of where a frame goes; it slows the frame).
  bool timePasses = false;
};

// Time of one pass of a frame, when the renderer times its passes.
struct PassTime {
  const char* name = "";
  double milliseconds = 0.0;
  // Processor time of all the process's threads meanwhile (a software rasteriser's workers
  // included): the work of the pass, which a loaded machine blurs less than the wall time.
  double cpuMilliseconds = 0.0;
};

struct FrameStats {
  int drawCalls = 0;
  int particleDrawCalls = 0;  // the part of drawCalls that drew particles
  int64_t triangles = 0;
  int64_t particles = 0;
  double cpuMilliseconds = 0.0;  // time spent in render(), GL submission included
  static constexpr int kMaxPasses = 8;
  PassTime passes[kMaxPasses];
  int passCount = 0;
};

// What a renderer gives up while frames are too slow: the scene is drawn at `renderScale` of
// the frame's size and scaled up to it (the UI stays sharp), and bloom at `bloom` of its
// strength (0: the bloom passes are skipped).
struct RenderQuality {
  float renderScale = 1.0f;
  float bloom = 1.0f;
};

class Renderer {
 public:
  virtual ~Renderer() = default;
  // For the frames that follow.
  void setQuality(const RenderQuality& quality) { quality_ = quality; }
  const RenderQuality& quality() const { return quality_; }
  // Draws a frame of width x height pixels into the context's framebuffer.
  virtual void render(const DrawList& list, int width, int height) = 0;
  // Counters of the last render().
  virtual FrameStats stats() const = 0;
  // The last frame read back as 8-bit RGBA, row 0 at the top (waits for the GPU).
  virtual Image capture() = 0;
  // Recording while the app runs: the last frame scaled to width x height, read back without
  // stalling the frame loop. queueScaledCapture() starts a read-back (false when every slot is
  // in flight); collectScaledCapture() hands back the oldest one once the GPU has finished it
  // (with `wait`, at once). The GL renderer scales on the GPU into pixel buffers; this default
  // reads back at once and scales on the CPU.
  virtual bool queueScaledCapture(int width, int height);
  virtual std::optional<Image> collectScaledCapture(bool wait = false);
  virtual std::string description() const = 0;

 protected:
  RenderQuality quality_;

 private:
  std::deque<Image> scaledCaptures_;  // the default's finished read-backs
};

// Needs the context current on this thread. Null, with *error set, when the GPU programs
// cannot be built.
std::unique_ptr<Renderer> createRenderer(GraphicsContext& context, const RendererOptions& options = {},
                                         std::string* error = nullptr);
std::unique_ptr<Renderer> createNullRenderer();

}  // namespace fw
