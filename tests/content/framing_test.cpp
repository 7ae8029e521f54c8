#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>

#include "content_world.h"
#include "platform/core/euler.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/camera.h"
#include "platform/graphics/camera_trace.h"
#include "platform/render/draw_list.h"
#include "platform/ui/ui_layout.h"
#include "camera/director_camera.h"
#include "constructor/create.h"
#include "shell/menu.h"
#include "shell/show.h"

namespace fw::test {
namespace {

// Where a world point falls on the screen of a traced camera: 0 to 1 across and up the
// screen, and its distance along the view (negative: behind the camera).
glm::vec3 onScreen(const nlohmann::json& camera, const glm::vec3& p, float aspect) {
  const glm::vec3 pos(camera["pos"][0].get<float>(), camera["pos"][1].get<float>(), camera["pos"][2].get<float>());
  const glm::vec3 euler(camera["euler"][0].get<float>(), camera["euler"][1].get<float>(),
                        camera["euler"][2].get<float>());
  const glm::vec3 v = glm::inverse(eulerToQuat(euler)) * (p - pos);
  const float t = std::tan(glm::radians(camera["fov"].get<float>()) * 0.5f);
  if (v.z <= 0.0f) return {0.5f, 0.5f, v.z};
  return {0.5f + 0.5f * v.x / (v.z * t * aspect), 0.5f + 0.5f * v.y / (v.z * t), v.z};
}

glm::vec3 posOf(const nlohmann::json& e) {
  return {e["pos"][0].get<float>(), e["pos"][1].get<float>(), e["pos"][2].get<float>()};
}

// Effects that start this high are bursts in the air. The trace checks below hold a burst's
// centre with 6 units around it (10 for the cakes' shells in show mode) inside the frame; the
// sparks of a cake's or a rocket's burst fly out much further, 13 to 16 units, and a candle's
// star or the flyer's pop far less, so ParticleWatch looks at the sparks themselves.
constexpr float kAerial = 5.0f;
constexpr float kBurstRadius = 6.0f;
constexpr float kShowBurstRadius = 10.0f;
// At most this share of the sparks in the air may be off the frame at any look (a few strays
// flung wide), on any side.
constexpr double kAirOutShare = 0.01;

struct Shape {
  const char* name;
  int width, height;
};
const Shape kShapes[] = {
    {"16:9 upright", 540, 960}, {"19.5:9 upright", 540, 1170}, {"21:9 upright", 540, 1260}, {"16:9 landscape", 960, 540}};

bool inside(const glm::vec3& s, float margin) {
  return s.z > 0 && s.x > margin && s.x < 1 - margin && s.y > margin && s.y < 1 - margin;
}

// Checks a run's trace from outside: every camera record keeps the given spots (where the items
// stand) in view, each effect starts inside the frame of the camera as it was then, and a burst
// in the air (as wide as some 6 units) lies wholly inside the frame and above the camera's eye
// level, so it is seen against the sky and not over the ground.
void expectEverythingInView(const std::vector<nlohmann::json>& trace, const std::vector<glm::vec3>& spots,
                            float aspect, double from = 0.0, float burstRadius = kBurstRadius) {
  const nlohmann::json* camera = nullptr;
  int effects = 0;
  for (const auto& e : trace) {
    if (e["event"] == "camera") {
      camera = &e;
      if (e["t"].get<double>() < from) continue;
      for (const glm::vec3& spot : spots) {
        const glm::vec3 s = onScreen(e, spot, aspect);
        EXPECT_TRUE(inside(s, 0.05f)) << "an item out of view at " << e["t"] << ": " << s.x << ", " << s.y;
      }
      continue;
    }
    if (!camera || e["t"].get<double>() < from) continue;
    if ((e["event"] != "emitter_play" && e["event"] != "clone") || !e.contains("pos")) continue;
    if (e.contains("tag") && e["tag"] == "UI") continue;
    const glm::vec3 p = posOf(e);
    if (p.y < -0.5f) continue;  // parked below the ground, out of play
    ++effects;
    const std::string what = e.contains("name") ? e["name"].get<std::string>() : e["path"].get<std::string>();
    std::ostringstream where;
    where << what << " at " << e["t"] << " s from (" << p.x << ", " << p.y << ", " << p.z << ")";
    const glm::vec3 s = onScreen(*camera, p, aspect);
    EXPECT_TRUE(inside(s, 0.05f)) << where.str() << " shows at " << s.x << ", " << s.y;
    if (p.y < kAerial) continue;
    const glm::vec3 eye = posOf(*camera);
    EXPECT_GT(p.y - burstRadius, eye.y) << where.str() << " is seen over the ground from " << eye.y;
    const glm::vec3 across = glm::normalize(glm::cross(glm::vec3(0, 1, 0), p - eye)) * burstRadius;
    for (const glm::vec3& edge : {p + across, p - across, p + glm::vec3(0, burstRadius, 0)}) {
      const glm::vec3 se = onScreen(*camera, edge, aspect);
      EXPECT_TRUE(inside(se, 0.02f)) << where.str() << " reaches out of the frame at " << se.x << ", " << se.y;
    }
  }
  EXPECT_GT(effects, 0);
}

// Watches the live particles through the camera a few times a second: smoke plumes, spark
// fountains and confetti rise well above where their emitters start, so a frame that shows the
// start can still cut the column off at its top. Keeps the worst share of particles above the
// top edge (or behind the camera) and when it was seen. Debris flung sideways by a bang may
// leave by the sides, but the sparks of a burst in the air may not: their worst share off any
// edge is kept too.
struct ParticleWatch {
  static constexpr int kEvery = 15;  // frames between looks
  struct Worst {
    double share = 0.0;
    double at = 0.0;
    int count = 0;
    glm::vec2 spot{0.0f};

