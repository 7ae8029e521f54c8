// synth_preview: builds every sound recipe and writes each clip as a mono WAV, with the numbers
// that let a person check a sound without hearing it.
//
//   synth_preview [--data DIR] [--out DIR] [--seed N] [--repeat N] [--only NAME] [--mix]
//
// --mix also renders OUT/mix.wav: a short night scene (fuse, launch, whistle, reports, crackle,
// fountain, far booms) played through sound sources on the OpenAL Soft loopback device at 60
// frames a second, with the listener 45 units from the items — the path a headless run takes.
//
// Prints per clip: duration, peak, RMS and spectral centroid, then the RMS level (dBFS) of
// successive windows — 0-50 ms, 50-250 ms, 0.25-0.5 s, 0.5-1 s, 1-2 s, 2 s-end — to read attack,
// body and tail, and the total synthesis time (best of --repeat runs).
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/audio/audio_source.h"
#include "platform/audio/one_shot_pool.h"
#include "platform/audio/openal_audio_backend.h"
#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_library.h"
#include "platform/audio/sound_synth.h"
#include "platform/audio/wav_writer.h"

namespace {

// One cue of the demo scene: at `time`, `clip` plays on source `source` (a one-shot unless loop).
struct Cue {
  double time;
  int source;
  const char* clip;
  bool loop = false;
  double stopAt = 0.0;  // loops: when they stop
};

int renderMix(const fw::SoundLibrary& lib, const std::filesystem::path& path) {
  std::string error;
  fw::OpenALAudioBackend::Options o;
  o.mode = fw::OpenALAudioBackend::Mode::Loopback;
  auto al = fw::OpenALAudioBackend::create(o, error);
  if (!al) {
    std::fprintf(stderr, "mix: %s\n", error.c_str());
    return 1;
  }
  fw::OneShotPool pool(*al, 48);
  fw::AudioListener ear;
  ear.position = {0.0f, 3.0f, -45.0f};  // the camera 45 units behind the items, facing them
  al->setListener(ear);
  // Sources: 0 a fuse on the ground, 1 the launch tube, 2 a shell bursting high up to the left,
  // 3 one to the right, 4 a fountain to the right, 5 a firecracker belt, 6 far away.
  struct Place {
    glm::vec3 pos;
    float blend, minD, maxD;
  };
  const Place places[] = {{{0, 0.2f, 0}, 1.0f, 5, 200},    {{0, 0.5f, 0}, 0.75f, 20, 250},
                          {{-25, 60, 10}, 0.75f, 20, 250}, {{30, 70, 0}, 0.75f, 20, 250},
                          {{12, 0.5f, 4}, 0.75f, 20, 90},  {{-6, 0.1f, 0}, 1.0f, 20, 400},
                          {{0, 80, 400}, 1.0f, 20, 500}};
  std::vector<std::unique_ptr<fw::AudioSource>> src;
  for (const Place& p : places) {
    auto s = std::make_unique<fw::AudioSource>(*al, pool);
    s->setPosition(p.pos);
    s->setSpatialBlend(p.blend);
    s->setMinDistance(p.minD);
    s->setMaxDistance(p.maxD);
    src.push_back(std::move(s));
  }
  std::vector<Cue> cues = {
      {0.0, 0, "fuse_hiss", true, 2.5}, {2.6, 1, "launch_thump"},   {2.65, 1, "whistle_rise"},
      {4.6, 2, "bang_a"},               {5.2, 1, "launch_thump"},   {6.6, 3, "crackle_burst"},
      {7.0, 1, "launch_thump"},         {8.3, 2, "bang_c"},         {8.9, 2, "shell_report"},
      {9.5, 4, "fountain_roar", true, 14.0}, {10.0, 5, "firecracker_pop"}, {10.25, 5, "firecracker_pop_b"},
      {10.4, 5, "firecracker_pop"},     {10.7, 5, "firecracker_pop_b"}, {11.0, 6, "far_boom"},
      {12.0, 1, "rocket_whoosh"},       {13.5, 3, "flash_bang"},    {14.5, 5, "dynamite_blast"}};
  fw::WavWriter wav;
  if (!wav.open(path)) {
    std::fprintf(stderr, "mix: %s\n", wav.error().c_str());
    return 1;
  }
  fw::AudioFrameClock clock;
  const double dt = 1.0 / 60.0, length = 19.0;
  std::size_t next = 0;
  for (int frame = 0; frame * dt < length; ++frame) {
    double t = frame * dt;
    for (; next < cues.size() && cues[next].time <= t + 1e-9; ++next) {
      const Cue& c = cues[next];
      fw::SoundClipPtr clip = lib.find(c.clip);
      if (!clip) {
        std::fprintf(stderr, "mix: no clip %s\n", c.clip);
        continue;
      }
      if (c.loop) {
        src[c.source]->setClip(clip);
        src[c.source]->setLoop(true);
        src[c.source]->play();
      } else {
        src[c.source]->playOneShot(clip);
      }
    }
    for (const Cue& c : cues)
      if (c.loop && c.stopAt > 0.0 && t >= c.stopAt && t < c.stopAt + dt) src[c.source]->stop();
    al->update(static_cast<float>(dt));
    wav.write(al->renderFrames(clock.advance(dt)));
  }
  if (!wav.close()) {
    std::fprintf(stderr, "mix: %s\n", wav.error().c_str());
    return 1;
  }
  std::printf("mix: %.1f s through %s written to %s (%d OpenAL errors)\n", clock.seconds(),
              al->deviceDescription().c_str(), path.string().c_str(), al->errorCount());
  src.clear();
  return 0;
}

int usage(const char* why) {
  std::fprintf(stderr, "synth_preview: %s\nusage: synth_preview [--data DIR] [--out DIR] [--seed N] [--repeat N] [--only NAME] [--mix]\n", why);
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  std::filesystem::path data = FW_DEFAULT_SOUNDS_DIR;
  std::filesystem::path out = "out/synth_preview";  // out*/ is ignored by git
  uint64_t seed = 0;
  int repeat = 3;
  std::string only;
  bool mix = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
    const char* v = nullptr;
    if (a == "--data" && (v = value())) data = v;
    else if (a == "--out" && (v = value())) out = v;
    else if (a == "--seed" && (v = value())) seed = std::strtoull(v, nullptr, 10);
    else if (a == "--repeat" && (v = value())) repeat = std::max(1, std::atoi(v));
    else if (a == "--only" && (v = value())) only = v;
    else if (a == "--mix") mix = true;
    else return usage(("unknown or incomplete argument: " + a).c_str());
  }

