// Sky, ground, ground decals and meshes into the HDR target.
#include <algorithm>
#include <string>

#include <glm/gtc/matrix_inverse.hpp>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/gles/gl_passes.h"
#include "platform/render/gles/shader_sources.h"
#include "platform/render/horizon_rows.h"

namespace fw::gl {
namespace {

// The ground's mip level whose heights lay the wide patches of lusher and thinner grass.
constexpr int kGroundPatchLevel = 5;
// The far hills' highest top over the horizon, as the sine of its angle: the sum of the skyline's
// base and its three noise heights in kSkyFs.
constexpr float kSkylineTop = 0.031f;

}  // namespace

// Uploads one draw's lights. Slots [0, pixelCount) are summed per fragment and the next
// vertexCount slots per vertex: with 3 and 2, fragments take slots 0 to 2 and vertices 3 and 4.
// Both arrays go up at full length, but the shader loops stop at the counts, so values beyond them
// have no effect. Callers here put the program in use first.
void setLights(Program& program, const LightSet& lights) {
  program.set4("uLightPos", lights.positionRange, kMaxLightsPerDraw);
  program.set4("uLightColor", lights.color, kMaxLightsPerDraw);
  program.set("uPixelLights", lights.pixelCount);
  program.set("uVertexLights", lights.vertexCount);
}

void bindTexture(int unit, GLuint texture) {
  glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
  glBindTexture(GL_TEXTURE_2D, texture);
}

ScenePass::~ScenePass() {
  if (emptyVao_) glDeleteVertexArrays(1, &emptyVao_);
}

namespace {

std::string glowSource(bool texture, bool pixelGlow) {
  using namespace shaders;
  return std::string(kLighting) + "#define GLOW_CELL " + std::to_string(FrameTargets::kGlowCell) + "\n" +
         (texture ? "#define GLOW_TEXTURE\n" : "") + (pixelGlow ? "#define PIXEL_GLOW\n" : "") + kAirGlow;
}

}  // namespace

bool ScenePass::init(bool glowTexture) {
  using namespace shaders;
  const std::string common(kCommon);
  glowTexture_ = glowTexture;
  // With the glow target every halo is usually wide: the sky then has no loop, which in llvmpipe
  // costs as much as the rest of the sky even when it runs no turn. The sky that also draws
  // narrow halos per pixel is made when a frame first needs it.
  bool ok = buildSky(sky_[!glowTexture][1], glowTexture, !glowTexture, true);
  if (glowTexture) ok &= buildSky(sky_[0][0], true, false, false);
  if (glowTexture) ok &= skyGlow_.build("sky glow", common + kSkyVs, common + glowSource(true, true) + kSkyGlowFs);
  ok &= ground_.build("ground", common + kLighting + kSky + kGroundVs, common + kLighting + kSky + kGroundFs);
  ok &= mesh_.build("mesh", common + kLighting + kSky + kMeshVs, common + kLighting + kSky + kMeshFs);
  glGenVertexArrays(1, &emptyVao_);
  return ok;
}

bool ScenePass::buildSky(Program& program, bool texture, bool pixelGlow, bool hills) {
  using namespace shaders;
  const std::string common(kCommon);
  const std::string name = std::string("sky") + (pixelGlow ? ", glow per pixel" : "") + (hills ? "" : ", no hills");
  return program.build(name, common + kLighting + kSky + kSkyVs,
                       common + glowSource(texture, pixelGlow) + (hills ? "#define HILLS\n" : "") + kSky + kSkyFs);
}

Program& ScenePass::sky(bool pixelGlow, bool hills) {
  Program& program = sky_[pixelGlow][hills];
  if (!program.id()) buildSky(program, glowTexture_, pixelGlow, hills);
  return program;
}

void ScenePass::drawSky(PassContext& pc, const FrameTargets& targets) {
  // The brightest lights anywhere in view glow in the air around them, in a halo whose radius
  // is 0.15 of the light's reach as seen from the eye. A halo at least kWideGlow texels of the
  // glow target wide is drawn there, the rest per pixel.
  constexpr float kWideGlow = 8.0f;
  const glm::vec3 eye(pc.frame.camPosTime);
  const LightSet lights = selectLights(pc.list.lights, eye, pc.frame.horizonGlowFar.w, true);
  const bool glowTexture = glowTexture_ && targets.glow().fbo != 0;
  const float wideSpread = kWideGlow * FrameTargets::kGlowCell * pc.frame.lens.z;  // radians
  struct Glow {
    glm::vec4 dirs[kMaxLightsPerDraw], colors[kMaxLightsPerDraw];
    int count = 0;
    void add(const glm::vec3& dir, float sharpness, const glm::vec4& color) {
      dirs[count] = glm::vec4(dir, sharpness);
      colors[count++] = color;
    }
    void set(Program& program) const {
      program.set("uGlowCount", count);
      if (count == 0) return;
      program.set4("uGlowDir", dirs, count);
      program.set4("uGlowColor", colors, count);
    }
  } wide, narrow;
  for (int i = 0; i < std::min(lights.total(), kMaxLightsPerDraw); ++i) {
    const glm::vec3 toLight = glm::vec3(lights.positionRange[i]) - eye;
    const float dist = std::max(glm::length(toLight), 1e-3f);
    const float spread = std::max(0.15f * lights.positionRange[i].w / dist, 1e-6f);  // radians
    (glowTexture && spread >= wideSpread ? wide : narrow)
        .add(toLight / dist, 2.0f * 1.44269504f / (spread * spread), lights.color[i] * 0.006f);
  }
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  if (glowTexture) {
    const Target& g = targets.glow();
    glDisable(GL_DEPTH_TEST);
    glBindFramebuffer(GL_FRAMEBUFFER, g.fbo);
    glViewport(0, 0, g.width, g.height);
    skyGlow_.use();
    skyGlow_.set("uSceneSize", glm::vec2(targets.width(), targets.height()));
    wide.set(skyGlow_);
    glBindVertexArray(emptyVao_);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    pc.stats.drawCalls += 1;
    pc.stats.triangles += 1;
    glBindFramebuffer(GL_FRAMEBUFFER, targets.scene().fbo);
    glViewport(0, 0, targets.width(), targets.height());
  }
  // At the far plane: it passes only where the depth is still clear.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  const bool pixelGlow = !glowTexture || narrow.count > 0;
  if (glowTexture) bindTexture(0, targets.glow().color);
  glBindVertexArray(emptyVao_);
  // The far hills are worked out only in the rows that can reach them: above, the sky is the
  // same without them, and their noise and the haze behind them cost a quarter of the sky.
  // Only the skies made at the start are drawn so: a frame with narrow halos keeps the one
  // program it had, since each made in the middle of a show stalls it (in a browser for a
  // second or more).
  const int w = targets.width(), h = targets.height();
  const int clear = pixelGlow ? h
                              : firstRowAbove(pc.frame.view, pc.frame.lens.x, pc.frame.lens.y, h,
                                              kSkylineTop + pc.frame.lens.z + 1e-3f);
  glEnable(GL_SCISSOR_TEST);
  for (const bool hills : {true, false}) {
    const int first = hills ? 0 : clear, end = hills ? clear : h;
    if (first >= end) continue;
    Program& program = sky(pixelGlow, hills);
    program.use();
    if (pixelGlow) narrow.set(program);
    if (glowTexture) {
      program.set("uGlowWide", 0);
      program.set("uGlowSize", glm::vec2(targets.glow().width, targets.glow().height));
    }
    glScissor(0, first, w, end - first);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    pc.stats.drawCalls += 1;
    pc.stats.triangles += 1;
  }
  glDisable(GL_SCISSOR_TEST);
}

void ScenePass::drawGround(PassContext& pc) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_TRUE);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  ground_.use();
  const glm::vec3 cam = glm::vec3(pc.frame.camPosTime);
  // Centred under the eye, reaching the far plane in every direction.
  const float extent = 2.0f * pc.frame.horizonGlowFar.w;
  ground_.set("uCentre", glm::vec2(cam.x, cam.z));
  ground_.set("uExtent", extent);
  // Lights are ranked for the ground around the point below the eye, where a flash shows.
  const float radius = std::max(50.0f, std::fabs(cam.y) * 4.0f);
  setLights(ground_, selectLights(pc.list.lights, glm::vec3(cam.x, 0.0f, cam.z), radius, true));
  // Heights and the patch level are read from single-channel copies of the alpha: cheaper to
  // sample. Both are asked for before the texture, so that all three come from one chain.
  pc.textures.wantAlpha("ground");
  pc.textures.wantAlpha("ground", kGroundPatchLevel);
  bindTexture(0, pc.textures.get("ground").id);
  ground_.set("uGround", 0);
  bindTexture(1, pc.textures.alpha("ground").id);
  ground_.set("uHeight", 1);
  bindTexture(2, pc.textures.alpha("ground", kGroundPatchLevel).id);
  ground_.set("uPatches", 2);
  const GpuMesh& plane = pc.meshes.get(MeshRef{MeshKind::Plane, {}});
  glBindVertexArray(plane.vao);
  glDrawElements(GL_TRIANGLES, plane.indexCount, GL_UNSIGNED_INT, nullptr);
  pc.stats.drawCalls += 1;
  pc.stats.triangles += plane.indexCount / 3;
}

