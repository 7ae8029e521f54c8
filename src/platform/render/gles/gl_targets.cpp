/*
 * Creates and frees the textures and framebuffers a frame is drawn through. init() picks the
 * colour format and must run before ensure(), which does nothing while the size stays the same and
 * otherwise releases the whole set and builds it anew. GL names taken from the accessors are
 * therefore stale after a size change.
 */
#include "platform/render/gles/gl_targets.h"

#include <algorithm>

#include "platform/render/render_log.h"

namespace fw::gl {
namespace {

// The scene's depth and its copy both come from here, since a depth blit needs matching formats.
// Filtering is nearest because a depth texture sampled without comparison is incomplete under
// linear filtering.
GLuint makeDepthTexture(int width, int height) {
  GLuint t = 0;
  glGenTextures(1, &t);
  glBindTexture(GL_TEXTURE_2D, t);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, width, height, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  return t;
}

// Checks whichever framebuffer is bound, so the caller has to bind the one it means first.
bool complete(const char* what) {
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  if (status == GL_FRAMEBUFFER_COMPLETE) return true;
  render::logError(std::string(what) + " framebuffer incomplete (status " + std::to_string(status) + ")");
  return false;
}

}  // namespace

void FrameTargets::init() {
  floatColor_ = hasExtension("GL_EXT_color_buffer_float") || hasExtension("GL_EXT_color_buffer_half_float");
  if (floatColor_) {
    colorFormat_ = GL_RGBA16F;
    colorType_ = GL_HALF_FLOAT;
  } else {
    // Stored as sRGB, 8 bits keep the dark night sky's small steps: the GPU encodes on writing,
    // blends and samples in linear, and a gradient from black to 0.05 gets some 60 levels in
    // place of 13, which the tone curve would otherwise stretch into visible rings.
    colorFormat_ = GL_SRGB8_ALPHA8;
    render::logWarning("no float colour targets (EXT_color_buffer_float): HDR and bloom run in 8 bits (sRGB)");
  }
}

// A depth of 0 makes a colour-only target, as the bloom levels and the glow are. The new
// framebuffer is left bound, and its two names live until release() deletes them; the depth
// texture is owned separately.
Target FrameTargets::makeColorTarget(int width, int height, GLuint depth) {
  Target t;
  t.width = width;
  t.height = height;
  glGenTextures(1, &t.color);
  glBindTexture(GL_TEXTURE_2D, t.color);
  glTexImage2D(GL_TEXTURE_2D, 0, static_cast<GLint>(colorFormat_), width, height, 0, GL_RGBA, colorType_, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glGenFramebuffers(1, &t.fbo);
  glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.color, 0);
  if (depth) glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depth, 0);
  complete("render target");
  return t;
}

// The glow grid gets one texel more than the rounded-up cell count: a width of 1920 gives 240
// cells and 241 texels, the last one centred on pixel coordinate 1920.
bool FrameTargets::ensure(int width, int height) {
  if (width == width_ && height == height_ && scene_.fbo) return true;
  // This also zeroes width_ and height_, so the new size has to be stored after it.
  release();
  width_ = width;
  height_ = height;
  sceneDepth_ = makeDepthTexture(width, height);
  scene_ = makeColorTarget(width, height, sceneDepth_);
  depthCopy_ = makeDepthTexture(width, height);
  glGenFramebuffers(1, &depthCopyFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, depthCopyFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, depthCopy_, 0);
  // This framebuffer holds depth alone, so there is no colour buffer to draw to or read from.
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  bool ok = complete("depth copy");
  // Bloom: six halvings at most, stopping before a level gets narrower than 8 pixels.
  int w = std::max(1, width / 2), h = std::max(1, height / 2);
  // From 1920 x 1080 the levels run from 960 x 540 to 30 x 16, six in all; from 640 x 360 they end
  // with the fifth, 20 x 11, as 10 x 5 is too small.
  for (int i = 0; i < 6 && std::min(w, h) >= 8; ++i) {
    down_.push_back(makeColorTarget(w, h, 0));
    w = std::max(1, w / 2);
    h = std::max(1, h / 2);
  }
  // 8-bit colour cannot hold a faint halo without banding: there the sky draws every glow per pixel.
  if (floatColor_) glow_ = makeColorTarget((width + kGlowCell - 1) / kGlowCell + 1, (height + kGlowCell - 1) / kGlowCell + 1, 0);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return ok && checkErrors("creating render targets");
}

void FrameTargets::release() {
  auto drop = [](Target& t) {
    if (t.fbo) glDeleteFramebuffers(1, &t.fbo);
    if (t.color) glDeleteTextures(1, &t.color);
    t = Target{};
  };
  drop(scene_);
  drop(glow_);
  for (Target& t : down_) drop(t);
  down_.clear();
  if (sceneDepth_) glDeleteTextures(1, &sceneDepth_);
  if (depthCopy_) glDeleteTextures(1, &depthCopy_);
  if (depthCopyFbo_) glDeleteFramebuffers(1, &depthCopyFbo_);
  // With the names zeroed, a repeated release, such as the destructor's, finds nothing left to
  // delete.
  sceneDepth_ = depthCopy_ = depthCopyFbo_ = 0;
  width_ = height_ = 0;
}

}  // namespace fw::gl
