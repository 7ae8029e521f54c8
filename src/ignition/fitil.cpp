/*
 * Burns a fuse down and tells its listeners when it is done. start builds the flame and smoke
 * under the fuse and places them from the mesh's length; update waits until the item is active,
 * starts the effects once, then shortens the mesh and lowers the flame with it. When the length is
 * used up it schedules FireStop and FitStop, and FitStop raises the event. The mesh's Y scale is
 * the one record of how much fuse is left.
 */
#include "ignition/fitil.h"

#include "platform/graphics/mesh_renderer.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "shell/pyrotechnics.h"

namespace fw {

void fitil::reflect(TypeBuilder<fitil>& t) {
  t.base<Component>();
  t.field("_fitFire", &fitil::_fitFire);
  t.field("_fitSmoke", &fitil::_fitSmoke);
  t.field("_fitSpeed", &fitil::_fitSpeed);
  t.field("randomang", &fitil::randomang);
  t.field("Wait", &fitil::Wait);
  t.field("iskr_stop", &fitil::iskr_stop);
  t.field("fireangle", &fitil::fireangle);
  t.field("FitStart", &fitil::FitStart);
  t.field("check", &fitil::check);
  t.field("Play", &fitil::Play);
  t.field("fire", &fitil::fire);
  t.field("smoke", &fitil::smoke);
  t.field("Fitobj", &fitil::Fitobj);
  t.field("Fitobjtrns", &fitil::Fitobjtrns);
  t.field("Sound", &fitil::Sound);
  t.field("fit_stop", &fitil::fit_stop);
  t.field("SetPyro", &fitil::SetPyro);
  t.field("Pyro", &fitil::Pyro);
  t.field("StartFireY", &fitil::StartFireY);
  t.field("StartSmokeY", &fitil::StartSmokeY);
  t.field("FitilStop", &fitil::FitilStop);
  t.method("FireStop", &fitil::FireStop);
  t.method("FitStop", &fitil::FitStop);
}

void fitil::start() {
  Node& self = node();
  Fitobj = self.child(0);
  Fitobjtrns = Fitobj;
  const float L = Fitobj ? Fitobj->localScale().y : 0.0f;
  if (Fitobj)
    if (MeshRenderer* mr = Fitobj->get<MeshRenderer>()) {
      // Mat is borrowed from the renderer and not owned here. The tiling follows the length so
      // that the texture keeps its density: a scale of 2 gives 0.5, and 1 gives 0.25.
      Mat = &mr->material();
      Mat->tiling = {1.0f, 0.25f * L};
    }
  Sound = self.get<SoundSource>();
  if (ParticleEmitter* tmpl = _fitFire.get()) {
    fire = world().instantiateUnder(tmpl->node(), &self).get<ParticleEmitter>();
    // The tip lies at a quarter of the Y scale: with a scale of 1 and the default offset the flame
    // sits at 0.265. update moves it by the same factor, so the two must change together.
    fire->node().setLocalPosition({0.0f, 0.25f * L + StartFireY, 0.0f});
    fire->main().startRotation.setConstant(fireangle);
  }
  if (ParticleEmitter* tmpl = _fitSmoke.get()) {
    smoke = world().instantiateUnder(tmpl->node(), &self).get<ParticleEmitter>();
    const float y = fire ? fire->node().localPosition().y : 0.0f;
    smoke->node().setLocalPosition({0.0f, y + StartSmokeY, 0.0f});
  }
  const float a = random().range(-randomang, randomang);
  const float b = random().range(-randomang, randomang);
  self.rotateSelf({a, 0.0f, b});
  // A Pyro that is already set is kept. With SetPyro off and no Pyro, the fuse burns only if Play
  // is set by other means.
  if (!Pyro && SetPyro) {
    Pyro = self.getInParent<Pyrotechnics>();
    // Nine items burning at once in show mode: light the fire per vertex.
    if (Pyro && Pyro->ShowMode && fire)
      if (Node* lightNode = fire->node().child(1))
        if (PointLight* light = lightNode->get<PointLight>()) light->renderMode = LightRenderMode::PerVertex;
  }
}

void fitil::update() {
  if (!Play) {
    // Returns even in the frame that sets Play, so the effects start in the next update.
    if (Pyro && Pyro->activ) Play = true;
    return;
  }
  if (!FitStart) {
    if (fire) fire->play();
    if (smoke) smoke->play();
    if (Sound) Sound->play();
    FitStart = true;
  }
  Node* mesh = Fitobjtrns.get();
  // Without a mesh the length reads 0, so the fuse counts as burnt out as soon as it has been lit.
  const float L = mesh ? mesh->localScale().y : 0.0f;
  if (L > 0.01f) {
    const glm::vec3 s = mesh->localScale();
    const float newL = L - _fitSpeed * dt();
    mesh->setLocalScale({s.x, newL, s.z});
    if (Mat) Mat->tiling = {1.0f, 0.25f * newL};
    if (fire) {
      // At a speed of 0.5 and dt 0.02 the scale loses 0.01 and the flame drops 0.0025, which keeps
      // it on the tip.
      const float y = fire->node().localPosition().y - 0.25f * _fitSpeed * dt();
      fire->node().setLocalPosition({0.0f, y, 0.0f});
      if (smoke) smoke->node().setLocalPosition({0.0f, y + StartSmokeY, 0.0f});
    }
  } else if (!fit_stop) {
    // Both delays run from the same moment: with the defaults the sparks end after 2 seconds and
    // the smoke and event follow at 3. `fit_stop` keeps later frames from scheduling them again.
    invoke("FireStop", iskr_stop);
    invoke("FitStop", Wait);
    if (Fitobj)
      if (MeshRenderer* mr = Fitobj->get<MeshRenderer>()) mr->setEnabled(false);
    fit_stop = true;
  }
}

void fitil::FireStop() {
  // The hiss goes on, quieter and higher, until FitStop ends it.
  if (SoundSource* s = Sound.get()) {
    s->volume *= 0.5f;
    s->pitch = 1.5f;
  }
  if (fire) fire->stop();
  if (Pyro && Pyro->AutoZoom) Pyro->Zoom();
}

void fitil::FitStop() {
  if (smoke) smoke->stop();
  if (SoundSource* s = Sound.get()) {
    s->stop();
    s->volume = 1.0f;
    s->pitch = 1.0f;
  }
  // Raised last, so the fuse's smoke and sound have been told to stop before the listeners are
  // called.
  FitilStop.raise("FitilStop", *this);
}

}  // namespace fw
