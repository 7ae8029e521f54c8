// Particle batches as instanced quads: additive batches first (order does not matter for
// them), then alpha batches farthest first, each with its own particles sorted back to front.
// Depth test on, depth write off; soft edges where particles meet the scene.
#include <algorithm>
#include <cstddef>

#include "platform/render/gles/gl_passes.h"
#include "platform/render/gles/shader_sources.h"

namespace fw::gl {

ParticlePass::~ParticlePass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (cornerVbo_) glDeleteBuffers(1, &cornerVbo_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool ParticlePass::init() {
  using namespace shaders;
  const std::string common(kCommon);
  const bool ok = program_.build("particles", common + kLighting + kSky + kParticleVs, common + kParticleFs);
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &cornerVbo_);
  glGenBuffers(1, &instanceVbo_);
  glBindVertexArray(vao_);
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  for (GLuint a = 1; a <= 4; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glBindVertexArray(0);
  return ok;
}

bool ParticlePass::wantsSceneDepth(const DrawList& list) {
  for (const ParticleBatch& b : list.particles)
    if (b.softDistance > 0.0f && !b.instances.empty()) return true;
  return false;
}

void ParticlePass::draw(PassContext& pc, GLuint sceneDepth) {
  const auto& batches = pc.list.particles;
  const glm::mat4& view = pc.frame.view;
  // Distance in front of the eye (view space looks along -Z).
  auto viewDepth = [&](const glm::vec3& p) {
    return -(view[0][2] * p.x + view[1][2] * p.y + view[2][2] * p.z + view[3][2]);
  };

  // Batch order: additive as given, then alpha by the depth of the batch's centre, far first.
  struct Entry {
    size_t batch;
    float depth;
    size_t first = 0;  // into staging_
  };
  std::vector<Entry> additive, alpha;
  for (size_t i = 0; i < batches.size(); ++i) {
    const ParticleBatch& b = batches[i];
    if (b.instances.empty()) continue;
    if (b.blend == BlendMode::Additive) {
      additive.push_back({i, 0.0f});
    } else {
      glm::vec3 sum(0.0f);
      for (const ParticleInstance& p : b.instances) sum += p.position;
      alpha.push_back({i, viewDepth(sum / static_cast<float>(b.instances.size()))});
    }
  }
  if (additive.empty() && alpha.empty()) return;
  std::stable_sort(alpha.begin(), alpha.end(), [](const Entry& a, const Entry& b) { return a.depth > b.depth; });

  staging_.clear();
  std::vector<std::pair<float, uint32_t>> order;
  for (Entry& e : additive) {
    e.first = staging_.size();
    const auto& in = batches[e.batch].instances;
    staging_.insert(staging_.end(), in.begin(), in.end());
  }
  for (Entry& e : alpha) {
    e.first = staging_.size();
    const auto& in = batches[e.batch].instances;
    order.resize(in.size());
    for (size_t k = 0; k < in.size(); ++k) order[k] = {viewDepth(in[k].position), static_cast<uint32_t>(k)};
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
    for (const auto& o : order) staging_.push_back(in[o.second]);
  }

  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  if (staging_.size() > capacity_) capacity_ = std::max(staging_.size(), capacity_ * 2);
  // Orphans last frame's storage, so the upload does not wait for the GPU to finish with it.
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(ParticleInstance)), nullptr, GL_STREAM_DRAW);
  glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(staging_.size() * sizeof(ParticleInstance)),
                  staging_.data());

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  program_.use();
  program_.set("uTexture", 0);
  program_.set("uSceneDepth", 1);
  bindTexture(1, sceneDepth);
  glBindVertexArray(vao_);

  auto drawBatch = [&](const Entry& e) {
    const ParticleBatch& b = batches[e.batch];
    const bool add = b.blend == BlendMode::Additive;
    if (add) glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    program_.set("uAdditive", add ? 1 : 0);
    program_.set("uStretched", b.mode == BillboardMode::Stretched ? 1 : 0);
    program_.set("uLengthScale", b.lengthScale);
    program_.set("uSheet", glm::vec2(std::max(1, b.sheetColumns), std::max(1, b.sheetRows)));
    program_.set("uSoftDistance", sceneDepth ? b.softDistance : 0.0f);
    const bool lit = !add && b.lit;
    program_.set("uLit", lit ? 1 : 0);
    if (lit) {
      glm::vec3 lo(1e30f), hi(-1e30f);
      for (const ParticleInstance& p : b.instances) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
      }
      setLights(program_, selectLights(pc.list.lights, (lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f));
    } else {
      program_.set("uPixelLights", 0);
      program_.set("uVertexLights", 0);
    }
    bindTexture(0, pc.textures.get(b.texture.name).id);
    const size_t base = e.first * sizeof(ParticleInstance);
    const GLsizei stride = sizeof(ParticleInstance);
    auto at = [&](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    glVertexAttribPointer(1, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, position)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, velocity)));
    glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, color)));
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, at(offsetof(ParticleInstance, frame)));
    const GLsizei count = static_cast<GLsizei>(b.instances.size());
    glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    pc.stats.drawCalls += 1;
    pc.stats.particleDrawCalls += 1;
    pc.stats.triangles += 2 * static_cast<int64_t>(count);
    pc.stats.particles += count;
  };
  for (const Entry& e : additive) drawBatch(e);
  for (const Entry& e : alpha) drawBatch(e);
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

}  // namespace fw::gl
