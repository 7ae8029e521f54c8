#pragma once
// The offscreen targets of a frame, remade when the size changes: the HDR scene (RGBA16F
// colour and a depth texture), a copy of the depth for soft particles, and the bloom chain
// (halving levels, which the way back up blends onto).
#include <vector>

#include "platform/render/gles/gl_api.h"

namespace fw::gl {

struct Target {
  GLuint fbo = 0;
  GLuint color = 0;
  int width = 0, height = 0;
};

class FrameTargets {
 public:
  FrameTargets() = default;
  ~FrameTargets() { release(); }
  FrameTargets(const FrameTargets&) = delete;
  FrameTargets& operator=(const FrameTargets&) = delete;

  // Chooses the colour format once a context is current: RGBA16F, or 8-bit colour (with a
  // warning) where the GPU cannot render to float targets.
  void init();
  bool ensure(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const Target& scene() const { return scene_; }
  GLuint sceneDepth() const { return sceneDepth_; }
  GLuint depthCopyFbo() const { return depthCopyFbo_; }
  GLuint depthCopy() const { return depthCopy_; }
  int bloomLevels() const { return static_cast<int>(down_.size()); }
  const Target& down(int i) const { return down_[i]; }
  bool floatColor() const { return floatColor_; }

 private:
  Target makeColorTarget(int width, int height, GLuint depth);
  void release();

  bool floatColor_ = false;
  GLenum colorFormat_ = GL_RGBA8;
  GLenum colorType_ = GL_UNSIGNED_BYTE;
  int width_ = 0, height_ = 0;
  Target scene_;
  GLuint sceneDepth_ = 0, depthCopyFbo_ = 0, depthCopy_ = 0;
  std::vector<Target> down_;
};

}  // namespace fw::gl
