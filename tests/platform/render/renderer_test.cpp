// Behaviour of the GL renderer and the contexts beyond the reference picture: stats, the
// magenta fallback warning, lights reaching the ground, face winding, the factory's choice,
// and the null renderer.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/render_log.h"
#include "platform/render/renderer.h"
#include "test_scene.h"
#include "temp_folder.h"

namespace fw {
namespace {

constexpr int kW = 160, kH = 90;

class RendererTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string error;
    context_ = test::makeHeadlessContext(kW, kH, &error);
    ASSERT_TRUE(context_) << "The headless GL context (EGL surfaceless, Mesa llvmpipe) could not be created: " << error;
    renderer_ = createRenderer(*context_, {}, &error);
    ASSERT_TRUE(renderer_) << error;
  }
  void TearDown() override {
    renderer_.reset();
    context_.reset();
  }
  Image draw(const DrawList& list) {
    renderer_->render(list, kW, kH);
    return renderer_->capture();
  }
  static float luma(const Image& img, int x, int y) {
    const uint8_t* p = img.pixel(x, y);
    return 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
  }
  static float meanLuma(const Image& img, int x0, int y0, int x1, int y1) {
    float sum = 0.0f;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) sum += luma(img, x, y);
    return sum / ((x1 - x0) * (y1 - y0));
  }
  // Lit pixels (luma over `threshold`) in touching groups, away from the frame's edge: the
  // brightest pixel of each group.
  static std::vector<std::pair<int, int>> dots(const Image& img, float threshold) {
    std::vector<int> group(size_t(kW * kH), -1);
    std::vector<std::pair<int, int>> brightest;
    for (int y0 = 1; y0 < kH - 1; ++y0)
      for (int x0 = 1; x0 < kW - 1; ++x0) {
        if (group[size_t(y0 * kW + x0)] >= 0 || luma(img, x0, y0) <= threshold) continue;
        const int id = int(brightest.size());
        std::vector<std::pair<int, int>> todo{{x0, y0}};
        group[size_t(y0 * kW + x0)] = id;
        int bx = x0, by = y0;
        while (!todo.empty()) {
          auto [x, y] = todo.back();
          todo.pop_back();
          if (luma(img, x, y) > luma(img, bx, by)) bx = x, by = y;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              const int nx = x + dx, ny = y + dy;
              if (nx < 1 || ny < 1 || nx >= kW - 1 || ny >= kH - 1) continue;
              if (group[size_t(ny * kW + nx)] >= 0 || luma(img, nx, ny) <= threshold) continue;
              group[size_t(ny * kW + nx)] = id;
              todo.push_back({nx, ny});
            }
        }
        brightest.push_back({bx, by});
      }
    return brightest;
  }
  std::unique_ptr<GraphicsContext> context_;
  std::unique_ptr<Renderer> renderer_;
};

TEST_F(RendererTest, CountsDrawCallsTrianglesAndParticles) {
  const DrawList list = test::referenceScene(kW, kH);
  renderer_->render(list, kW, kH);
  const FrameStats st = renderer_->stats();
  int64_t particles = 0;
  for (const auto& b : list.particles) particles += static_cast<int64_t>(b.instances.size());
  EXPECT_EQ(st.particles, particles);
  // Sky, ground, one per mesh, decal and batch, at least one for UI, and the post passes.
  EXPECT_GE(st.drawCalls, static_cast<int>(2 + list.meshes.size() + list.decals.size() + list.particles.size() + 1));
  EXPECT_GT(st.triangles, 2 * particles);
  EXPECT_GT(st.cpuMilliseconds, 0.0);
}

