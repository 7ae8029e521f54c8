// Particle batches as instanced quads: additive batches first (order does not matter for
// them, so those that share a state draw at once, their sprites by screen cell), then alpha
// batches farthest first, each with its own particles sorted back to front (neighbours that
// share a state draw at once). Depth test on, depth write off; soft edges where particles meet
// the scene (a draw whose sprites come near no surface goes without the depth read). The
// instances are written straight into the mapped instance buffer.
//
// Additive camera-facing batches whose sprites all fit the driver's largest point are drawn as
// points, one vertex per particle: the same squares, for a fraction of the vertex work (and a
// software rasteriser's per-instance cost).
#include <algorithm>
#include <cstddef>
#include <cmath>
#include <string>

#include "platform/render/gles/gl_passes.h"
#include "platform/render/gles/shader_sources.h"
#include "platform/render/render_log.h"

namespace fw::gl {

ParticlePass::~ParticlePass() {
  if (vao_) glDeleteVertexArrays(1, &vao_);
  if (pointVao_) glDeleteVertexArrays(1, &pointVao_);
  if (cornerVbo_) glDeleteBuffers(1, &cornerVbo_);
  if (instanceVbo_) glDeleteBuffers(1, &instanceVbo_);
}

bool ParticlePass::init() {
  using namespace shaders;
  const std::string common(kCommon);
  const std::string lightTable = "#define PARTICLE_LIGHTS " + std::to_string(kParticleLightTable) +
                                 "\n#define PARTICLE_LIGHT_LISTS " + std::to_string(kParticleLightLists) +
                                 "\n#define PARTICLE_LOOKS " + std::to_string(kLooks) + "\n";
  const std::string vs = lightTable + kLighting + kSky + kParticleVs;
  bool ok = true;
  for (int points = 0; points < 2; ++points)
    for (int soft = 0; soft < 2; ++soft) {
      const std::string defines = std::string(points ? "#define POINTS\n" : "") + (soft ? "#define SOFT\n" : "");
      const std::string name = std::string(points ? "particle points" : "particles") + (soft ? ", soft" : "");
      ok = ok && programs_[points][soft].build(name, common + defines + vs, common + defines + kParticleFs);
    }
  GLfloat pointRange[2] = {1.0f, 1.0f};
  glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, pointRange);
  largestPoint_ = pointRange[1];
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &cornerVbo_);
  glGenBuffers(1, &instanceVbo_);
  glBindVertexArray(vao_);
  const float corners[8] = {-0.5f, -0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f};
  glBindBuffer(GL_ARRAY_BUFFER, cornerVbo_);
  glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 0, nullptr);
  for (GLuint a = 1; a <= 2; ++a) {
    glEnableVertexAttribArray(a);
    glVertexAttribDivisor(a, 1);
  }
  glGenVertexArrays(1, &pointVao_);
  glBindVertexArray(pointVao_);
  for (GLuint a = 1; a <= 2; ++a) glEnableVertexAttribArray(a);
  glBindVertexArray(0);
  return ok;
}

bool ParticlePass::wantsSceneDepth(const DrawList& list) {
  for (const ParticleBatch& b : list.particles)
    if (b.softDistance > 0.0f && !b.instances.empty()) return true;
  return false;
}

namespace {
// Distance in front of the eye (view space looks along -Z).
float viewDepth(const glm::mat4& view, const glm::vec3& p) {
  return -(view[0][2] * p.x + view[1][2] * p.y + view[2][2] * p.z + view[3][2]);
}

// The bits a frame of a sheet of `frames` frames takes.
int bitsFor(int frames) {
  int bits = 0;
  while (bits < 16 && (1 << bits) < frames) ++bits;
  return bits;
}

// The instance as the draw has it: its batch's look in the frame word's bits above the frame.
struct Stamp {
  uint32_t frameMask, look;
  Stamp(int frameBits, uint32_t lookIndex) : frameMask((1u << frameBits) - 1u), look(lookIndex << frameBits) {}
  ParticleInstance operator()(ParticleInstance p) const {
    p.frame = uint16_t((p.frame & frameMask) | look);
    return p;
  }
};
}  // namespace