    void note(int out, int all, double now, const glm::vec2& where) {
      // A handful of strays (a spark flung wide) do not make a cut column or a cut burst.
      if (all < 20 || double(out) / all <= share) return;
      share = double(out) / all;
      at = now;
      count = all;
      spot = where;
    }
  };
  int frame = 0;
  Worst top;  // any particle's top above the frame
  Worst air;  // a spark in the air off the frame, on any side
  int mostSparks = 0;  // in the air at one look: a run with bursts must have seen some
  long sparksSeen = 0, sparksOff = 0;  // over every look
  std::vector<float> sparkXs;          // every tenth spark in the air, 0 to 1 across the screen
  DrawList list;

  void look(World& world) {
    if (++frame % kEvery) return;
    const Camera* camera = activeCamera(world);
    if (!camera) return;
    list.clear();
    drawParticles(world, *camera, list);
    const float w = float(camera->pixelWidth()), h = float(camera->pixelHeight());
    int all = 0, out = 0, sparks = 0, sparksOut = 0;
    glm::vec2 spot{0.0f}, sparkSpot{0.0f};
    for (const ParticleBatch& batch : list.particles)
      for (const ParticleInstance& p : batch.instances) {
        if (p.color().a <= 0.01f || p.position.y < -0.5f) continue;
        ++all;
        // The top of a puff, not its middle.
        const glm::vec3 s = camera->worldToScreen(p.position + glm::vec3(0.0f, 0.5f * p.size(), 0.0f));
        if (s.z <= 0.0f || s.y < 0.0f) {
          ++out;
          spot = {s.x / w, 1.0f - s.y / h};
        }
        if (batch.blend != BlendMode::Additive || p.position.y < kAerial) continue;
        ++sparks;
        const glm::vec3 c = camera->worldToScreen(p.position);
        if (sparks % 10 == 0 && c.z > 0.0f) sparkXs.push_back(c.x / w);
        if (c.z <= 0.0f || c.x < 0.0f || c.x > w || c.y < 0.0f || c.y > h) {
          ++sparksOut;
          sparkSpot = {c.x / w, 1.0f - c.y / h};
        }
      }
    mostSparks = std::max(mostSparks, sparks);
    sparksSeen += sparks;
    sparksOff += sparksOut;
    top.note(out, all, world.clock().time(), spot);
    air.note(sparksOut, sparks, world.clock().time(), sparkSpot);
  }

  // How much of the screen's width the sparks in the air took over the run: from the 5th to the
  // 95th hundredth of them, left to right.
  float sparkSpan() {
    if (sparkXs.size() < 100) return 0.0f;
    std::sort(sparkXs.begin(), sparkXs.end());
    return sparkXs[sparkXs.size() * 95 / 100] - sparkXs[sparkXs.size() * 5 / 100];
  }