TEST_F(RendererTest, UnknownTextureWarnsOnceAndShowsMagenta) {
  std::vector<std::string> warnings;
  auto previous = render::setLogSink([&](render::LogLevel level, const std::string& m) {
    if (level == render::LogLevel::Warning) warnings.push_back(m);
  });
  DrawList list;
  list.drawSky = false;
  list.drawGround = false;
  list.camera = CameraDraw::lookAt({0, 0, -2}, {0, 0, 0});
  MeshDraw quad;
  quad.mesh.kind = MeshKind::Quad;
  quad.model = glm::scale(glm::mat4(1.0f), glm::vec3(4.0f));
  quad.material.texture.name = "no_such_texture";
  quad.material.unlit = true;
  list.meshes.push_back(quad);
  Image a = draw(list);
  Image b = draw(list);
  render::setLogSink(previous);
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_NE(warnings[0].find("no_such_texture"), std::string::npos) << warnings[0];
  // The middle of the screen is magenta or black checks, never anything green.
  int magenta = 0;
  for (int y = 30; y < 60; ++y)
    for (int x = 60; x < 100; ++x) {
      const uint8_t* p = a.pixel(x, y);
      EXPECT_LT(p[1], 40) << "at " << x << "," << y;
      if (p[0] > 150 && p[2] > 150) ++magenta;
    }
  EXPECT_GT(magenta, 300);
}

// A spark far smaller than a pixel still shows, as a small round dot brightest in its middle,
// whatever picture it uses and wherever it falls on the pixel grid. (Mid-sized sparks that a
// too-small mip level flattens into squares show in the reference picture.)
TEST_F(RendererTest, FarSparksShowAsRoundDots) {
  struct Look {
    const char* texture;
    int sheet;  // columns and rows of its sheet
  };
  for (const Look look : {Look{"soft_dot", 1}, Look{"colour_sheet", 4}}) {
    SCOPED_TRACE(look.texture);
    DrawList list;
    list.drawSky = false;
    list.drawGround = false;
    list.camera = CameraDraw::lookAt({0, 0, -60}, {0, 0, 0});
    ParticleBatch batch;
    batch.texture.name = look.texture;
    batch.sheetColumns = batch.sheetRows = look.sheet;
    batch.softDistance = 0.0f;
    // Five sparks a little apart, each at another fraction of a pixel.
    for (int i = 0; i < 5; ++i) {
      ParticleInstance p{};
      p.position = {-16.0f + 8.0f * float(i) + 0.13f * float(i), 0.07f * float(i), 0.0f};
      p.setSize(0.02f);  // a pixel is about 0.77 units wide here
      p.setColor(glm::vec4{1.5f, 1.5f, 1.5f, 1.0f});
      p.frame = 13;  // the sheet's white dot
      batch.instances.push_back(p);
    }
    list.particles.push_back(batch);
    const Image img = draw(list);
    // One group of lit pixels per spark, brightest in its middle.
    const auto shown = dots(img, 30.0f);
    for (const auto& [bx, by] : shown) {
      const float c = luma(img, bx, by);
      const float corners = (luma(img, bx - 1, by - 1) + luma(img, bx + 1, by - 1) + luma(img, bx - 1, by + 1) +
                             luma(img, bx + 1, by + 1)) / 4;
      EXPECT_LT(corners, c * 0.85f) << "a flat block at " << bx << "," << by;
    }
    EXPECT_EQ(shown.size(), 5u) << "every spark shows as one dot";
  }
}

// Additive sparks are drawn in another order than they come (by the screen cell each falls in):
// sparks of two batches given in an order that jumps all over the screen, some turned, all show
// once, each where it is.
TEST_F(RendererTest, AdditiveSparksAllShowWhereverTheyFall) {
  DrawList list;
  list.drawSky = false;
  list.drawGround = false;
  list.camera = CameraDraw::lookAt({0, 0, -60}, {0, 0, 0});
  constexpr int kColumns = 9, kRows = 5;
  ParticleBatch batches[2];
  for (int i = 0; i < kColumns * kRows; ++i) {
    // Column-major from the far corner: neighbours in the list fall on other rows of the screen.
    const int column = kColumns - 1 - i / kRows, row = i % kRows;
    ParticleInstance p{};
    p.position = {-50.0f + 12.5f * float(column), -25.0f + 12.5f * float(row), 0.0f};
    p.setSize(2.5f);  // about 3 pixels
    p.setRotation(30.0f * float(i % 3));
    p.setColor(glm::vec4{2.0f, 2.0f, 2.0f, 1.0f});
    batches[i % 2].instances.push_back(p);
  }
  for (ParticleBatch& b : batches) {
    b.texture.name = "soft_dot";
    b.softDistance = 0.0f;
    list.particles.push_back(b);
  }
  const Image img = draw(list);
  EXPECT_EQ(renderer_->stats().particleDrawCalls, 1) << "both batches draw at once";
  auto shown = dots(img, 40.0f);
  ASSERT_EQ(shown.size(), size_t(kColumns * kRows)) << "every spark shows once";
  const glm::mat4 viewProj = list.camera.projection(float(kW) / float(kH)) * list.camera.view;
  for (const ParticleBatch& b : batches)
    for (const ParticleInstance& p : b.instances) {
      const glm::vec4 c = viewProj * glm::vec4(p.position, 1.0f);
      const float x = (c.x / c.w * 0.5f + 0.5f) * kW, y = (0.5f - c.y / c.w * 0.5f) * kH;  // capture rows run top down
      bool found = false;
      for (const auto& [dx, dy] : shown) found |= std::abs(float(dx) + 0.5f - x) < 2.0f && std::abs(float(dy) + 0.5f - y) < 2.0f;
      EXPECT_TRUE(found) << "no spark at " << x << "," << y;
    }
}

