/*
 * Burns a fuse by sliding its whole node instead of shrinking a mesh. start only tilts the node
 * and finds its sound; the flame and smoke are made in the first update that finds the parent item
 * active. From then on update moves the node until a local coordinate reaches `fitil_depth`, and
 * then uses `Wait` itself as the countdown for the two endings, each guarded by its own flag.
 */
#include "ignition/fitilold.h"

#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "shell/pyrotechnics.h"

namespace fw {

void fitilold::reflect(TypeBuilder<fitilold>& t) {
  t.base<Component>();
  t.field("fit_fire", &fitilold::fit_fire);
  t.field("fit_smoke", &fitilold::fit_smoke);
  t.field("fit_speed", &fitilold::fit_speed);
  t.field("Wait", &fitilold::Wait);
  t.field("iskr_stop", &fitilold::iskr_stop);
  t.field("fitil_depth", &fitilold::fitil_depth);
  t.field("randomang", &fitilold::randomang);
  t.field("pipka", &fitilold::pipka);
  t.field("fireangle", &fitilold::fireangle);
  t.field("fit", &fitilold::fit);
  t.field("zal", &fitilold::zal);
  t.field("anglex", &fitilold::anglex);
  t.field("anglez", &fitilold::anglez);
  t.field("fit_stop", &fitilold::fit_stop);
  t.field("fire", &fitilold::fire);
  t.field("smoke", &fitilold::smoke);
  t.field("Sound", &fitilold::Sound);
}

void fitilold::start() {
  Sound = get<SoundSource>();
  anglex = random().range(-randomang, randomang);
  anglez = random().range(-randomang, randomang);
  node().rotateSelf({anglex, 0.0f, anglez});
}

void fitilold::update() {
  Pyrotechnics* item = node().getInParent<Pyrotechnics>();
  if (!item || !item->activ) return;
  Node& self = node();
  if (!fit) {
    if (ParticleEmitter* tmpl = fit_fire.get()) {
      fire = world().instantiateUnder(tmpl->node(), &self).get<ParticleEmitter>();
      fire->node().setLocalPosition({0.0f, 0.265f, 0.0f});
      fire->main().startRotation.setConstant(fireangle);
    }
    if (ParticleEmitter* tmpl = fit_smoke.get()) {
      smoke = world().instantiateUnder(tmpl->node(), &self).get<ParticleEmitter>();
      smoke->node().setLocalPosition({0.0f, 0.3f, 0.0f});
    }
    if (fire) fire->play();
    if (smoke) smoke->play();
    if (Sound) Sound->play();
    fit = true;
  }
  // `pipka` picks the coordinate and its direction: 0 burns while y is above the depth, 1 while y
  // is below it, 2 while x is above it. The sign of fit_speed must agree, or the depth is not
  // reached. With another value the node stays put and Wait does not count.
  if (pipka == 0 || pipka == 1 || pipka == 2) {
    auto coord = [&] { return pipka == 2 ? self.localPosition().x : self.localPosition().y; };
    const bool burning = pipka == 1 ? coord() < fitil_depth : coord() > fitil_depth;
    if (burning) self.translateSelf(fit_speed * dt());
    // coord reads the position again after the move, so the countdown can begin in the same frame:
    // with pipka 0 and depth 0.151, a step of -0.01 from 0.155 gives 0.145, which is burnt out.
    const bool burntOut = pipka == 1 ? coord() >= fitil_depth : coord() <= fitil_depth;
    if (burntOut) {
      Wait -= dt();
      // With the defaults the sparks stop about one second after burning out, when Wait drops from
      // 3 to below 2.
      if (Wait < iskr_stop && !zal) {
        if (SoundSource* s = Sound.get()) {
          s->volume *= 0.5f;
          s->pitch = 1.5f;
        }
        if (fire) fire->stop();
        zal = true;
      }
    }
  }
  if (Wait <= 0.0f && !fit_stop) {
    if (smoke) smoke->stop();
    if (SoundSource* s = get<SoundSource>()) {
      s->stop();
      s->volume = 1.0f;
      s->pitch = 1.0f;
    }
    fit_stop = true;
  }
}

}  // namespace fw