  void expectInFrame() const {
    EXPECT_LE(top.share, 0.05) << "particles above the frame at " << top.at << " s: " << top.share * 100 << "% of "
                               << top.count << ", e.g. at " << top.spot.x << ", " << top.spot.y;
    EXPECT_LE(air.share, kAirOutShare) << "sparks in the air off the frame at " << air.at << " s: " << air.share * 100
                                       << "% of " << air.count << ", e.g. at " << air.spot.x << ", " << air.spot.y;
  }
};

// The main scene on a screen of the given shape, with camera records in the trace.
struct MainScene {
  MainScene(const std::string& name, const Shape& shape, uint64_t seed = 1234) : cw(name, seed) {
    EXPECT_TRUE(cw.loaded) << cw.content.error();
    cw.world.setService(std::make_shared<Screen>(Screen{shape.width, shape.height}));
    cw.world.addSystem(CameraTrace{});
    EXPECT_TRUE(cw.content.scenes().loadScene(1)) << cw.content.scenes().error();
    cw.steps(1);
    menu = cw.world.findComponent<Menu>();
  }
  // Places the catalog item named `id` as a tap on its plate would; false when there is none.
  bool place(const std::string& id) {
    for (size_t i = 0; i < menu->PyroList.size(); ++i)
      if (menu->PyroList[i] && menu->PyroList[i]->node().name() == id) {
        menu->CreatePyro(int(i));
        return true;
      }
    return false;
  }
  ContentWorld cw;
  Menu* menu = nullptr;
};

// Every catalog item placed from the menu and lit, on each phone shape.
class ItemFraming : public testing::TestWithParam<std::string> {};

TEST_P(ItemFraming, EveryEffectStartsInsideTheFrame) {
  const std::string id = GetParam();
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    MainScene scene("framing_" + id, shape);
    ASSERT_NE(scene.menu, nullptr);
    ASSERT_TRUE(scene.place(id));
    Ref<Pyrotechnics> item = scene.menu->PyroObj;
    const glm::vec3 itemAt = item->node().position();
    scene.cw.steps(1);
    auto watch = std::make_shared<ParticleWatch>();
    scene.cw.world.addSystem([watch](World& w) { watch->look(w); });
    item->activ = true;
    scene.cw.runSeconds(26);
    expectEverythingInView(scene.cw.trace.entries, {itemAt}, float(shape.width) / float(shape.height));
    watch->expectInFrame();
  }
}

// The spinning firecracker drifts a random way before it bangs; whichever way it goes, on the
// narrowest screens too, the bang (a flash some 0.3 units across) stays well inside the frame.
TEST(ItemFraming, SpinningFirecrackerBangsInsideTheFrameWhereverItDrifts) {
  for (const Shape& shape : {kShapes[0], kShapes[2]})
    for (uint64_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(testing::Message() << shape.name << ", seed " << seed);
      MainScene scene("framing_blackm", shape, seed);
      ASSERT_NE(scene.menu, nullptr);
      ASSERT_TRUE(scene.place("BlackM"));
      scene.cw.steps(1);
      scene.menu->PyroObj->activ = true;
      scene.cw.runSeconds(8);
      const float aspect = float(shape.width) / float(shape.height);
      const nlohmann::json* camera = nullptr;
      int bangs = 0;
      for (const auto& e : scene.cw.trace.entries) {
        if (e["event"] == "camera") camera = &e;
        if (!camera || !e.contains("name") || e["name"] != "CrackerBlast" || !e.contains("pos")) continue;
        ++bangs;
        const glm::vec3 p = posOf(e);
        const glm::vec3 eye = posOf(*camera);
        const glm::vec3 across = glm::normalize(glm::cross(glm::vec3(0, 1, 0), p - eye)) * 0.3f;
        for (const glm::vec3& edge : {p + across, p - across}) {
          const glm::vec3 s = onScreen(*camera, edge, aspect);
          EXPECT_TRUE(inside(s, 0.05f)) << "the bang at (" << p.x << ", " << p.z << ") reaches " << s.x << ", " << s.y;
        }
      }
      EXPECT_GT(bangs, 0);
    }
}

// The confetti cloud, the flyer's burst, a candle's opening fountain, the spinner's jets and the
// smoke pot's plume are small effects, so the camera's own zoom must not leave them as specks: on
// every shape, once the camera has zoomed out, at its fullest the effect spans a fair part of the
// screen's shorter side (the middle 80% of its pieces, across or up,
// whichever is more), and pieces of paper are then drawn some pixels tall. The spinner, which
// spreads along the ground, stays nearer on a wide screen and fills more of its height.
// A phone turned after the app started sees the slice of the scene one started that way sees:
// upright on a 21:9 screen the view is 40 degrees across, held sideways again 60 degrees high.
TEST(ItemFraming, TurningTheScreenGivesTheViewOfAStartThatWay) {
  const Shape& sideways = kShapes[3];
  const Shape& upright = kShapes[2];
  struct Case {
    const Shape& from;
    const Shape& to;
    float across, high;  // the view at the end, in degrees
  };
  const Case cases[] = {{sideways, upright, 40.0f, 80.7f}, {upright, sideways, 91.5f, 60.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.from.name << " turned to " << c.to.name);
    MainScene started("turn_started", c.to);
    MainScene turned("turn_turned", c.from);
    *turned.cw.world.service<Screen>() = Screen{c.to.width, c.to.height};
    started.cw.steps(1);
    turned.cw.steps(1);
    const Camera* a = activeCamera(started.cw.world);
    const Camera* b = activeCamera(turned.cw.world);
    ASSERT_TRUE(a && b);
    const auto across = [](const Camera& cam) {
      return 2.0f * glm::degrees(std::atan(std::tan(glm::radians(cam.fieldOfView) * 0.5f) * cam.aspect()));
    };
    EXPECT_NEAR(across(*b), across(*a), 1e-3f);
    EXPECT_NEAR(b->fieldOfView, a->fieldOfView, 1e-3f);
    EXPECT_NEAR(across(*b), c.across, 0.1f);
    EXPECT_NEAR(b->fieldOfView, c.high, 0.1f);
  }
}

TEST(ItemFraming, SmallEffectsFillAFairPartOfTheScreenAfterTheZoom) {
  struct Case {
    const char* item;
    const char* emitter;  // node name of the effect's emitter
    float span;           // least share of the shorter side
    float pixels;         // least median piece height (sparks are drawn a few pixels wide anyway)
    float sideways = 0.0f;  // least share of the shorter side held sideways, when more
  };
  const Case cases[] = {
      {"Confetti", "Salvo", 0.25f, 4.5f},   {"Flyer", "FlyerBurst", 0.13f, 0.0f}, {"CandleBig", "Fountain", 0.04f, 0.0f},
      {"Spinner", "Fire1", 0.2f, 0.0f, 0.42f}, {"SmokePot", "Smoke", 0.3f, 0.0f}};
  for (const Case& c : cases)
    for (const Shape& shape : kShapes) {
      SCOPED_TRACE(testing::Message() << c.item << ", " << shape.name);
      MainScene scene(std::string("effect_size_") + c.item, shape);
      ASSERT_NE(scene.menu, nullptr);
      ASSERT_TRUE(scene.place(c.item));
      scene.cw.steps(1);
      scene.menu->PyroObj->activ = true;
      float widest = 0.0f, piecesThen = 0.0f;
      DrawList list;
      std::vector<float> xs, ys, tall;
      for (int frame = 0; frame < 14 * 60; ++frame) {
        scene.cw.steps(1);
        const CameraController& rig = *scene.menu->Camera;
        const bool zoomedOut = (rig.ZoomCondtn || rig.FarCondtn) && !rig.ZoomMove && !rig.FarMove;
        if (frame % 10 || !zoomedOut) continue;
        const Camera* camera = activeCamera(scene.cw.world);
        ASSERT_NE(camera, nullptr);
        const float w = float(camera->pixelWidth()), h = float(camera->pixelHeight());
        const float lens = 2.0f * std::tan(glm::radians(camera->fieldOfView) * 0.5f);
        list.clear();
        for (ParticleEmitter* e : scene.cw.world.componentsOf<ParticleEmitter>())
          if (e->node().name() == c.emitter && e->liveCount() > 0) e->system().writeAllInstances(list, e->node().worldMatrix());
        xs.clear();
        ys.clear();
        tall.clear();
        for (const ParticleBatch& batch : list.particles)
          for (const ParticleInstance& p : batch.instances) {
            const glm::vec3 s = camera->worldToScreen(p.position);
            if (p.color().a < 0.2f || s.z <= 0.0f) continue;
            xs.push_back(s.x);
            ys.push_back(s.y);
            tall.push_back(p.size() / (s.z * lens) * h);
          }
        if (xs.size() < 20) continue;
        auto middle = [](std::vector<float>& v) {
          std::sort(v.begin(), v.end());
          return v[v.size() * 9 / 10] - v[v.size() / 10];
        };
        const float span = std::max(middle(xs), middle(ys)) / std::min(w, h);
        if (span <= widest) continue;
        widest = span;
        std::nth_element(tall.begin(), tall.begin() + tall.size() / 2, tall.end());
        piecesThen = tall[tall.size() / 2];
      }
      const float least = shape.width > shape.height ? std::max(c.span, c.sideways) : c.span;
      EXPECT_GE(widest, least) << "share of the shorter side";
      EXPECT_GE(piecesThen, c.pixels) << "median piece height in pixels";
    }
}

// The constructed battery fans its tubes out and its shells curve at random on the way up: with
// every charge flying its longest, whatever the curves, on every shape each burst still lies
// wholly inside the frame until its last spark.
TEST(ItemFraming, ConstructedBatteryBurstsFitTheFrameWhicheverWayTheShellsCurve) {
  for (const Shape& shape : kShapes)
    for (uint64_t seed = 1; seed <= 8; ++seed) {
      SCOPED_TRACE(testing::Message() << shape.name << ", seed " << seed);
      MainScene scene("framing_battery", shape, seed);
      ASSERT_NE(scene.menu, nullptr);
      Create* screen = nullptr;  // hidden in its panel until the user opens it
      for (Create* c : scene.cw.world.componentsOf<Create>())
        if (!c->node().isTemplate()) screen = c;
      ASSERT_NE(screen, nullptr);
      for (ChargeRow& row : screen->ZaradsArray) row[4] = 30;  // 3.0 s, the longest flight
      ASSERT_TRUE(scene.place("CreateMrt"));
      const glm::vec3 itemAt = scene.menu->PyroObj->node().position();
      scene.cw.steps(1);
      auto watch = std::make_shared<ParticleWatch>();
      scene.cw.world.addSystem([watch](World& w) { watch->look(w); });
      scene.menu->PyroObj->activ = true;
      scene.cw.runSeconds(12);
      expectEverythingInView(scene.cw.trace.entries, {itemAt}, float(shape.width) / float(shape.height));
      watch->expectInFrame();
      EXPECT_GT(watch->mostSparks, 100);
    }
}

// The built-in night show's fixed camera: on every shape, the tallest and narrowest included,
// each burst (its centre with 6 units around it, and its sparks) lies wholly inside the frame.
TEST(DemoFraming, EveryBurstOfTheNightShowFitsTheFrame) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    ContentWorld cw("framing_demo");
    ASSERT_TRUE(cw.loaded) << cw.content.error();
    cw.world.setService(std::make_shared<Screen>(Screen{shape.width, shape.height}));
    ASSERT_TRUE(cw.content.scenes().loadScene(2)) << cw.content.scenes().error();
    auto watch = std::make_shared<ParticleWatch>();
    cw.world.addSystem([watch](World& w) { watch->look(w); });
    cw.runSeconds(20);
    watch->expectInFrame();
    EXPECT_GT(watch->mostSparks, 100);
    const Camera* camera = activeCamera(cw.world);
    ASSERT_NE(camera, nullptr);
    const glm::vec2 size(float(shape.width), float(shape.height));
    int bursts = 0;
    for (const auto& e : cw.trace.entries) {
      if (e["event"] != "clone" || !e.contains("pos")) continue;
      const glm::vec3 p = posOf(e);
      if (p.y < kAerial) continue;
      ++bursts;
      const glm::vec3 eye = camera->node().position();
      const glm::vec3 across = glm::normalize(glm::cross(glm::vec3(0, 1, 0), p - eye)) * kBurstRadius;
      for (const glm::vec3& edge : {p + across, p - across, p + glm::vec3(0, kBurstRadius, 0)}) {
        const glm::vec3 s = camera->worldToScreen(edge);
        EXPECT_TRUE(s.z > 0 && s.x >= 0 && s.x <= size.x && s.y >= 0 && s.y <= size.y)
            << "a burst at (" << p.x << ", " << p.y << ", " << p.z << ") reaches " << s.x / size.x << ", "
            << s.y / size.y;
      }
    }
    EXPECT_GT(bursts, 10);
  }
}