// Batches that differ only in their sheet, frame and streak length share a draw, and each
// looks in it as it does drawn alone: sprites of several such batches, apart on the screen,
// against each batch drawn by itself.
TEST_F(RendererTest, BatchesSharingADrawKeepTheirOwnSheetAndStreak) {
  struct Look {
    BillboardMode mode;
    int sheet;  // columns and rows
    uint16_t frame;
    float lengthScale;
  };
  const Look looks[] = {{BillboardMode::CameraFacing, 4, 5, 1.0f},   {BillboardMode::CameraFacing, 16, 200, 1.0f},
                        {BillboardMode::CameraFacing, 1, 0, 1.0f},   {BillboardMode::Stretched, 4, 13, 1.0f},
                        {BillboardMode::Stretched, 2, 3, 8.0f},      {BillboardMode::Stretched, 1, 0, 0.0f}};
  auto batchOf = [](const Look& look, int place) {
    ParticleBatch b;
    b.texture.name = "colour_sheet";
    b.mode = look.mode;
    b.sheetColumns = b.sheetRows = look.sheet;
    b.lengthScale = look.lengthScale;
    b.softDistance = 0.0f;
    for (int i = 0; i < 3; ++i) {
      ParticleInstance p{};
      p.position = {-45.0f + 18.0f * float(place), -14.0f + 14.0f * float(i), 0.0f};
      p.setSize(7.0f);
      p.setRotation(25.0f * float(i));
      p.setVelocity({20.0f, 30.0f, 0.0f});
      p.setColor({1.0f, 1.0f, 1.0f, 1.0f});
      p.frame = look.frame;
      b.instances.push_back(p);
    }
    return b;
  };
  auto listOf = [] {
    DrawList list;
    list.drawSky = false;
    list.drawGround = false;
    list.environment.bloom = 0.0f;  // no glow reaching the other sprites
    list.camera = CameraDraw::lookAt({0, 0, -60}, {0, 0, 0});
    return list;
  };
  DrawList all = listOf();
  for (int k = 0; k < 6; ++k) all.particles.push_back(batchOf(looks[k], k));
  const Image together = draw(all);
  EXPECT_EQ(renderer_->stats().particleDrawCalls, 2) << "the square sprites as points, the streaks as quads";
  // The empty frame plus what each batch adds to it alone.
  const Image empty = draw(listOf());
  std::vector<int> alone(empty.rgba.begin(), empty.rgba.end());
  for (int k = 0; k < 6; ++k) {
    DrawList one = listOf();
    one.particles.push_back(batchOf(looks[k], k));
    const Image img = draw(one);
    for (size_t i = 0; i < alone.size(); ++i) alone[i] += int(img.rgba[i]) - int(empty.rgba[i]);
  }
  int worst = 0, lit = 0;
  for (size_t i = 0; i < alone.size(); ++i) {
    if (i % 4 == 3) continue;
    worst = std::max(worst, std::abs(int(together.rgba[i]) - alone[i]));
    lit += together.rgba[i] > 40;
  }
  EXPECT_LE(worst, 1);
  EXPECT_GT(lit, 200) << "the sprites show";
}

