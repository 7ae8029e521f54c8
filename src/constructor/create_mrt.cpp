/*
 * Fires the ten charges of a constructed battery and plays its sounds. update() waits for
 * Pyrotechnics to become active, then calls Boom() under the guard of Activ, and Boom() starts one
 * Zalp_Event sequence per charge. Each sequence sleeps through its delay, spawns a muzzle flash
 * and a shell, and hands the shell its lifetime, effects and colours from the charge table. When
 * the shell bursts it calls back PlayBoom() with its two effect numbers. start() has to run first,
 * since it looks up Pyro and the screen that program() and variant1() read.
 */
#include "constructor/create_mrt.h"

#include "constructor/create.h"
#include "constructor/crt_mrt_snarad.h"
#include "platform/effects/particle_emitter.h"
#include "platform/graphics/point_light.h"
#include "platform/scene/node.h"
#include "platform/scene/world.h"
#include "platform/sound/sound_source.h"
#include "shell/pyrotechnics.h"

namespace fw {
namespace {

constexpr int kCharges = 10;

}  // namespace

void CreateMrt::reflect(TypeBuilder<CreateMrt>& t) {
  t.base<Component>();
  t.field("Activ", &CreateMrt::Activ);
  t.field("Pyro", &CreateMrt::Pyro);
  t.field("MrtMesh", &CreateMrt::MrtMesh);
  t.field("ShotsPos", &CreateMrt::ShotsPos);
  t.field("ShotsAngle", &CreateMrt::ShotsAngle);
  t.field("Shot", &CreateMrt::Shot);
  t.field("Snarad", &CreateMrt::Snarad);
  t.field("Effects", &CreateMrt::Effects);
  t.field("FlareColor", &CreateMrt::FlareColor);
  t.field("EffectColor", &CreateMrt::EffectColor);
  t.field("BoomAudio", &CreateMrt::BoomAudio);
  t.field("Sh\u043EtAudio", &CreateMrt::ShotAudio);
  t.field("ShotSounds", &CreateMrt::ShotSounds);
  t.field("ShotLight", &CreateMrt::ShotLight);
  t.field("BoomSounds", &CreateMrt::BoomSounds);
  t.field("CrackleSounds", &CreateMrt::CrackleSounds);
  t.field("ShellSounds", &CreateMrt::ShellSounds);
  t.field("Create", &CreateMrt::Create);
  t.method("Boom", &CreateMrt::Boom);
}

void CreateMrt::start() {
  Pyro = get<Pyrotechnics>();
  // If the named node exists but lacks the component, Create is null here as well, and the search
  // below still runs.
  if (Node* screen = world().findByName("Create")) Create = screen->get<fw::Create>();
  // A screen hidden by its parent panel is still the screen the user programmed.
  if (!Create)
    for (fw::Create* c : world().componentsOf<fw::Create>())
      if (!c->node().isTemplate()) {
        Create = c;
        break;
      }
  ShotAudio = get<SoundSource>();
  // The body is picked once here, whereas Zalp_Event asks variant1() again for each shot.
  const size_t body = variant1() ? 1 : 0;
  if (body < MrtMesh.size() && MrtMesh[body])
    world().instantiate(*MrtMesh[body], node().position(), node().rotation(), &node());
  // The upper bound of the integer range is excluded, so the heading is a whole number from 87 to
  // 92 degrees. The body is already a child and turns along.
  node().setEulerAngles({0.0f, float(random().range(87, 93)), 0.0f});
}

void CreateMrt::update() {
  if (Pyro && Pyro->activ && !Activ) {
    Boom();
    Activ = true;
  }
  // At 18 per second a single flash of 3.5 is gone after about 0.19 s.
  if (Activ && ShotLight && ShotLight->intensity > 0.0f) ShotLight->intensity -= 18.0f * dt();
}

void CreateMrt::Boom() {
  if (Pyro && Pyro->AutoZoom) Pyro->Zoom();
  // The start delays are taken now; later edits only reach what is read at each shot.
  const ChargeTable& table = program();
  // Delays are stored in tenths of a second: 25 in the table makes a wait of 2.5 s.
  for (int i = 0; i < kCharges; ++i)
    startSequence("Zalp_Event", Zalp_Event(i, float(table[size_t(i)][ChargeColumn::kStartIn]) / 10.0f));
}

Sequence CreateMrt::Zalp_Event(int i, float Wait) {
  // The jitter can put two charges with the same stored delay up to 0.1 s apart.
  co_await seconds(Wait + random().range(-0.05f, 0.05f));
  const bool tilted = !variant1();
  // Charge 3 uses position 3 in variant 0 and 13 in variant 1. A position missing from the list
  // falls back to the battery's own origin.
  const size_t tube = size_t(tilted ? i : 10 + i);
  const glm::vec3 pos = tube < ShotsPos.size() ? ShotsPos[tube] : glm::vec3(0.0f);
  const float angle = size_t(i) < ShotsAngle.size() ? ShotsAngle[size_t(i)] : 0.0f;
  if (Shot) {
    Node& flash = world().instantiateUnder(Shot->node(), &node());
    flash.setLocalPosition(pos);
    ParticleEmitter* e = flash.get<ParticleEmitter>();
    if (tilted) {
      flash.setLocalEulerAngles({angle, 0.0f, 0.0f});
      if (e) e->main().startRotation.setConstant(angle + 90.0f);
    }
    if (e) e->play();
  }
  if (Snarad) {
    Node& shellNode = world().instantiateUnder(Snarad->node(), &node());
    shellNode.setLocalPosition(pos);
    // The shell gets 90 degrees more than the flash because it flies along its own up axis: an
    // angle of 10 turns the flash by 10 and the shell by 100.
    if (tilted) shellNode.setLocalEulerAngles({angle + 90.0f, 0.0f, 0.0f});
    const ChargeRow& row = program()[size_t(i)];
    const float lifeTime = float(row[ChargeColumn::kLifeTime]) / 10.0f + random().range(-0.08f, 0.08f);
    if (CrtMrtSnarad* shell = shellNode.get<CrtMrtSnarad>())
      shell->CreateBoom(*this, lifeTime, row[ChargeColumn::kEffect1], row[ChargeColumn::kColor1],
                        row[ChargeColumn::kEffect2], row[ChargeColumn::kColor2]);
  }
  // A dim light jumps to 3.5, but one still at 3.0 or more only gains 0.5, so shots in quick
  // succession build up: 3.5, then 4.0 for a second shot in the same frame.
  if (ShotLight) {
    if (ShotLight->intensity < 3.0f)
      ShotLight->intensity = 3.5f;
    else
      ShotLight->intensity += 0.5f;
  }
  playRandom(ShotAudio.get(), ShotSounds, 0, int(ShotSounds.size()));
}

// The two slots are tested separately: 4 and 3 add a sound only as the first effect, 6 only as the
// second.
void CreateMrt::PlayBoom(int E1, int E2) {
  playRandom(BoomAudio.get(), BoomSounds, 0, int(BoomSounds.size()));
  if (E1 == 4)
    startSequence("PlayShell", PlayShell());
  else if (E1 == 3)
    playRandom(BoomAudio.get(), CrackleSounds, 3, 5);
  if (E2 == 6) startSequence("PlayCrackle", PlayCrackle());
}

Sequence CreateMrt::PlayShell() {
  co_await seconds(0.4);
  playRandom(BoomAudio.get(), ShellSounds, 0, int(ShellSounds.size()));
}

Sequence CreateMrt::PlayCrackle() {
  co_await seconds(0.3);
  playRandom(BoomAudio.get(), CrackleSounds, 0, 3);
}

// One clip of entries [from, to) of `clips`; a pick the list does not have plays nothing.
void CreateMrt::playRandom(SoundSource* source, const std::vector<SoundClipPtr>& clips, int from, int to) {
  const int k = random().range(from, to);
  // The list may be shorter than the requested span: with four crackle clips, a pick of 4 out of
  // [3, 5) stays silent.
  if (!source || to <= from || k < 0 || size_t(k) >= clips.size() || !clips[size_t(k)]) return;
  source->playOneShot(clips[size_t(k)]);
}

const ChargeTable& CreateMrt::program() const { return Create ? Create->ZaradsArray : builtInProgram(0); }

bool CreateMrt::variant1() const { return Create && Create->MrtV; }

}  // namespace fw