// Show mode with all nine cells filled (cakes, the constructed battery, rockets, a rack, a
// candle, the spinner, the flash, the ground flyer), in the near view and in the far view. Both
// stand every cell above the item strip and clear of the hint, and the near view's bursts spread
// over a fair part of the width, held sideways too.
TEST(ShowFraming, BothViewsShowEveryCellAndItsBursts) {
  const char* nine[] = {"CakeFinale", "CreateMrt", "RocketCrackle", "RocketRack", "CandleBig",
                        "Spinner",    "FlashPowder", "Bug",         "CakeThunder"};
  for (const Shape& shape : kShapes)
    for (bool far : {false, true}) {
      SCOPED_TRACE(testing::Message() << shape.name << (far ? ", far view" : ", near view"));
      MainScene scene(std::string("show_framing_") + (far ? "far" : "near"), shape);
      ASSERT_NE(scene.menu, nullptr);
      scene.menu->GoShow();
      Show* show = scene.cw.world.findComponent<Show>();
      ASSERT_NE(show, nullptr);
      scene.cw.steps(1);
      if (far) {
        scene.menu->Camera->ZoomButton();
        scene.cw.runSeconds(0.6);
      }
      const double from = scene.cw.world.clock().time();
      std::vector<glm::vec3> cells;
      for (const char* id : nine) {
        int index = -1;
        for (size_t i = 0; i < show->Pyrotechnics.size(); ++i)
          if (show->Pyrotechnics[i] && show->Pyrotechnics[i]->node().name() == id) index = int(i);
        ASSERT_GE(index, 0) << id;
        show->InstallPyro(index);
      }
      for (const glm::vec2& xz : show->PyroPos) cells.push_back({xz.x, 0.0f, xz.y});
      {
        const Camera* camera = activeCamera(scene.cw.world);
        ASSERT_NE(camera, nullptr);
        const glm::vec2 size(float(shape.width), float(shape.height));
        int overlays = 0;
        for (const UiElement& e : layoutUi(scene.cw.world, size)) {
          const std::string name = e.node->name();
          if (e.node->parent() == nullptr || e.node->parent()->name() != "ShowPanel") continue;
          if (name != "Strip" && name != "Hint") continue;
          ++overlays;
          for (const glm::vec3& cell : cells) {
            // The item standing there, from its foot to a head a unit up.
            for (const glm::vec3& part : {cell, cell + glm::vec3(0, 1, 0)}) {
              const glm::vec3 s = camera->worldToScreen(part);
              EXPECT_FALSE(s.x >= e.screenMin.x && s.x <= e.screenMax.x && s.y >= e.screenMin.y - 4.0f &&
                           s.y <= e.screenMax.y)
                  << "the cell at (" << cell.x << ", " << cell.z << ") stands under the " << name << " at " << s.y
                  << " px (" << e.screenMin.y << " to " << e.screenMax.y << ")";
            }
          }
        }
        EXPECT_EQ(overlays, 2) << "the strip and the hint on the show screen";
      }
      auto watch = std::make_shared<ParticleWatch>();
      scene.cw.world.addSystem([watch](World& w) { watch->look(w); });
      scene.cw.runSeconds(22);
      expectEverythingInView(scene.cw.trace.entries, cells, float(shape.width) / float(shape.height), from,
                             kShowBurstRadius);
      watch->expectInFrame();
      EXPECT_GT(watch->mostSparks, 100);
      if (!far) {
        // Upright the width sets the distance; sideways the height of the bursts does.
        const float least = shape.width > shape.height ? 0.18f : 0.47f;
        EXPECT_GE(watch->sparkSpan(), least) << "share of the width the bursts spread over";
      }
    }
}