bool ParticlePass::fitsPoints(const ParticleBatch& b, const FrameUniforms& f) const {
  constexpr float kWidest = 1.41422f;  // a turned square's bounding square, over its side
  constexpr float kLeastPixels = 2.5f;  // the shader's least sprite width
  if (b.mode != BillboardMode::CameraFacing || largestPoint_ < kLeastPixels * kWidest) return false;
  // Width in pixels = size / (depth * lens.z); a particle nearer than the near plane is
  // clipped whole either way.
  const float room = largestPoint_ * f.lens.z / kWidest;
  const float near = f.ambientGroundNear.w;
  for (const ParticleInstance& p : b.instances) {
    const float depth = viewDepth(f.view, p.position);
    if (depth >= near && p.size() > room * depth) return false;
  }
  return true;
}

// A fragment of a sprite lies on the sprite, within its reach of the particle; the fade counts
// only for a scene surface less than the soft distance deeper along the fragment's ray, which is
// then within that distance over the cosine of the ray's angle off the view axis. Where neither
// the ground nor any mesh's bounds come within both distances of any particle (nor the far
// plane), every fragment the depth test keeps fades by exactly 1.
float ParticlePass::softDistance(const ParticleBatch& b, const PassContext& pc) const {
  const float soft = b.softDistance;
  if (soft <= 0.0f) return 0.0f;
  const FrameUniforms& f = pc.frame;
  constexpr float kLeastPixels = 2.5f;  // the shader's least sprite width
  const float near = f.ambientGroundNear.w, far = f.horizonGlowFar.w;
  const float reachPerSpeed = b.mode == BillboardMode::Stretched ? std::max(0.0f, b.lengthScale) * 0.05f : 0.0f;
  const float alongRay = soft * std::sqrt(1.0f + f.lens.x * f.lens.x + f.lens.y * f.lens.y);
  glm::vec3 lo(1e30f), hi(-1e30f);
  float lowest = 1e30f, deepest = 0.0f;
  for (const ParticleInstance& p : b.instances) {
    const float depth = std::max(viewDepth(f.view, p.position), near);
    const float shown = std::max(p.size(), kLeastPixels * depth * f.lens.z);
    // A streak trails its head by its length; a square reaches half its diagonal.
    const float reach = reachPerSpeed > 0.0f ? 2.0f * shown + glm::length(p.velocity()) * reachPerSpeed : shown;
    // Plus what a 24-bit depth buffer can be off by at this depth, in depth.
    const float slack = 2.0f * depth * depth / (near * 16777216.0f);
    const float r = reach + (alongRay + slack) * 1.01f;
    lo = glm::min(lo, p.position - r);
    hi = glm::max(hi, p.position + r);
    lowest = std::min(lowest, p.position.y - r);
    deepest = std::max(deepest, depth + r);
  }
  if ((pc.list.drawGround && lowest <= 0.0f) || deepest >= 0.99f * far) return soft;
  for (const glm::vec4& s : meshSpheres_) {
    const glm::vec3 c(s);
    if (glm::length(glm::clamp(c, lo, hi) - c) <= s.w) return soft;
  }
  return 0.0f;
}

