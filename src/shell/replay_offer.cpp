/*
 * Counts how long the scene has been quiet since the item was lit and shows the button once that
 * is long enough. The count grows only on the spaced checks and falls back to zero when a check
 * finds activity, so separate quiet stretches do not add up.
 */
#include "shell/replay_offer.h"

#include "platform/effects/particle_emitter.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "shell/menu.h"
#include "shell/pyrotechnics.h"

namespace fw {
namespace {
// The scene is looked over a few times a second, not every frame.
constexpr float kCheckInterval = 0.25f;
}  // namespace

void ReplayOffer::reflect(TypeBuilder<ReplayOffer>& t) {
  t.base<Component>();
  t.field("menu", &ReplayOffer::menu);
  t.field("button", &ReplayOffer::button);
  t.field("QuietSeconds", &ReplayOffer::QuietSeconds);
  t.method("Replay", &ReplayOffer::Replay);
}

bool ReplayOffer::sceneQuiet() const {
  const Scheduler& s = world().scheduler();
  if (s.pendingCalls() > 0 || s.runningSequences() > 0) return false;
  for (const ParticleEmitter* e : world().componentsOf<ParticleEmitter>())
    if (e->node().activeInHierarchy() && !e->node().isTemplate() && (e->isPlaying() || e->liveCount() > 0))
      return false;
  return true;
}

void ReplayOffer::update() {
  Node* b = button.get();
  if (!b) return;
  const Pyrotechnics* item = menu ? menu->PyroObj.get() : nullptr;
  if (!item || !item->activ) {
    quietFor_ = sinceCheck_ = 0.0f;
    b->setActive(false);
    return;
  }
  sinceCheck_ += dt();
  if (sinceCheck_ < kCheckInterval) return;
  // Adds the time that passed since the last check, not the fixed interval: with frames of 0.1 s
  // the check falls on the third frame and adds 0.3.
  quietFor_ = sceneQuiet() ? quietFor_ + sinceCheck_ : 0.0f;
  sinceCheck_ = 0.0f;
  b->setActive(quietFor_ >= QuietSeconds);
}

void ReplayOffer::Replay() {
  Menu* m = menu.get();
  if (!m || m->PyroIndex < 0) return;
  // `CreatePyro` overwrites `PyroObj`, so the old item has to be destroyed while it can still be
  // reached.
  if (Pyrotechnics* old = m->PyroObj.get()) world().destroy(old->node());
  m->CreatePyro(m->PyroIndex);
  if (Pyrotechnics* fresh = m->PyroObj.get()) fresh->activ = true;
  quietFor_ = sinceCheck_ = 0.0f;
  if (Node* b = button.get()) b->setActive(false);
}

}  // namespace fw