// In the wide show view a placed item is a few pixels tall; a glow at its cell marks where it
// went, large enough to see on every shape, and is gone again soon after.
TEST(ShowFraming, APlacedItemIsMarkedWhereItStands) {
  for (const Shape& shape : kShapes) {
    SCOPED_TRACE(shape.name);
    MainScene scene("show_mark", shape);
    ASSERT_NE(scene.menu, nullptr);
    scene.menu->GoShow();
    Show* show = scene.cw.world.findComponent<Show>();
    ASSERT_NE(show, nullptr);
    scene.cw.steps(1);
    int index = -1;
    for (size_t i = 0; i < show->Pyrotechnics.size(); ++i)
      if (show->Pyrotechnics[i] && show->Pyrotechnics[i]->node().name() == "Bengal") index = int(i);
    ASSERT_GE(index, 0);
    show->InstallPyro(index);
    const glm::vec3 cell(show->PyroPos[0].x, 0.0f, show->PyroPos[0].y);
    auto largestNearTheCell = [&] {
      const Camera* camera = activeCamera(scene.cw.world);
      DrawList list;
      drawParticles(scene.cw.world, *camera, list);
      float largest = 0.0f;
      for (const ParticleBatch& batch : list.particles)
        for (const ParticleInstance& p : batch.instances) {
          const glm::vec3 s = camera->worldToScreen(p.position);
          if (glm::distance(p.position, cell) > 1.5f || s.z <= 0.0f || p.color().a < 0.2f) continue;
          const float tall = p.size() / (2.0f * s.z * std::tan(glm::radians(camera->fieldOfView) * 0.5f));
          largest = std::max(largest, tall);
        }
      return largest;
    };
    scene.cw.runSeconds(0.4);
    {
      const float tall = largestNearTheCell();
      EXPECT_GT(tall, 0.03f) << "share of the screen height";
    }
    scene.cw.runSeconds(2.5);
    EXPECT_LT(largestNearTheCell(), 0.01f) << "the mark stays";
  }
}

