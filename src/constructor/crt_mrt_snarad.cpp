/*
 * Flies one shell and prepares its burst ahead of time. CreateBoom() clones and colours the flare,
 * smoke and effects at launch, then sets boom. update() moves the shell while LifeTime lasts,
 * after which it runs Boom() and clears the flag. Boom() stops the shell's own emitters, moves the
 * waiting flare to the shell, plays it and reports both effects to the battery for their sounds.
 * Smoke and effects hang under the flare node, so moving and playing that one tree carries them
 * along.
 */
#include "constructor/crt_mrt_snarad.h"

#include "constructor/create_mrt.h"
#include "platform/effects/particle_emitter.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"

namespace fw {
namespace {

// Lookups by an index that came from the charge table, which a preset file may fill with
// anything: an index the palette lacks gives white.
glm::vec4 paletteEntry(const std::vector<glm::vec4>& palette, int i) {
  return (i >= 0 && size_t(i) < palette.size()) ? palette[size_t(i)] : glm::vec4(1.0f);
}

// Nodes without an emitter are passed through, so emitters deeper in the tree still play.
void playTree(Node& n) {
  if (ParticleEmitter* e = n.get<ParticleEmitter>()) e->play();
  for (size_t i = 0; i < n.childCount(); ++i) playTree(*n.child(i));
}

// The rising star's own glow and everything trailing it (sparks, a coloured tail).
void stopTree(Node& n) {
  if (ParticleEmitter* e = n.get<ParticleEmitter>()) e->stop();
  for (size_t i = 0; i < n.childCount(); ++i) stopTree(*n.child(i));
}

constexpr int kTailEffect = 8;
constexpr size_t kTailTemplate = 7;
constexpr float kTailSize = 6.0f;
const glm::vec3 kTailEnd{1.0f, 0.625f, 0.25f};

}  // namespace

void CrtMrtSnarad::reflect(TypeBuilder<CrtMrtSnarad>& t) {
  t.base<Component>();
  t.field("boom", &CrtMrtSnarad::boom);
  t.field("E1", &CrtMrtSnarad::E1);
  t.field("E2", &CrtMrtSnarad::E2);
  t.field("AngleMin", &CrtMrtSnarad::AngleMin);
  t.field("AngleMax", &CrtMrtSnarad::AngleMax);
  t.field("SpeedMin", &CrtMrtSnarad::SpeedMin);
  t.field("SpeedMax", &CrtMrtSnarad::SpeedMax);
  t.field("Decel", &CrtMrtSnarad::Decel);
  t.field("Speed", &CrtMrtSnarad::Speed);
  t.field("AngleX", &CrtMrtSnarad::AngleX);
  t.field("AngleZ", &CrtMrtSnarad::AngleZ);
  t.field("LifeTime", &CrtMrtSnarad::LifeTime);
  t.field("BoomPart", &CrtMrtSnarad::BoomPart);
  t.field("Smoke", &CrtMrtSnarad::Smoke);
  t.field("BoomPartN", &CrtMrtSnarad::BoomPartN);
  t.field("CreateMrt", &CrtMrtSnarad::CreateMrt);
}

void CrtMrtSnarad::CreateBoom(fw::CreateMrt& CrtMrt, float LT, int Eff1, int Clr1, int Eff2, int Clr2) {
  // Must be set before the SetPart() calls below, which reach the templates and palettes through
  // it.
  CreateMrt = &CrtMrt;
  E1 = Eff1;
  E2 = Eff2;
  LifeTime = LT;
  if (BoomPart) {
    // The flare becomes a sibling of the shell, not a child: the flight does not drag it along,
    // and stopTree() on the shell at burst time leaves it alone.
    Node& flare = world().instantiate(BoomPart->node(), {0.0f, -10.0f, 0.0f}, glm::quat(1, 0, 0, 0), node().parent());
    BoomPartN = flare.get<ParticleEmitter>();
  }
  if (BoomPartN) {
    BoomPartN->main().startColor.setColor(paletteEntry(CrtMrt.FlareColor, Clr1));
    if (Smoke) world().instantiateUnder(Smoke->node(), &BoomPartN->node());
    SetPart(Eff1, Clr1);
    // Higher numbers are no bursts. Without this test a 7 would clone the tail template, which
    // sits at index 7 of the same list.
    if (Eff2 <= 6) SetPart(Eff2, Clr2);
  }
  if (Eff2 == kTailEffect) {
    if (ParticleEmitter* own = get<ParticleEmitter>()) {
      own->main().startColor.setColor(paletteEntry(CrtMrt.FlareColor, Clr2));
      own->main().startSizeMultiplier = kTailSize;
    }
    // Removed before the tail is added; in the reverse order, a shell without children would lose
    // its new tail here.
    if (Node* first = node().child(0)) world().destroy(*first);
    if (kTailTemplate < CrtMrt.Effects.size() && CrtMrt.Effects[kTailTemplate]) {
      Node& tail = world().instantiate(CrtMrt.Effects[kTailTemplate]->node(), node().position(),
                                       glm::quat(1, 0, 0, 0), &node());
      if (ParticleEmitter* e = tail.get<ParticleEmitter>()) {
        ColorGradient fade;
        fade.colorKeys = {{0.25f, glm::vec3(paletteEntry(CrtMrt.EffectColor, Clr2))}, {1.0f, kTailEnd}};
        e->colorOverLifetime().enabled = true;
        e->colorOverLifetime().color = fade;
      }
    }
  }
  // Until this is set, update() leaves a shell with no lifetime alone, so one that was not armed
  // never bursts.
  boom = true;
}

// Clr has two meanings: a palette index for most effects, a sprite sheet frame for effect 5, and
// both for effect 4, whose third child takes the frame. A missing template or flare leaves the
// effect out.
void CrtMrtSnarad::SetPart(int Part, int Clr) {
  if (!BoomPartN || Part < 0 || size_t(Part) >= CreateMrt->Effects.size() || !CreateMrt->Effects[size_t(Part)]) return;
  Node& clone = world().instantiateUnder(CreateMrt->Effects[size_t(Part)]->node(), &BoomPartN->node());
  clone.setLocalPosition({0.0f, 0.0f, 0.0f});
  ParticleEmitter* e = clone.get<ParticleEmitter>();
  if (!e) return;
  if (Part == 5) {
    SetFrame(*e, Clr);
    return;
  }
  SetColor(*e, Clr);
  if (Part == 4)
    if (Node* third = clone.child(2))
      if (ParticleEmitter* sparks = third->get<ParticleEmitter>()) SetFrame(*sparks, Clr);
}

void CrtMrtSnarad::SetColor(ParticleEmitter& Part, int Clr) {
  Part.main().startColor.setColor(paletteEntry(CreateMrt->EffectColor, Clr));
}

void CrtMrtSnarad::SetFrame(ParticleEmitter& Part, int Frame) {
  // The start frame is a fraction of the sheet in steps of 1/16: frame 3 becomes 0.1875.
  Part.textureSheet().startFrame.setConstant(float(Frame) * 0.0625f);
}

// Touches none of the fields that CreateBoom() fills, so arming the shell before its first frame
// survives this call.
void CrtMrtSnarad::start() {
  AngleX = random().range(AngleMin, AngleMax);
  AngleZ = random().range(AngleMin, AngleMax);
  Speed = random().range(SpeedMin, SpeedMax);
}

void CrtMrtSnarad::update() {
  if (LifeTime > 0.0f) {
    LifeTime -= dt();
    // Speed has no lower bound: starting at 50 with Decel 20 it reaches zero after 2.5 s, and from
    // then on the shell slides back along its axis.
    Speed -= Decel * dt();
    node().translateSelf({0.0f, Speed * dt(), 0.0f});
    node().rotateSelf({AngleX * dt(), 0.0f, AngleZ * dt()});
  } else if (boom) {
    Boom();
    boom = false;
  }
}

void CrtMrtSnarad::Boom() {
  stopTree(node());
  if (BoomPartN) {
    // Moved before playing, so the first particles already appear at the burst point instead of
    // below the ground.
    BoomPartN->node().setPosition(node().position());
    playTree(BoomPartN->node());
  }
  if (CreateMrt) CreateMrt->PlayBoom(E1, E2);
}

}  // namespace fw