// Needs mesh_ already in use with uTexture set to unit 0, and depth, blend and offset state chosen
// by the caller. It sets the cull state on each call, because the previous mesh may have left it
// either way.
void ScenePass::drawMesh(PassContext& pc, const GpuMesh& mesh, const glm::mat4& model, const MaterialDraw& material,
                         const LightSet& lights) {
  if (mesh.doubleSided) glDisable(GL_CULL_FACE);
  else glEnable(GL_CULL_FACE);
  mesh_.set("uModel", model);
  // The inverse transpose keeps normals perpendicular under uneven scale: a model stretched by 2
  // along x needs its normals' x halved. The vertex shader restores unit length.
  mesh_.set("uNormalMatrix", glm::inverseTranspose(glm::mat3(model)));
  mesh_.set("uTwoSided", mesh.doubleSided ? 1 : 0);
  mesh_.set("uTint", material.tint);
  mesh_.set("uTilingOffset", glm::vec4(material.tiling, material.offset));
  mesh_.set("uEmission", material.emission);
  mesh_.set("uUnlit", material.unlit ? 1 : 0);
  mesh_.set("uSpecular", material.specular);
  setLights(mesh_, lights);
  bindTexture(0, pc.textures.get(material.texture.name).id);
  glBindVertexArray(mesh.vao);
  glDrawElements(GL_TRIANGLES, mesh.indexCount, GL_UNSIGNED_INT, nullptr);
  pc.stats.drawCalls += 1;
  pc.stats.triangles += mesh.indexCount / 3;
}