// The director camera, switched on over a show of nine items, keeps every burst in the air
// wholly inside the frame for at least 90% of its life, read from the camera records and the
// bursts' starts in the trace; a touch on the view hands the camera back as the user left it.
// Off by default: without it the show camera stays where its framing put it.
TEST(DirectorCamera, FramesEveryBurstOfAHandsFreeShowAndHandsBackOnATouch) {
  const char* nine[] = {"CakeFinale", "CreateMrt", "RocketCrackle", "RocketRack", "CandleBig",
                        "Spinner",    "FlashPowder", "Bug",         "CakeThunder"};
  for (const Shape& shape : {kShapes[0], kShapes[3]})
    for (bool directed : {true, false}) {
      SCOPED_TRACE(testing::Message() << shape.name << (directed ? ", directed" : ", left alone"));
      MainScene scene(std::string("director_") + (directed ? "on" : "off"), shape);
      ASSERT_NE(scene.menu, nullptr);
      scene.menu->GoShow();
      scene.cw.steps(1);
      DirectorCamera* director = scene.cw.world.findComponent<DirectorCamera>();
      ASSERT_NE(director, nullptr);
      EXPECT_FALSE(director->On);
      CameraController& rig = *scene.menu->Camera;
      const glm::vec3 userPivot = rig.node().position();
      const glm::quat userTurn = rig.node().rotation();
      const float userOffset = rig.MainCamera->localPosition().z;
      if (directed) {
        director->Toggle();
        EXPECT_TRUE(director->On);
        EXPECT_FALSE(rig.Enabled) << "the user's gestures wait";
      }
      const double from = scene.cw.world.clock().time();
      Show* show = scene.cw.world.findComponent<Show>();
      for (const char* id : nine)
        for (size_t i = 0; i < show->Pyrotechnics.size(); ++i)
          if (show->Pyrotechnics[i] && show->Pyrotechnics[i]->node().name() == id) show->InstallPyro(int(i));
      scene.cw.runSeconds(20);

      std::vector<const nlohmann::json*> cameras;
      for (const auto& e : scene.cw.trace.entries)
        if (e["event"] == "camera" && e["t"].get<double>() > from) cameras.push_back(&e);
      if (!directed) {
        EXPECT_TRUE(cameras.empty()) << "the camera moved by itself";
        continue;
      }
      ASSERT_FALSE(cameras.empty());
      const nlohmann::json* before = nullptr;
      for (const auto& e : scene.cw.trace.entries)
        if (e["event"] == "camera" && e["t"].get<double>() <= from) before = &e;
      auto cameraAt = [&](double t) {
        const nlohmann::json* c = before;
        for (const nlohmann::json* r : cameras)
          if (r->at("t").get<double>() <= t + 1e-9) c = r;
        return c;
      };
      const float aspect = float(shape.width) / float(shape.height);
      int bursts = 0;
      for (const auto& e : scene.cw.trace.entries) {
        if (e["event"] != "emitter_play" || !e.contains("life") || e["life"].get<double>() <= 0.0) continue;
        const glm::vec3 p = posOf(e);
        if (p.y < kAerial) continue;
        ++bursts;
        const double t0 = e["t"].get<double>(), life = e["life"].get<double>();
        int seen = 0, frames = 0;
        for (double t = t0; t < t0 + life && t < scene.cw.world.clock().time(); t += GameWorld::kDt) {
          const nlohmann::json* c = cameraAt(t);
          ASSERT_NE(c, nullptr);
          const glm::vec3 eye = posOf(*c);
          const glm::vec3 across = glm::normalize(glm::cross(glm::vec3(0, 1, 0), p - eye)) * kBurstRadius;
          bool in = inside(onScreen(*c, p, aspect), 0.02f);
          for (const glm::vec3& edge : {p + across, p - across, p + glm::vec3(0, kBurstRadius, 0),
                                        p - glm::vec3(0, kBurstRadius, 0)})
            in = in && inside(onScreen(*c, edge, aspect), 0.0f);
          seen += in;
          ++frames;
        }
        if (frames > 0) {
          EXPECT_GE(double(seen) / frames, 0.9) << e["path"] << " at " << t0 << " s from (" << p.x << ", " << p.y
                                                << ", " << p.z << ") in view " << seen << " of " << frames << " frames";
        }
      }
      EXPECT_GT(bursts, 20);

      // A finger on the view: the camera is the user's again, where they left it.
      scene.cw.touch().setTouches({{5, TouchPhase::Began, {100.0f, 300.0f}, {0, 0}}});
      scene.cw.steps(1);
      scene.cw.touch().setTouches({});
      EXPECT_FALSE(director->On);
      EXPECT_TRUE(rig.Enabled);
      EXPECT_LT(glm::distance(rig.node().position(), userPivot), 1e-4f);
      EXPECT_GT(std::abs(glm::dot(rig.node().rotation(), userTurn)), 1.0f - 1e-6f);
      EXPECT_FLOAT_EQ(rig.MainCamera->localPosition().z, userOffset);
    }
}