// A sprite fades where a surface lies just behind it, the ground or a mesh, however few of
// the frame's sprites come near one: against the same sprite with no soft edge, it is darker.
TEST_F(RendererTest, SpritesFadeJustInFrontOfTheGroundAndOfMeshes) {
  struct Case {
    const char* surface;
    bool ground;
  };
  for (const Case c : {Case{"ground", true}, Case{"mesh", false}}) {
    SCOPED_TRACE(c.surface);
    auto scene = [&](float soft) {
      DrawList list;
      list.drawSky = false;
      list.drawGround = c.ground;
      // From above onto the ground, so that it lies close behind the whole sprite.
      list.camera = CameraDraw::lookAt(c.ground ? glm::vec3(0, 8, -6) : glm::vec3(0, 0.3f, -10), {0, 0.3f, 0});
      if (!c.ground) {
        MeshDraw box;  // its face half a unit behind the sprite
        box.mesh.kind = MeshKind::Box;
        box.model = glm::scale(glm::translate(glm::mat4(1.0f), {0, 0, 1.5f}), glm::vec3(3.0f, 3.0f, 2.0f));
        list.meshes.push_back(box);
      }
      ParticleBatch far;  // a sprite far from both, drawn with the near one
      far.texture.name = "soft_dot";
      far.softDistance = soft;
      ParticleInstance p{};
      p.position = {0, 40, 60};
      p.setSize(1.0f);
      p.setColor(glm::vec4{1, 1, 1, 1});
      far.instances.push_back(p);
      list.particles.push_back(far);
      ParticleBatch near = far;
      near.instances[0].position = {0, 0.3f, 0};
      near.instances[0].setSize(2.0f);
      near.instances[0].setColor(glm::vec4{3, 3, 3, 1});
      list.particles.push_back(near);
      return draw(list);
    };
    const Image soft = scene(8.0f), hard = scene(0.0f);
    const float softLuma = meanLuma(soft, kW / 2 - 4, kH / 2 - 4, kW / 2 + 4, kH / 2 + 4);
    const float hardLuma = meanLuma(hard, kW / 2 - 4, kH / 2 - 4, kW / 2 + 4, kH / 2 + 4);
    EXPECT_GT(hardLuma, 40.0f);
    EXPECT_LT(softLuma, hardLuma * 0.8f) << "soft " << softLuma << ", hard " << hardLuma;
  }
}

// A higher material slot draws over the body through its picture's alpha: clear, the body
// shows as it is; shifted onto its mark, the mark covers it.
TEST_F(RendererTest, OverlaySlotsShowOverTheBodyThroughTheirAlpha) {
  DrawList list;
  list.drawSky = false;
  list.drawGround = false;
  list.camera = CameraDraw::lookAt({0, 0, -2}, {0, 0, 0});
  MeshDraw body;
  body.mesh.kind = MeshKind::Quad;
  body.model = glm::scale(glm::mat4(1.0f), glm::vec3(4.0f));
  body.material.unlit = true;
  body.material.tint = {0.8f, 0.1f, 0.1f, 1.0f};
  list.meshes.push_back(body);
  const Image red = draw(list);
  const float plain = meanLuma(red, 60, 30, 100, 60);
  MeshDraw overlay = body;
  overlay.overlay = true;
  overlay.material.texture.name = "paper_char";
  overlay.material.tint = glm::vec4(1.0f);
  overlay.material.tiling = {0.5f, 1.0f};
  list.meshes.push_back(overlay);
  EXPECT_NEAR(meanLuma(draw(list), 60, 30, 100, 60), plain, 1.0f) << "its clear half";
  list.meshes[1].material.offset = {0.5f, 0.0f};
  const Image charred = draw(list);
  EXPECT_LT(meanLuma(charred, 60, 30, 100, 60), plain * 0.7f) << "its charred half";
  EXPECT_LT(charred.pixel(80, 45)[0], red.pixel(80, 45)[0] * 0.75f) << "the red paper is mostly covered";
}