void ScenePass::drawDecals(PassContext& pc) {
  if (pc.list.decals.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  // Decals test against the ground's depth but do not write their own, so overlapping marks blend
  // in list order instead of cutting each other out.
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  // Colour blends by source alpha, while the zero and one factors leave the target's own alpha
  // unchanged.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  // Pulled towards the eye in depth so a mark laid at the ground's height never flickers.
  glEnable(GL_POLYGON_OFFSET_FILL);
  glPolygonOffset(-1.0f, -4.0f);
  mesh_.use();
  mesh_.set("uTexture", 0);
  const GpuMesh& plane = pc.meshes.get(MeshRef{MeshKind::Plane, {}});
  for (const DecalDraw& d : pc.list.decals) {
    glm::mat4 model = glm::translate(glm::mat4(1.0f), d.position);
    model = glm::rotate(model, glm::radians(d.rotationY), glm::vec3(0, 1, 0));
    // Applied to a vertex, this scales first, then turns about Y, then moves. The second size
    // component stretches Z, and Y stays at 1 so the matrix remains invertible for the normal
    // matrix.
    model = glm::scale(model, glm::vec3(d.size.x, 1.0f, d.size.y));
    MaterialDraw m;
    m.texture = d.texture;
    m.tint = d.tint;
    m.specular = 0.0f;
    // Half the diagonal reaches the corners: a 3 by 4 decal gets a radius of 2.5.
    const float radius = 0.5f * glm::length(d.size);
    drawMesh(pc, plane, model, m, selectLights(pc.list.lights, d.position, radius, true));
  }
  // The other passes here do not touch polygon offset, so leaving it on would shift their depths
  // too.
  glDisable(GL_POLYGON_OFFSET_FILL);
}

void ScenePass::drawMeshes(PassContext& pc) {
  if (pc.list.meshes.empty()) return;
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  mesh_.use();
  mesh_.set("uTexture", 0);
  const glm::vec3 eye = glm::vec3(pc.frame.camPosTime);
  std::vector<MeshItem>& opaque = opaque_;
  std::vector<MeshItem>& blended = blended_;
  opaque.clear();
  blended.clear();
  for (const MeshDraw& d : pc.list.meshes) {
    const GpuMesh& mesh = pc.meshes.get(d.mesh);
    const glm::vec3 centre = glm::vec3(d.model * glm::vec4(mesh.centre, 1.0f));
    const float scale = std::max({glm::length(glm::vec3(d.model[0])), glm::length(glm::vec3(d.model[1])),
                                  glm::length(glm::vec3(d.model[2]))});
    MeshItem item{&d, &mesh, centre, mesh.radius * scale, glm::length(centre - eye)};
    (d.overlay || d.material.tint.a < 0.999f ? blended : opaque).push_back(item);
  }
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
  for (const MeshItem& it : opaque)
    drawMesh(pc, *it.mesh, it.draw->model, it.draw->material, selectLights(pc.list.lights, it.centre, it.radius));
  if (blended.empty()) return;
  // See-through bodies and overlays after the solid ones, farthest first; a mesh's overlays
  // keep their slot order, and lie exactly on it (equal depth passes).
  std::stable_sort(blended.begin(), blended.end(), [](const MeshItem& a, const MeshItem& b) { return a.distance > b.distance; });
  glEnable(GL_BLEND);
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ZERO, GL_ONE);
  glDepthMask(GL_FALSE);
  for (const MeshItem& it : blended)
    drawMesh(pc, *it.mesh, it.draw->model, it.draw->material, selectLights(pc.list.lights, it.centre, it.radius));
  glDepthMask(GL_TRUE);
}

}  // namespace fw::gl