  fw::RecipeSet set = fw::loadSoundRecipes(data);
  for (const auto& e : set.errors) std::fprintf(stderr, "error: %s\n", e.c_str());
  if (set.recipes.empty()) return usage("no recipes loaded");

  // Time the whole set as the engine builds it at load time; best of N to skip cold caches.
  double best = 1e9;
  std::size_t totalFrames = 0;
  for (int r = 0; r < repeat; ++r) {
    auto t0 = std::chrono::steady_clock::now();
    totalFrames = 0;
    for (const auto& rec : set.recipes) totalFrames += fw::synthesizeClip(rec, fw::recipeSeed(rec, seed)).frameCount();
    best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }

  std::filesystem::create_directories(out);
  std::printf("%-18s %5s %5s %6s %8s | %6s %6s %6s %6s %6s %6s  dBFS %s\n", "clip", "dur s", "peak", "rms",
              "centr Hz", "0-50ms", "-250ms", "-0.5s", "-1s", "-2s", "2s-", "loop");
  for (const auto& rec : set.recipes) {
    if (!only.empty() && rec.name != only) continue;
    fw::SoundClip clip = fw::synthesizeClip(rec, fw::recipeSeed(rec, seed));
    fw::ClipStats st = fw::analyseClip(clip);
    const double edges[] = {0.0, 0.05, 0.25, 0.5, 1.0, 2.0, 1e9};
    std::printf("%-18s %5.2f %5.3f %6.3f %8.0f |", clip.name.c_str(), st.duration, st.peak, st.rms,
                st.spectralCentroid);
    for (int w = 0; w < 6; ++w) {
      float r = fw::rmsBetween(clip, edges[w], edges[w + 1]);
      if (r > 0.0f) std::printf(" %6.1f", 20.0 * std::log10(r));
      else std::printf(" %6s", "-");
    }
    std::printf("       %s\n", clip.loopable ? "yes" : "");
    std::string err;
    if (!fw::writeWavFile(out / (clip.name + ".wav"), clip.toInt16(), 1, fw::kAudioSampleRate, &err))
      std::fprintf(stderr, "error: %s\n", err.c_str());
  }
  std::printf("\n%zu clips, %.2f s of audio, synthesised in %.1f ms (best of %d, one core)\n", set.recipes.size(),
              static_cast<double>(totalFrames) / fw::kAudioSampleRate, best * 1000.0, repeat);
  if (mix) {
    fw::SoundLibrary lib = fw::SoundLibrary::load(data, seed);
    if (renderMix(lib, out / "mix.wav") != 0) return 1;
  }
  return set.errors.empty() ? 0 : 1;
}
