#pragma once
// Downscaled read-backs that do not stall the frame: the frame is blitted (with linear
// filtering) into a small target, read into a pixel-pack buffer, and fenced; the pixels are
// taken a frame or two later, once the fence has passed.
#include <optional>
#include <vector>

#include "platform/render/gles/gl_api.h"
#include "platform/render/image.h"

namespace fw::gl {

class ScaledReadback {
 public:
  ScaledReadback() = default;
  ~ScaledReadback();
  ScaledReadback(const ScaledReadback&) = delete;
  ScaledReadback& operator=(const ScaledReadback&) = delete;

  // Starts reading `source` (sourceWidth x sourceHeight) back at width x height. False when every
  // slot is still in flight.
  bool queue(GLuint source, int sourceWidth, int sourceHeight, int width, int height);
  // The oldest read-back once the GPU is done with it; with `wait`, waits for it.
  std::optional<Image> collect(bool wait);

 private:
  struct Slot {
    GLuint fbo = 0, colour = 0, pbo = 0;
    GLsync fence = nullptr;
    int width = 0, height = 0;
    bool busy = false;
    uint64_t order = 0;
  };
  static constexpr int kSlots = 3;
  bool prepare(Slot& slot, int width, int height);
  Slot slots_[kSlots];
  uint64_t queued_ = 0;
};

}  // namespace fw::gl