// A burst's light glows in the air around it: the sky brightens towards the light and stays as
// it was well away from it.
TEST_F(RendererTest, LightsGlowInTheSkyAroundThem) {
  DrawList list;
  list.drawGround = false;
  list.camera = CameraDraw::lookAt({0, 2, -60}, {0, 30, 0});
  const Image night = draw(list);
  list.lights.push_back({{0.0f, 30.0f, 0.0f}, {1.0f, 0.6f, 0.3f}, 4.0f, 100.0f, true});
  const Image lit = draw(list);
  EXPECT_GT(meanLuma(lit, 75, 40, 85, 50), meanLuma(night, 75, 40, 85, 50) + 10.0f) << "around the light";
  EXPECT_NEAR(meanLuma(lit, 0, 0, 10, 10), meanLuma(night, 0, 0, 10, 10), 2.0f) << "far from it";
}

// The same halo drawn at two sizes: in a small frame it spans few texels of the glow target and is
// drawn per pixel, in a large one it is read from the target. Both must lie alike on the frame.
TEST(RendererGlow, AHaloReadFromTheGlowTargetLiesWhereOneDrawnPerPixelDoes) {
  DrawList list;
  list.drawGround = false;
  list.environment.stars = 0.0f;  // a star is a pixel wide at any size
  list.camera = CameraDraw::lookAt({0, 2, -60}, {0, 30, 0});
  list.lights.push_back({{12.0f, 36.0f, 0.0f}, {1.0f, 0.6f, 0.3f}, 4.0f, 100.0f, true});
  auto frameAt = [&](int w, int h) {
    std::string error;
    auto context = test::makeHeadlessContext(w, h, &error);
    EXPECT_TRUE(context) << error;
    if (!context) return Image{};
    auto renderer = createRenderer(*context, {}, &error);
    EXPECT_TRUE(renderer) << error;
    if (!renderer) return Image{};
    renderer->render(list, w, h);
    return renderer->capture();
  };
  const Image small = frameAt(160, 90), large = frameAt(640, 360);
  ASSERT_FALSE(small.empty());
  ASSERT_FALSE(large.empty());
  auto boxLuma = [](const Image& img, float fx, float fy) {
    const int s = img.width / 40, x0 = int(fx * img.width) - s / 2, y0 = int(fy * img.height) - s / 2;
    float sum = 0.0f;
    for (int y = y0; y < y0 + s; ++y)
      for (int x = x0; x < x0 + s; ++x) {
        const uint8_t* p = img.pixel(x, y);
        sum += 0.2126f * p[0] + 0.7152f * p[1] + 0.0722f * p[2];
      }
    return sum / float(s * s);
  };
  for (float fy : {0.2f, 0.5f, 0.8f})
    for (float fx : {0.1f, 0.3f, 0.5f, 0.6f, 0.7f, 0.9f})
      EXPECT_NEAR(boxLuma(large, fx, fy), boxLuma(small, fx, fy), 2.5f) << "at " << fx << ", " << fy;
}

TEST_F(RendererTest, PointLightLightsTheGround) {
  DrawList list;
  list.drawSky = false;
  list.camera = CameraDraw::lookAt({0, 3, -4}, {0, 0, 0});
  const Image dark = draw(list);
  list.lights.push_back({{0.0f, 0.5f, 0.0f}, {1.0f, 0.7f, 0.4f}, 4.0f, 6.0f, true});
  const Image lit = draw(list);
  // The ground under the light (centre of the view) brightens a lot; and so it does with the
  // light evaluated per vertex, by the ground's own rule (always per pixel).
  EXPECT_GT(meanLuma(lit, 70, 40, 90, 50), meanLuma(dark, 70, 40, 90, 50) + 40.0f);
  list.lights[0].perPixel = false;
  const Image vertexLit = draw(list);
  EXPECT_NEAR(meanLuma(vertexLit, 70, 40, 90, 50), meanLuma(lit, 70, 40, 90, 50), 1.0f);
}

