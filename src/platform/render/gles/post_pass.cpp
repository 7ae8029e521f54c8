// Bloom (bright pass, halving blurs, doubling tents added back up the same levels) and the
// tone-mapped composite into the output framebuffer.
#include <string>

#include "platform/render/gles/gl_passes.h"
#include "platform/render/gles/shader_sources.h"

namespace fw::gl {
namespace {

// Bloom starts at HDR values above 1 (sparks, flashes, lit smoke near a burst); the knee
// lets it grow in gently so the ground lit by a flare does not switch it on and off.
constexpr float kThreshold = 1.0f;
constexpr float kKnee = 0.6f;
constexpr float kClamp = 60.0f;     // keeps a single extreme sample from flooding the frame
constexpr float kScatter = 0.75f;   // weight of each wider level on the one above
constexpr float kStrength = 0.22f;  // bloom added to the scene, per level

}  // namespace

PostPass::~PostPass() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

bool PostPass::init() {
  using namespace shaders;
  const std::string vs = std::string(kCommon) + kFullscreenVs;
  const std::string common(kCommon);
  bool ok = prefilter_.build("bloom prefilter", vs, common + kBloomPrefilterFs);
  ok &= down_.build("bloom down", vs, common + kBloomDownFs);
  ok &= up_.build("bloom up", vs, common + kBloomUpFs);
  ok &= composite_.build("composite", vs, common + "#define SAME_SIZE\n" + kCompositeFs);
  ok &= compositeScaled_.build("composite scaled", vs, common + kCompositeFs);
  glGenVertexArrays(1, &emptyVao_);
  return ok;
}

void PostPass::draw(PassContext& pc, const FrameTargets& targets, GLuint output, int width, int height,
                    float bloomShare) {
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBindVertexArray(emptyVao_);
  auto fullscreen = [&](const Target& dst) {
    glBindFramebuffer(GL_FRAMEBUFFER, dst.fbo);
    glViewport(0, 0, dst.width, dst.height);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    pc.stats.drawCalls += 1;
    pc.stats.triangles += 1;
  };
  const int levels = targets.bloomLevels();
  const float bloom = pc.list.environment.bloom * bloomShare;
  const bool doBloom = levels > 0 && bloom > 0.0f;
  if (doBloom) {
    prefilter_.use();
    prefilter_.set("uSource", 0);
    prefilter_.set("uTexel", glm::vec2(1.0f / targets.width(), 1.0f / targets.height()));
    prefilter_.set("uThreshold", glm::vec3(kThreshold, kKnee, kClamp));
    bindTexture(0, targets.scene().color);
    fullscreen(targets.down(0));
    down_.use();
    down_.set("uSource", 0);
    for (int i = 1; i < levels; ++i) {
      const Target& src = targets.down(i - 1);
      down_.set("uTexel", glm::vec2(1.0f / src.width, 1.0f / src.height));
      bindTexture(0, src.color);
      fullscreen(targets.down(i));
    }
    // Each level, from the second smallest up, gets the tent of the level below it added
    // onto its own blur; the largest then holds the whole bloom.
    up_.use();
    up_.set("uSmaller", 0);
    up_.set("uScatter", kScatter);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    for (int i = levels - 2; i >= 0; --i) {
      const Target& smaller = targets.down(i + 1);
      up_.set("uSize", glm::vec2(smaller.width, smaller.height));
      bindTexture(0, smaller.color);
      fullscreen(targets.down(i));
    }
    glDisable(GL_BLEND);
  }
  // Under a render scale the scene is stretched over the output, filtered.
  Program& composite = targets.width() == width && targets.height() == height ? composite_ : compositeScaled_;
  composite.use();
  composite.set("uHdr", 0);
  composite.set("uBloom", 1);
  composite.set("uBloomStrength", doBloom ? bloom * kStrength : 0.0f);
  composite.set("uExposure", pc.list.environment.exposure);
  bindTexture(0, targets.scene().color);
  bindTexture(1, doBloom ? targets.down(0).color : targets.scene().color);
  glBindFramebuffer(GL_FRAMEBUFFER, output);
  glViewport(0, 0, width, height);
  glDrawArrays(GL_TRIANGLES, 0, 3);
  pc.stats.drawCalls += 1;
  pc.stats.triangles += 1;
  glBindVertexArray(0);
}

}  // namespace fw::gl
