#pragma once
// A benchmark field: the main scene of the shipped data in show mode with chosen show-strip
// items placed through the show controller (lit at once), and the frame with the most
// particles of such a field.
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/content.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/scene_drawing.h"
#include "platform/graphics/screen.h"
#include "platform/input/touch_input.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"
#include "platform/storage/preferences.h"
#include "shell/menu.h"
#include "shell/pyrotechnics.h"
#include "shell/show.h"

namespace fw::bench {

inline constexpr double kDt = 1.0 / 60.0;
inline constexpr int kMainScene = 1;
inline constexpr int kWindow = 60;        // frames timed, centred on the peak
inline constexpr int kScanFrames = 2400;  // 40 s: every item has burnt out by then

// The main scene in show mode with the given show-strip items placed, lit at once.
class ShowField {
 public:
  explicit ShowField(const std::vector<int>& strip) {
    prefsDir_ = std::filesystem::temp_directory_path() / ("fw_show_field_" + std::to_string(::getpid()));
    world_.clock().setFixedFrameTime(kDt);
    world_.setService(std::make_shared<Screen>(Screen{720, 1280}));
    world_.setService(std::make_shared<TouchInput>());
    world_.setService(std::make_shared<Preferences>(prefsDir_ / "prefs"));
    world_.addSystem(stepParticles);
    world_.addSystem(stepAudio);
    drawing_.addContributor(drawParticles);
    content_ = std::make_unique<Content>(world_, Content::defaultDataDir());
    if (!content_->load() || !content_->scenes().loadScene(kMainScene)) {
      std::fprintf(stderr, "show field: %s\n", content_->error().c_str());
      return;
    }
    world_.step();
    Menu* menu = world_.findComponent<Menu>();
    show_ = world_.findComponent<Show>();
    if (!menu || !show_) return;
    menu->GoShow();
    for (int i : strip) show_->InstallPyro(i);
  }
  ~ShowField() {
    world_.clearScene();
    std::error_code ec;
    std::filesystem::remove_all(prefsDir_, ec);
  }
  bool ready() const { return show_ && show_->PyroCount > 0; }
  void step() { world_.step(); }
  void build() { drawing_.build(world_, list_); }
  uint64_t frame() const { return world_.clock().frameCount(); }
  const Show& show() const { return *show_; }
  int64_t particles() const {
    int64_t n = 0;
    for (const ParticleBatch& b : list_.particles) n += int64_t(b.instances.size());
    return n;
  }
  size_t batches() const { return list_.particles.size(); }
  const DrawList& list() const { return list_; }

 private:
  World world_{20261224};
  std::filesystem::path prefsDir_;
  std::unique_ptr<Content> content_;
  SceneDrawing drawing_;
  DrawList list_;
  Show* show_ = nullptr;
};

// This thread's CPU time: the machine may be busy with other work, which wall time would count.
inline double threadSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) + 1e-9 * double(t.tv_nsec);
}

struct Peak {
  uint64_t frame = 0;
  int64_t particles = 0;
};

inline Peak findPeak(const std::vector<int>& strip) {
  ShowField f(strip);
  Peak best;
  if (!f.ready()) return best;
  for (int i = 0; i < kScanFrames; ++i) {
    f.step();
    f.build();
    if (const int64_t n = f.particles(); n > best.particles) best = {f.frame(), n};
  }
  return best;
}

inline std::vector<int> stripIndices(const char* id) {
  ShowField f({});
  std::vector<int> out;
  for (size_t i = 0; i < f.show().Pyrotechnics.size(); ++i)
    if (const Pyrotechnics* p = f.show().Pyrotechnics[i].get(); p && p->node().name() == id) out.push_back(int(i));
  return out;
}

}  // namespace fw::bench