TEST_F(RendererTest, PerVertexAndPerPixelLightsBothLightMeshes) {
  DrawList list;
  list.drawSky = false;
  list.drawGround = false;
  list.camera = CameraDraw::lookAt({0, 0, -3}, {0, 0, 0});
  MeshDraw ball;
  ball.mesh.kind = MeshKind::Sphere;
  ball.model = glm::scale(glm::mat4(1.0f), glm::vec3(1.5f));
  list.meshes.push_back(ball);
  const float unlitLevel = meanLuma(draw(list), 70, 35, 90, 55);
  list.lights.push_back({{0.0f, 0.0f, -1.5f}, {1.0f, 1.0f, 1.0f}, 2.0f, 5.0f, true});
  const float pixel = meanLuma(draw(list), 70, 35, 90, 55);
  list.lights[0].perPixel = false;
  const float vertex = meanLuma(draw(list), 70, 35, 90, 55);
  EXPECT_GT(pixel, unlitLevel + 60.0f);
  EXPECT_GT(vertex, unlitLevel + 60.0f);
}

TEST_F(RendererTest, ClosedMeshesShowTheirOutsideFaces) {
  // A light at the eye lights the faces towards it. Were the winding backwards, culling
  // would show the box's inside far faces, which face away from the light and stay dark.
  DrawList list;
  list.drawSky = false;
  list.drawGround = false;
  list.environment.ambientSky = list.environment.ambientGround = list.environment.moonColor = glm::vec3(0.0f);
  list.camera = CameraDraw::lookAt({0.5f, 0.8f, -3.0f}, {0, 0, 0});
  for (MeshKind kind : {MeshKind::Box, MeshKind::Cylinder, MeshKind::Cone, MeshKind::Sphere}) {
    list.meshes.clear();
    list.lights.clear();
    MeshDraw m;
    m.mesh.kind = kind;
    m.model = glm::scale(glm::mat4(1.0f), glm::vec3(1.2f));
    list.meshes.push_back(m);
    list.lights.push_back({{0.5f, 0.8f, -3.0f}, {1, 1, 1}, 3.0f, 10.0f, true});
    EXPECT_GT(meanLuma(draw(list), 75, 40, 85, 50), 100.0f) << "mesh kind " << static_cast<int>(kind);
  }
}

// Under load the scene is drawn smaller and scaled up, and bloom fades: the picture keeps its
// size, brightness and layout, and full quality comes back exactly.
TEST_F(RendererTest, LowerQualityKeepsThePictureAndFullQualityReturnsExactly) {
  const DrawList list = test::referenceScene(kW, kH);
  const Image full = draw(list);
  const float fullLuma = meanLuma(full, 0, 0, kW, kH);
  auto meanDifference = [&](const Image& img) {
    double sum = 0.0;
    for (size_t i = 0; i < img.rgba.size(); ++i) sum += std::abs(int(img.rgba[i]) - int(full.rgba[i]));
    return sum / double(img.rgba.size());
  };

  renderer_->setQuality({0.65f, 1.0f});
  const Image half = draw(list);
  ASSERT_EQ(half.width, kW);
  ASSERT_EQ(half.height, kH);
  EXPECT_GT(meanDifference(half), 0.0);
  EXPECT_LT(meanDifference(half), 8.0) << "a smaller scene should only be softer";
  EXPECT_NEAR(meanLuma(half, 0, 0, kW, kH), fullLuma, fullLuma * 0.08f);

  float lastLuma = fullLuma;
  for (float bloom : {0.5f, 0.0f}) {
    renderer_->setQuality({1.0f, bloom});
    const float l = meanLuma(draw(list), 0, 0, kW, kH);
    EXPECT_LT(l, lastLuma) << "bloom " << bloom << " should add less glow";
    EXPECT_GT(l, fullLuma * 0.7f);
    lastLuma = l;
  }

  renderer_->setQuality({});
  EXPECT_EQ(draw(list).rgba, full.rgba);
}