// Switched on over one item, held upright or sideways, the director keeps the sparks of its
// bursts in the frame over the whole run, from the first shell on: also at any one look, such as
// while the view is still on its way up from the item to its first burst.
TEST(DirectorCamera, KeepsTheSparksOfOneItemInTheFrame) {
  for (const char* id : {"CakeFinale", "RocketRack", "RocketLight", "CandleBig", "CreateMrt"})
    for (const Shape& shape : {kShapes[0], kShapes[3]}) {
      SCOPED_TRACE(testing::Message() << id << ", " << shape.name);
      MainScene scene(std::string("director_item_") + id, shape);
      ASSERT_NE(scene.menu, nullptr);
      ASSERT_TRUE(scene.place(id));
      scene.cw.steps(1);
      DirectorCamera* director = scene.cw.world.findComponent<DirectorCamera>();
      ASSERT_NE(director, nullptr);
      director->Toggle();
      scene.menu->PyroObj->activ = true;
      auto watch = std::make_shared<ParticleWatch>();
      scene.cw.world.addSystem([watch](World& w) { watch->look(w); });
      scene.cw.runSeconds(20);
      ASSERT_GT(watch->sparksSeen, 1000);
      EXPECT_LE(double(watch->sparksOff) / double(watch->sparksSeen), 0.01)
          << "sparks off the frame, the worst look " << watch->air.share * 100 << "% at " << watch->air.at << " s";
      EXPECT_LE(watch->air.share, 0.05) << "sparks off the frame at " << watch->air.at << " s: " << watch->air.share * 100
                                        << "% of " << watch->air.count;
    }
}

INSTANTIATE_TEST_SUITE_P(Catalog, ItemFraming,
                         testing::Values("RocketCrackle", "RocketColour", "RocketLight", "RocketRack", "CandleMulti",
                                         "CandleBig", "Spinner", "Flyer", "FlashPowder", "Bengal", "Confetti",
                                         "SmokePot", "FireCracker", "KorsarCracker", "BlackDeathCracker",
                                         "ZhmyhCracker", "Korsar", "BlackDeath", "Zhmyh", "Dynamite", "DynamiteSmall",
                                         "BlackM", "Lenta", "Bug", "CakeFinale", "CakeRandom", "CakeWobble",
                                         "CakeThunder", "CreateMrt"));

}  // namespace
}  // namespace fw::test
