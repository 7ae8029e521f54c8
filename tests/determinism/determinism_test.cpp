#include <gtest/gtest.h>

#include <cstdio>

#include "app/all_types.h"
#include "game_world.h"
#include "platform/data/scene_data.h"
#include "platform/scene/state_hash.h"
#include "shell/pyrotechnics.h"

namespace fw::test {
namespace {

// Two lit items: one on a fuse whose completion starts a recorder's timed sequence of delayed
// calls, one on the legacy fuse; their fire, smoke and sparks are live particle systems.
constexpr const char* kScene = R"({"templates": [
  {"name": "fire", "components": [{"type": "ParticleEmitter", "config": {
     "main": {"playOnAwake": false, "startLifetime": [0.2, 0.5], "startSpeed": [1, 3], "startSize": 0.05,
              "gravityModifier": 0.3, "simulationSpace": "world"},
     "emission": {"rateOverTime": 120}, "shape": {"type": "cone", "angle": 25, "radius": 0.01}}}]},
  {"name": "smoke", "components": [{"type": "ParticleEmitter", "config": {
     "main": {"playOnAwake": false, "startLifetime": 1.5, "startSpeed": 0.4, "startSize": [0.2, 0.4]},
     "emission": {"rateOverTime": 30}}}]},
  {"name": "Cake", "components": [{"type": "Pyrotechnics", "_height": 0.3}, {"type": "Salvo"}],
   "children": [
     {"name": "Fitil", "components": [
        {"type": "fitil", "_fitFire": {"template": "fire"}, "_fitSmoke": {"template": "smoke"}, "_fitSpeed": 0.8,
         "Wait": 1.0, "iskr_stop": 0.5, "FitilStop": [{"node": ".", "component": "Salvo", "method": "Boom"}]},
        {"type": "SoundSource"}],
      "children": [{"name": "FIT", "scale": [1, 0.6, 1], "components": [{"type": "MeshRenderer", "mesh": "cylinder"}]}]}]},
  {"name": "Old", "components": [{"type": "Pyrotechnics", "_height": 0.2}],
   "children": [{"name": "Fitil", "position": [0, 0.4, 0], "components": [
     {"type": "fitilold", "fit_fire": {"template": "fire"}, "fit_smoke": {"template": "smoke"},
      "fit_speed": [0, -0.5, 0], "Wait": 1.5, "iskr_stop": 1.0}, {"type": "SoundSource"}]}]}
]})";

// Fires three shots from a timed sequence, each a delayed call, each shot a random tilt.
class Salvo : public Component {
  FW_COMPONENT(Salvo)
 public:
  int shots = 0;
  void Boom() { startSequence("Shots", run()); }
  void Shot() {
    ++shots;
    node().rotateSelf({random().range(-5.0f, 5.0f), 0.0f, random().range(-5.0f, 5.0f)});
  }

 private:
  Sequence run() {
    for (int i = 0; i < 3; ++i) {
      invoke("Shot", 0.1);
      co_await seconds(0.25);
    }
    co_await nextFrame();
    shots += 100;
  }
};
void Salvo::reflect(TypeBuilder<Salvo>& t) {
  t.base<Component>();
  t.field("shots", &Salvo::shots);
  t.method("Boom", &Salvo::Boom);
  t.method("Shot", &Salvo::Shot);
}

uint64_t runShow(uint64_t seed, int* shotsOut = nullptr) {
  GameWorld game("determinism", seed);
  TypeRegistry types;
  registerAllTypes(types);
  types.add<Salvo>();
  AssetLibrary assets;
  SceneData data(game.world, types, assets);
  EXPECT_TRUE(data.loadText(kScene, "show.json")) << data.error();
  for (const char* id : {"Cake", "Old"}) {
    Node& n = game.world.instantiate(*data.findTemplate(id), {0, 0.3f, 0}, glm::quat(1, 0, 0, 0));
    game.steps(3);
    n.get<Pyrotechnics>()->onPointerClick();
  }
  game.steps(360);
  if (shotsOut) *shotsOut = game.world.findPath("Cake")->get<Salvo>()->shots;
  return stateHash(game.world);
}

TEST(Determinism, SeededRunHashesToTheRecordedValue) {
  int shots = 0;
  const uint64_t h = runShow(20261223, &shots);
  EXPECT_EQ(shots, 103);  // the fuse's event ran the whole sequence
  EXPECT_EQ(h, runShow(20261223));
  EXPECT_NE(h, runShow(20261224));
  // Recorded from a reference run; any change in timing, order or arithmetic shows here.
  constexpr uint64_t kRecorded = 0x3fa1e89f94e3a9c9ull;
  EXPECT_EQ(h, kRecorded) << "hash 0x" << std::hex << h;
}

}  // namespace
}  // namespace fw::test