TEST(RendererAssets, LoadsObjMeshesAndPngTexturesFromTheDataFolder) {
  const std::filesystem::path dir = fw::test::tempPath("render_assets");
  std::filesystem::create_directories(dir / "meshes");
  {
    std::ofstream obj(dir / "meshes" / "square.obj");
    obj << "v -1 -1 0\nv 1 -1 0\nv 1 1 0\nv -1 1 0\nvt 0 0\nvt 1 0\nvt 1 1\nvt 0 1\nvn 0 0 -1\n"
           "f 1/1/1 2/2/1 3/3/1 4/4/1\n";
  }
  Image green(4, 4);
  for (size_t i = 0; i < green.rgba.size(); i += 4) {
    green.rgba[i + 1] = 255;
    green.rgba[i + 3] = 255;
  }
  ASSERT_TRUE(writePng((dir / "green.png").string(), green));

  std::string error;
  auto context = test::makeHeadlessContext(kW, kH, &error);
  ASSERT_TRUE(context) << error;
  RendererOptions options;
  options.dataDir = dir.string();
  auto renderer = createRenderer(*context, options, &error);
  ASSERT_TRUE(renderer) << error;
  DrawList list;
  list.drawSky = false;
  list.drawGround = false;
  list.camera = CameraDraw::lookAt({0, 0, -2}, {0, 0, 0});
  MeshDraw m;
  m.mesh = {MeshKind::Loaded, "meshes/square.obj"};
  m.material.texture.name = "green.png";
  m.material.unlit = true;
  list.meshes.push_back(m);
  renderer->render(list, kW, kH);
  const Image img = renderer->capture();
  const uint8_t* centre = img.pixel(kW / 2, kH / 2);
  EXPECT_GT(centre[1], 200);
  EXPECT_LT(centre[0], 30);
  renderer.reset();
  context.reset();
  std::filesystem::remove_all(dir);
}

// Both the full capture and the scaled read-back a clip keeps.
TEST_F(RendererTest, CaptureIsTopRowFirst) {
  DrawList list;
  list.drawSky = false;
  list.drawGround = false;
  UiQuad top;
  top.min = {0, 0};
  top.max = {float(kW), 10};
  top.color = {1, 0, 0, 1};
  list.ui.push_back(top);
  const Image img = draw(list);
  EXPECT_GT(img.pixel(kW / 2, 2)[0], 200);
  EXPECT_LT(img.pixel(kW / 2, kH - 3)[0], 30);
  ASSERT_TRUE(renderer_->queueScaledCapture(kW / 2, kH / 2));
  std::optional<Image> scaled = renderer_->collectScaledCapture(true);
  ASSERT_TRUE(scaled);
  EXPECT_GT(scaled->pixel(kW / 4, 1)[0], 200);
  EXPECT_LT(scaled->pixel(kW / 4, kH / 2 - 2)[0], 30);
}

TEST(GraphicsContextFactory, AutoRunsHeadlessWithoutADisplay) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ContextOptions options;
  options.width = 64;
  options.height = 32;
  options.forceSoftware = true;
  std::string error;
  auto ctx = createGraphicsContext(options, &error);
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  ASSERT_TRUE(ctx) << error;
  test::makeHeadlessContext(8, 8, &error);  // pins Mesa's libraries for the leak checker
  EXPECT_TRUE(ctx->headless());
  EXPECT_EQ(ctx->width(), 64);
  EXPECT_EQ(ctx->height(), 32);
  EXPECT_NE(ctx->description().find("EGL surfaceless"), std::string::npos) << ctx->description();
  EXPECT_TRUE(ctx->resize(80, 40));
  EXPECT_EQ(ctx->width(), 80);
}

TEST(GraphicsContextFactory, WindowWithoutADisplayFailsWithAReason) {
  const char* display = std::getenv("DISPLAY");
  const std::string saved = display ? display : "";
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  ContextOptions options;
  options.kind = ContextKind::Window;
  std::string error;
  auto ctx = createGraphicsContext(options, &error);
  if (display) setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_FALSE(ctx);
  EXPECT_NE(error.find("window"), std::string::npos) << error;
}

TEST(NullRenderer, CountsWithoutAContext) {
  auto r = createNullRenderer();
  const DrawList list = test::referenceScene(64, 36);
  r->render(list, 64, 36);
  int64_t particles = 0;
  for (const auto& b : list.particles) particles += static_cast<int64_t>(b.instances.size());
  EXPECT_EQ(r->stats().particles, particles);
  const Image img = r->capture();
  EXPECT_EQ(img.width, 64);
  EXPECT_EQ(img.height, 36);
}

}  // namespace
}  // namespace fw
