/*
 * Builds a fixed draw list for the render tests and a software-rendered headless context. The list
 * comes from constants and loop indices, with no clock or random source, so equal sizes give equal
 * lists. Width and height reach only the UI part, through one scale factor; camera, meshes, lights
 * and particles stay the same at any size.
 */
#include "test_scene.h"

#include <cmath>
#include <cstring>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/text_layout.h"

namespace fw::test {

std::unique_ptr<GraphicsContext> makeHeadlessContext(int width, int height, std::string* error) {
  ContextOptions options;
  options.kind = ContextKind::Headless;
  options.width = width;
  options.height = height;
  options.forceSoftware = true;
  return createGraphicsContext(options, error);
}

DrawList referenceScene(int width, int height) {
  DrawList list;
  list.camera = CameraDraw::lookAt({0.0f, 1.4f, -4.5f}, {0.0f, 1.2f, 0.0f}, 60.0f);
  list.environment.time = 1.0f;

  MeshDraw body;
  body.mesh.kind = MeshKind::Cylinder;
  // glm multiplies on the right, so this is translate * scale: the scale acts first and leaves the
  // 0.5 offset alone.
  body.model = glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, 0.5f, 0.0f}), glm::vec3(0.8f, 1.0f, 0.8f));
  body.material.texture.name = "paper_red";
  list.meshes.push_back(body);
  MeshDraw box;
  box.mesh.kind = MeshKind::Box;
  box.model = glm::rotate(glm::translate(glm::mat4(1.0f), {-1.4f, 0.3f, 0.4f}), glm::radians(30.0f), glm::vec3(0, 1, 0));
  box.model = glm::scale(box.model, glm::vec3(0.6f));
  box.material.texture.name = "cardboard";
  list.meshes.push_back(box);
  MeshDraw ball;
  ball.mesh.kind = MeshKind::Sphere;
  ball.model = glm::scale(glm::translate(glm::mat4(1.0f), {1.4f, 0.35f, 0.2f}), glm::vec3(0.7f));
  ball.material.texture.name = "paper_stripes";
  ball.material.tiling = {2.0f, 1.0f};
  list.meshes.push_back(ball);
  MeshDraw glow;  // an unlit, emissive fuse tip
  glow.mesh.kind = MeshKind::Sphere;
  glow.model = glm::scale(glm::translate(glm::mat4(1.0f), {0.0f, 1.08f, 0.0f}), glm::vec3(0.12f));
  glow.material.unlit = true;
  glow.material.tint = {1.0f, 0.5f, 0.1f, 1.0f};
  glow.material.emission = {3.0f, 1.2f, 0.2f};
  list.meshes.push_back(glow);

  DecalDraw scorch;
  scorch.position = {0.6f, 0.001f, -1.2f};
  scorch.size = {1.5f, 1.5f};
  scorch.rotationY = 30.0f;
  scorch.texture.name = "scorch";
  list.decals.push_back(scorch);

  list.lights.push_back({{0.5f, 0.6f, -1.2f}, {1.0f, 0.6f, 0.3f}, 3.0f, 5.0f, true});
  list.lights.push_back({{-1.6f, 1.2f, -0.6f}, {0.3f, 0.5f, 1.0f}, 2.0f, 4.0f, false});

  ParticleBatch dots;
  dots.texture.name = "soft_dot";
  for (int i = 0; i < 240; ++i) {
    // 0.1309 rad is 7.5 degrees, so 48 dots make a turn and 240 make five; the sine moves the
    // radius between 1.0 and 1.4.
    const float a = i * 0.1309f, r = 1.2f + 0.2f * std::sin(i * 1.7f);
    ParticleInstance p{};
    p.position = {r * std::cos(a), 2.3f + r * std::sin(a), 1.5f};
    p.setSize(0.12f);
    p.setColor(glm::vec4{4.0f, 1.2f + 0.01f * i, 0.5f, 1.0f});
    dots.instances.push_back(p);
  }
  list.particles.push_back(dots);
  ParticleBatch sparks;
  sparks.texture.name = "spark";
  sparks.mode = BillboardMode::Stretched;
  sparks.lengthScale = 1.5f;
  for (int i = 0; i < 80; ++i) {
    const float a = i * 0.0785f;
    ParticleInstance p{};
    p.position = {0.6f * std::cos(a), 1.5f + 0.4f * std::sin(a) + 0.5f, 0.0f};
    p.setSize(0.05f);
    // Outward velocity plus 2 upward, so direction and speed vary: (3, 2, 0) at angle 0, about (0,
    // 5, 0) at the top and (0, -1, 0) at the bottom.
    p.setVelocity(glm::vec3{3.0f * std::cos(a), 3.0f * std::sin(a) + 2.0f, 0.0f});
    p.setColor(glm::vec4{5.0f, 4.0f, 1.5f, 1.0f});
    sparks.instances.push_back(p);
  }
  list.particles.push_back(sparks);
  ParticleBatch smoke;
  smoke.texture.name = "smoke";
  smoke.blend = BlendMode::Alpha;
  for (int i = 0; i < 8; ++i) {
    ParticleInstance p{};
    // Centres lie 0.25 apart, from x = -0.8 to 0.95, and the puffs are 1.2 in size, so neighbours
    // overlap and alpha blending has layers to mix.
    p.position = {-0.8f + 0.25f * i, 0.4f + 0.1f * (i % 3), 0.8f};
    p.setSize(1.2f);
    p.setRotation(40.0f * i);
    p.setColor(glm::vec4{0.6f, 0.6f, 0.65f, 0.35f});
    smoke.instances.push_back(p);
  }
  list.particles.push_back(smoke);

  const float s = TextLayout::screenScale(width, height);
  UiQuad panel;
  // At 2560x1440 the scale is 2 and the panel spans (16, 16) to (720, 140).
  panel.min = glm::vec2(8.0f, 8.0f) * s;
  panel.max = glm::vec2(360.0f, 70.0f) * s;
  panel.color = {0.05f, 0.06f, 0.1f, 0.6f};
  list.ui.push_back(panel);
  TextLayout text(FontAtlas::defaultAtlas(), s);
  TextStyle style;
  style.pixelSize = 36.0f;
  style.bold = true;
  style.color = {1.0f, 0.9f, 0.6f, 1.0f};
  style.anchor = TextAnchor::Middle;
  // 39 is halfway between the panel's 8 and 70, which centres the text through the Middle anchor.
  // The position is scaled here; the font size is scaled by the layout, which was given s.
  text.layout("Fireworks 2025", glm::vec2(24.0f, 39.0f) * s, style, list.ui);
  return list;
}

}  // namespace fw::test
