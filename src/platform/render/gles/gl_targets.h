#pragma once
// The offscreen targets of a frame, remade when the size changes: the HDR scene (RGBA16F
// colour and a depth texture), a copy of the depth for soft particles, the bloom chain
// (halving levels, which the way back up blends onto) and, with float colour, the sky's wide
// glow at one texel per kGlowCell pixels.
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

  // Chooses the colour format once a context is current: RGBA16F, or 8-bit sRGB colour (with
  // a warning) where the GPU cannot render to float targets.
  void init();
  bool ensure(int width, int height);

  int width() const { return width_; }
  int height() const { return height_; }
  const Target& scene() const { return scene_; }
  GLuint sceneDepth() const { return sceneDepth_; }
  GLuint depthCopyFbo() const { return depthCopyFbo_; }
  GLuint depthCopy() const { return depthCopy_; }
  int bloomLevels() const { return static_cast<int>(down_.size()); }
  // Texel i's centre stands at the scene's pixel coordinate kGlowCell * i, and the texels
  // reach past the scene's far edges, so a pixel anywhere reads between four of them.
  static constexpr int kGlowCell = 8;
  const Target& glow() const { return glow_; }
  const Target& down(int i) const { return down_[i]; }
  bool floatColor() const { return floatColor_; }

 private:
  Target makeColorTarget(int width, int height, GLuint depth);
  void release();

  bool floatColor_ = false;
  GLenum colorFormat_ = GL_RGBA8;
  GLenum colorType_ = GL_UNSIGNED_BYTE;
  int width_ = 0, height_ = 0;
  Target scene_, glow_;
  GLuint sceneDepth_ = 0, depthCopyFbo_ = 0, depthCopy_ = 0;
  std::vector<Target> down_;
};

}  // namespace fw::gl
