/*
 * Boom starts the salvo sequence, which walks the grid of tubes and for each one picks a burst
 * index and then fires. The picked index stays in snaradcount, and is set before the shell is
 * cloned. One muzzle flash emitter, cloned in start, is moved from tube to tube, while each shot
 * gets its own shell clone. The update method fades the light that every shot sets back to full.
 */
#include "aerial/bs.h"

#include <algorithm>

#include "aerial/random_clip.h"
#include "aerial/snarad.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void bs::reflect(TypeBuilder<bs>& t) {
  t.base<Component>();
  // Scene data calls this field "start"; the member needs the underscore because start() is
  // already a method of the class.
  t.field("start", &bs::start_);
  t.field("snaradcount", &bs::snaradcount);
  t.field("zalp", &bs::zalp);
  t.field("ShotNew", &bs::ShotNew);
  t.field("Snarad", &bs::Snarad);
  t.field("z_size", &bs::z_size);
  t.field("x_size", &bs::x_size);
  t.field("y", &bs::y);
  t.field("step", &bs::step);
  t.field("start_x", &bs::start_x);
  t.field("start_z", &bs::start_z);
  t.field("WaitMin", &bs::WaitMin);
  t.field("WaitMax", &bs::WaitMax);
  t.field("RandomZalp", &bs::RandomZalp);
  t.field("End", &bs::End);
  t.field("EndPart", &bs::EndPart);
  t.field("EndMin", &bs::EndMin);
  t.field("EndMax", &bs::EndMax);
  t.field("Zaradi", &bs::Zaradi);
  t.field("ShotSound", &bs::ShotSound);
  t.field("ZaradSound", &bs::ZaradSound);
  t.field("TreskSound", &bs::TreskSound);
  t.field("ShellkSound", &bs::ShellkSound);
  t.field("ShellWait", &bs::ShellWait);
  t.field("ShotAudio", &bs::ShotAudio);
  t.field("ZaradAudio", &bs::ZaradAudio);
  t.field("Svet", &bs::Svet);
  t.field("SvetInt", &bs::SvetInt);
  t.field("SvetZat", &bs::SvetZat);
  t.field("SnaradsNumber", &bs::SnaradsNumber);
  t.field("FiredSnaradsCount", &bs::FiredSnaradsCount);
  t.method("Boom", &bs::Boom);
  t.method("ShellSound", &bs::ShellSound);
}

void bs::start() {
  Node& self = node();
  // Every placed battery faces a slightly different way.
  self.rotateSelf({0.0f, random().range(-30.0f, 30.0f), 0.0f});
  if (Node* light = self.find("Svet")) Svet = light->get<PointLight>();
  if (Node* fuse = self.find("Fitil")) ShotAudio = fuse->get<SoundSource>();
  if (ParticleEmitter* tmpl = zalp.get())
    ShotNew = world().instantiateUnder(tmpl->node(), &self).get<ParticleEmitter>();
  // This equals (z_size + 1) * (x_size + 1), as both sizes count steps and not tubes: 4 and 4 give
  // 4 * 5 + 4 + 1 = 25. It must match the loops in Zalp_Event, or the last shell is not
  // recognised.
  SnaradsNumber = z_size * (x_size + 1) + x_size + 1;
}

void bs::update() {
  if (!start_) return;
  if (PointLight* light = Svet.get(); light && light->intensity > 0.0f)
    light->intensity = std::max(0.0f, light->intensity - SvetZat * dt());
}

void bs::Boom() {
  if (SoundSource* s = ShotAudio.get()) {
    s->spatialBlend = 0.75f;
    s->minDistance = 20.0f;
    s->maxDistance = 250.0f;
  }
  startSequence("Zalp_Event", Zalp_Event());
  start_ = true;
}

void bs::ShellSound() { startSequence("Shell", Shell()); }

Sequence bs::Shell() {
  co_await seconds(ShellWait);
  if (SoundSource* s = ZaradAudio.get()) s->playOneShot(randomClip(random(), ShellkSound));
}

void bs::chooseBurst(bool lastRow) {
  const int count = int(Zaradi.size());
  if (RandomZalp)
    snaradcount = random().range(0, count - 1);  // the last entry is kept for the finale
  else if (count < 2)
    snaradcount = 0;  // one burst only: nothing to take turns with
  else
    snaradcount = snaradcount == count - 2 ? 0 : snaradcount + 1;
  // Comes last so that it overrides either way of choosing for every tube of the final row.
  if (EndPart && lastRow) snaradcount = count - 1;
}

void bs::fire(const glm::vec3& tube) {
  if (PointLight* light = Svet.get()) light->intensity = SvetInt;
  if (ParticleEmitter* flash = ShotNew.get()) {
    flash->node().setLocalPosition(tube);
    flash->play();
  }
  snarad* shell = nullptr;
  if (snarad* tmpl = Snarad.get()) {
    Node& clone = world().instantiateUnder(tmpl->node(), &node());
    clone.setLocalPosition(tube);
    shell = clone.get<snarad>();
  }
  if (SoundSource* s = ShotAudio.get()) s->playOneShot(randomClip(random(), ShotSound));
  FiredSnaradsCount += 1;
  // The count goes up even when no shell could be cloned, so the mark depends on the tube and not
  // on the number of clones.
  if (FiredSnaradsCount == SnaradsNumber && shell) shell->LastSnarad = true;
}

Sequence bs::Zalp_Event() {
  float s = -step;
  for (int n = 0; n <= z_size; ++n) {
    const bool lastRow = n == z_size;
    if (lastRow && End) {
      WaitMin = EndMin;
      WaitMax = EndMax;
    }
    // Both signs flip at each row, which makes the path a serpentine. With start_x 0.6 and step
    // 0.3, the first row runs from -0.6 up to 0.6 and the second from 0.6 back to -0.6. This is
    // why s begins as -step.
    start_x = -start_x;
    s = -s;
    const float z = start_z + step * float(n);
    for (int i = 0; i <= x_size; ++i) {
      chooseBurst(lastRow);
      fire({start_x + s * float(i), y, z});
      co_await seconds(random().range(WaitMin, WaitMax));
    }
    // EndMin and EndMax have two uses: with End set they are the shot delays of the last row,
    // otherwise the pause after each row.
    if (!End) co_await seconds(random().range(EndMin, EndMax));
  }
}

}  // namespace fw
