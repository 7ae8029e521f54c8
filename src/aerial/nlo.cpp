#include "aerial/nlo.h"

#include "aerial/emitter_clone.h"
#include "platform/graphics/mesh_renderer.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {

void NLO::reflect(TypeBuilder<NLO>& t) {
  t.base<Component>();
  t.field("Fitils", &NLO::Fitils);
  t.field("Fire", &NLO::Fire);
  t.field("Fires", &NLO::Fires);
  t.field("FitilLenght", &NLO::FitilLenght);
  t.field("Smoke", &NLO::Smoke);
  t.field("VzletFire", &NLO::VzletFire);
}

void NLO::start() {
  node().rotateSelf({0.0f, float(random().range(-30, 30)), 0.0f});
  shareFuseMaterial();
  for (int i = 0; i < kFuses; ++i) {
    const float a = 45.0f * float(i);
    if (ParticleEmitter* flame = cloneEmitterUnder(world(), Fire.get(), node())) {
      flame->node().setLocalPosition({0.0f, 0.25f, 0.0f});
      flame->node().setLocalEulerAngles({1.0f, a, 0.0f});
      if (size_t(i) < Fires.size()) Fires[size_t(i)] = flame;
    }
    if (ParticleEmitter* smoke = Smoke.get())
      if (ParticleEmitter* lift = cloneEmitterUnder(world(), VzletFire.get(), smoke->node())) {
        Node& n = lift->node();
        n.setLocalPosition({-1.675f, -0.25f, 0.25f});
        n.setLocalEulerAngles({30.0f, 0.0f, 0.0f});
        n.rotateAround(smoke->node().position(), {0.0f, 1.0f, 0.0f}, a);
      }
  }
}

void NLO::shareFuseMaterial() {
  MeshRenderer* first = !Fitils.empty() && Fitils[0] ? Fitils[0]->get<MeshRenderer>() : nullptr;
  if (!first) return;
  Mat = &first->material();
  Mat->tiling = {1.0f, FitilLenght * 0.25f};
  const MaterialPtr shared = first->materials[0];
  for (size_t i = 1; i < Fitils.size() && i < size_t(kFuses); ++i)
    if (MeshRenderer* r = Fitils[i] ? Fitils[i]->get<MeshRenderer>() : nullptr) {
      if (r->materials.empty())
        r->materials.push_back(shared);
      else
        r->materials[0] = shared;
    }
}

}  // namespace fw