void ParticlePass::plan(const PassContext& pc) {
  const auto& batches = pc.list.particles;
  draws_.clear();
  pieces_.clear();
  tablesUsed_ = 0;
  looks_.clear();
  meshSpheres_.clear();
  for (const MeshDraw& m : pc.list.meshes) {
    const GpuMesh& mesh = pc.meshes.get(m.mesh);
    const glm::vec3 centre(m.model * glm::vec4(mesh.centre, 1.0f));
    const float scale = std::max({glm::length(glm::vec3(m.model[0])), glm::length(glm::vec3(m.model[1])),
                                  glm::length(glm::vec3(m.model[2]))});
    meshSpheres_.push_back(glm::vec4(centre, mesh.radius * scale));
  }
  soft_.resize(batches.size());
  for (size_t i = 0; i < batches.size(); ++i) soft_[i] = batches[i].instances.empty() ? 0.0f : softDistance(batches[i], pc);
  auto sameState = [&](size_t a, size_t b) {
    const ParticleBatch &x = batches[a], &y = batches[b];
    return x.blend == y.blend && x.softDistance == y.softDistance && (x.blend == BlendMode::Additive || x.lit == y.lit) &&
           x.texture.name == y.texture.name;
  };
  size_t placed = 0;  // instances in the draws so far
  // Batch `index` joins the last draw when the state is the same, its settings fit the draw's
  // table of looks and, lit, its lights fit the draw's light table; otherwise it starts a draw.
  // (A light list added for a look that then does not fit stays unused in the old draw.)
  auto append = [&](size_t index, const LightSet* lights, bool points) {
    const ParticleBatch& b = batches[index];
    const float stretch = b.mode == BillboardMode::Stretched ? std::max(0.0f, b.lengthScale) : -1.0f;
    const int columns = std::clamp(b.sheetColumns, 1, 255), rows = std::clamp(b.sheetRows, 1, 255);
    const int frameBits = bitsFor(columns * rows);
    int look = -1;
    if (!draws_.empty()) {
      Draw& last = draws_.back();
      if (sameState(pieces_[last.firstPiece].batch, index) && last.points == points) {
        const int list = lights ? tables_[size_t(last.table)].add(*lights) : 0;
        if (list >= 0) look = addLook(last, glm::vec4(stretch, float(columns), float(rows), float(list)), frameBits);
        if (look >= 0) {
          last.count += b.instances.size();
          last.soft = std::max(last.soft, soft_[index]);
        }
      }
    }
    if (look < 0) {
      int table = -1;
      if (lights) {
        if (++tablesUsed_ > tables_.size()) tables_.emplace_back();
        table = int(tablesUsed_ - 1);
        tables_[size_t(table)].clear();
      }
      draws_.push_back({&b, soft_[index], placed, b.instances.size(), pieces_.size(), pieces_.size(), table, points,
                        looks_.size(), 0, 0});
      const int list = lights ? tables_[size_t(table)].add(*lights) : 0;
      look = addLook(draws_.back(), glm::vec4(stretch, float(columns), float(rows), float(std::max(0, list))), frameBits);
    }
    pieces_.push_back({index, uint32_t(look)});
    draws_.back().endPiece = pieces_.size();
    placed += b.instances.size();
  };

  // Additive batches add up in any order: those of one state are drawn together, in the order
  // their states first appear.
  // Within a state, the batches drawn as points go after those drawn as quads.
  additive_.clear();
  for (size_t i = 0; i < batches.size(); ++i)
    if (!batches[i].instances.empty() && batches[i].blend == BlendMode::Additive) additive_.push_back({i, 0.0f});
  states_.clear();
  for (auto& e : additive_) {
    size_t s = 0;
    while (s < states_.size() && !sameState(states_[s], e.batch)) ++s;
    if (s == states_.size()) states_.push_back(e.batch);
    e.depth = float(2 * s + (fitsPoints(batches[e.batch], pc.frame) ? 1 : 0));
  }
  std::stable_sort(additive_.begin(), additive_.end(), [](const auto& a, const auto& b) { return a.depth < b.depth; });
  for (const auto& e : additive_) append(e.batch, nullptr, int(e.depth) % 2 == 1);

  // Alpha batches: by the depth of the batch's centre, far first (each is sorted back to front
  // as it is written).
  alpha_.clear();
  for (size_t i = 0; i < batches.size(); ++i) {
    const ParticleBatch& b = batches[i];
    if (b.instances.empty() || b.blend != BlendMode::Alpha) continue;
    glm::vec3 sum(0.0f);
    for (const ParticleInstance& p : b.instances) sum += p.position;
    alpha_.push_back({i, viewDepth(pc.frame.view, sum / static_cast<float>(b.instances.size()))});
  }
  std::stable_sort(alpha_.begin(), alpha_.end(), [](const auto& a, const auto& b) { return a.depth > b.depth; });
  for (const auto& e : alpha_) {
    const ParticleBatch& b = batches[e.batch];
    LightSet lights{};
    if (b.lit) {
      glm::vec3 lo(1e30f), hi(-1e30f);
      for (const ParticleInstance& p : b.instances) {
        lo = glm::min(lo, p.position);
        hi = glm::max(hi, p.position);
      }
      lights = selectLights(pc.list.lights, (lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f);
    }
    append(e.batch, b.lit ? &lights : nullptr, false);
  }
}

int ParticlePass::addLook(Draw& d, const glm::vec4& look, int frameBits) {
  const int bits = std::max(d.frameBits, frameBits);
  const auto begin = looks_.begin() + std::ptrdiff_t(d.firstLook);
  const auto found = std::find(begin, looks_.end(), look);
  const size_t count = d.lookCount + (found == looks_.end() ? 1 : 0);
  if (count > std::min(size_t(kLooks), size_t(1) << (16 - bits))) return -1;
  d.frameBits = bits;
  if (found != looks_.end()) return int(found - begin);
  looks_.push_back(look);
  return int(d.lookCount++);
}

// Additive light adds up in any order, so an additive draw is written by the screen cell of each
// sprite's centre (in the order the sprites come within a cell). A tiled rasteriser that keeps
// every binned sprite in memory until it draws its tile then reads a tile's sprites one after
// another instead of from all over the draw; in Mesa's llvmpipe that is about a quarter of what
// small sparks cost.
void ParticlePass::writeByCell(const Draw& d, const PassContext& pc, ParticleInstance* out) {
  constexpr float kCellPixels = 64.0f;  // llvmpipe's tile
  const FrameUniforms& f = pc.frame;
  // The scene's size in pixels, from the lens: lens.z is the angle of one pixel.
  const float cellsX = 2.0f * f.lens.x / f.lens.z / kCellPixels, cellsY = 2.0f * f.lens.y / f.lens.z / kCellPixels;
  const int columns = std::max(1, int(std::ceil(cellsX))), rows = std::max(1, int(std::ceil(cellsY)));
  const glm::mat4& m = f.viewProj;
  cellOf_.resize(d.count);
  cellStart_.assign(size_t(columns * rows) + 1, 0);
  size_t k = 0;
  for (size_t i = d.firstPiece; i < d.endPiece; ++i)
    for (const ParticleInstance& p : pc.list.particles[pieces_[i].batch].instances) {
      const glm::vec3& q = p.position;
      const float x = m[0][0] * q.x + m[1][0] * q.y + m[2][0] * q.z + m[3][0];
      const float y = m[0][1] * q.x + m[1][1] * q.y + m[2][1] * q.z + m[3][1];
      const float w = m[0][3] * q.x + m[1][3] * q.y + m[2][3] * q.z + m[3][3];
      int column = 0, row = 0;
      if (w > 0.0f) {  // those behind the eye are clipped, wherever they go
        column = std::clamp(int((x / w + 1.0f) * 0.5f * cellsX), 0, columns - 1);
        row = std::clamp(int((y / w + 1.0f) * 0.5f * cellsY), 0, rows - 1);
      }
      const uint32_t cell = uint32_t(row * columns + column);
      cellOf_[k++] = cell;
      ++cellStart_[cell + 1];
    }
  for (size_t c = 1; c < cellStart_.size(); ++c) cellStart_[c] += cellStart_[c - 1];
  k = 0;
  for (size_t i = d.firstPiece; i < d.endPiece; ++i) {
    const Stamp stamp(d.frameBits, pieces_[i].look);
    for (const ParticleInstance& p : pc.list.particles[pieces_[i].batch].instances)
      out[d.first + cellStart_[cellOf_[k++]]++] = stamp(p);
  }
}

bool ParticlePass::upload(const PassContext& pc) {
  const size_t total = draws_.back().first + draws_.back().count;
  glBindBuffer(GL_ARRAY_BUFFER, instanceVbo_);
  if (total > capacity_) {
    capacity_ = total + total / 4;  // room to grow before the store is made again
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(capacity_ * sizeof(ParticleInstance)), nullptr, GL_STREAM_DRAW);
  }
  // Written in place: no copy of the frame's instances besides the batches' own. Invalidating
  // lets a driver hand over fresh storage rather than wait for last frame's draws.
  void* mapped = glMapBufferRange(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(total * sizeof(ParticleInstance)),
                                  GL_MAP_WRITE_BIT | GL_MAP_INVALIDATE_BUFFER_BIT);
  bool ok = mapped != nullptr;
  if (ok) {
    auto* out = static_cast<ParticleInstance*>(mapped);
    for (const Draw& d : draws_) {
      if (d.state->blend == BlendMode::Additive) {
        writeByCell(d, pc, out);
        continue;
      }
      ParticleInstance* to = out + d.first;
      for (size_t i = d.firstPiece; i < d.endPiece; ++i) {
        const Piece& piece = pieces_[i];
        const Stamp stamp(d.frameBits, piece.look);
        const auto& in = pc.list.particles[piece.batch].instances;
        order_.resize(in.size());
        for (size_t k = 0; k < in.size(); ++k)
          order_[k] = {viewDepth(pc.frame.view, in[k].position), static_cast<uint32_t>(k)};
        std::stable_sort(order_.begin(), order_.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
        for (const auto& o : order_) *to++ = stamp(in[o.second]);
      }
    }
    // False when the store was lost while mapped (the driver's choice); then it holds nothing.
    ok = glUnmapBuffer(GL_ARRAY_BUFFER) == GL_TRUE;
  }
  if (!ok) {
    capacity_ = 0;  // made again next frame
    if (!uploadFailed_) render::logError("particles are not drawn: their instance buffer cannot be written");
  }
  uploadFailed_ = !ok;
  return ok;
}

void ParticlePass::draw(PassContext& pc, GLuint sceneDepth) {
  plan(pc);
  if (draws_.empty() || !upload(pc)) return;

  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glDisable(GL_CULL_FACE);
  glEnable(GL_BLEND);
  for (auto& kind : programs_)
    for (Program& p : kind) {
      p.use();
      p.set("uTexture", 0);
      p.set("uSceneDepth", 1);
    }
  bindTexture(1, sceneDepth);

  const Program* previous = nullptr;
  for (const Draw& d : draws_) {
    const ParticleBatch& b = *d.state;
    const bool soft = sceneDepth && d.soft > 0.0f;
    Program& program = programs_[d.points][soft];
    if (&program != previous) {
      program.use();
      glBindVertexArray(d.points ? pointVao_ : vao_);
    }
    previous = &program;
    const bool add = b.blend == BlendMode::Additive;
    if (add) glBlendFuncSeparate(GL_ONE, GL_ONE, GL_ZERO, GL_ONE);
    else glBlendFuncSeparate(GL_ONE, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
    program.set("uAdditive", add ? 1 : 0);
    if (soft) program.set("uSoftDistance", d.soft);
    program.set4("uParticleLooks", &looks_[d.firstLook], int(d.lookCount));
    program.set("uFrameBits", d.frameBits);
    const bool lit = !add && b.lit;
    program.set("uLit", lit ? 1 : 0);
    if (lit) {
      const ParticleLightTable& t = tables_[size_t(d.table)];
      if (t.lightCount > 0) {
        program.set4("uParticleLightPos", t.positionRange, t.lightCount);
        program.set4("uParticleLightColor", t.color, t.lightCount);
      }
      glUniform2uiv(program.location("uParticleLightLists"), t.listCount, &t.lists[0][0]);
    }
    bindTexture(0, pc.textures.get(b.texture.name).id);
    const size_t base = d.first * sizeof(ParticleInstance);
    const GLsizei stride = sizeof(ParticleInstance);
    auto at = [&](size_t offset) { return reinterpret_cast<const void*>(base + offset); };
    // Each half of the instance as four 32-bit words; the shader takes the halves apart.
    glVertexAttribIPointer(1, 4, GL_UNSIGNED_INT, stride, at(offsetof(ParticleInstance, position)));
    glVertexAttribIPointer(2, 4, GL_UNSIGNED_INT, stride, at(offsetof(ParticleInstance, velocityHalf)));
    const GLsizei count = static_cast<GLsizei>(d.count);
    if (d.points)
      glDrawArrays(GL_POINTS, 0, count);
    else
      glDrawArraysInstanced(GL_TRIANGLE_STRIP, 0, 4, count);
    pc.stats.drawCalls += 1;
    pc.stats.particleDrawCalls += 1;
    pc.stats.triangles += (d.points ? 0 : 2) * static_cast<int64_t>(count);
    pc.stats.particles += count;
  }
  glBindVertexArray(0);
  glDepthMask(GL_TRUE);
}

}  // namespace fw::gl
