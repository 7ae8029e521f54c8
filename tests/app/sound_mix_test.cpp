// What every catalog item sounds like, recorded offline as a user would hear it: the menu places
// the item with its camera framing, a tap lights it, the loopback device renders the sound.
// Bursts and bangs are louder than launches, launches louder than fuses; a steady roar lasts as
// long as its effect; a fuse and a lift-off stand clearly over the night's ambience; nothing
// reaches full scale, not even with nine cakes at once in show mode; and the night is never
// dead silent, not even once the item is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "content_world.h"
#include "platform/audio/openal_audio_backend.h"
#include "platform/sound/audio_service.h"
#include "shell/menu.h"
#include "shell/show.h"

namespace fw::test {
namespace {

constexpr int kMainScene = 1;
constexpr double kSeconds = 22.0;

enum class Kind { Fuse, Launch, Bang, Ambience };

Kind kindOf(const std::string& clip) {
  static const std::set<std::string> fuse{"fuse_hiss", "fizz"};
  // Lift-offs and the steady roar of an effect (a spinner's whine, a fountain, a sparkler).
  static const std::set<std::string> launch{"launch_thump", "rocket_whoosh", "whistle_rise", "whistle_fall",
                                            "spin_whine",   "fountain_roar", "candle_fountain", "sparkler_hiss"};
  if (clip == "night_ambience") return Kind::Ambience;
  if (fuse.count(clip)) return Kind::Fuse;
  if (launch.count(clip)) return Kind::Launch;
  return Kind::Bang;
}

// Clips played once (not looped) to accompany an effect for as long as it lasts, until the bang
// or the next shot.
bool isSteady(const std::string& clip) {
  static const std::set<std::string> steady{"spin_whine", "candle_fountain"};
  return steady.count(clip) > 0;
}

double dBFS(double v) { return v > 0.0 ? 20.0 * std::log10(v) : -200.0; }

// The loudest sample of both channels in [from, from + seconds).
double peakIn(const std::vector<float>& stereo, double from, double seconds) {
  const auto begin = size_t(std::max(0.0, from) * kAudioSampleRate) * 2;
  const auto end = std::min(stereo.size(), size_t((from + seconds) * kAudioSampleRate) * 2);
  float peak = 0.0f;
  for (size_t i = begin; i < end; ++i) peak = std::max(peak, std::abs(stereo[i]));
  return dBFS(peak);
}

double rmsIn(const std::vector<float>& stereo, size_t begin, size_t end) {
  double sum = 0.0;
  for (size_t i = begin; i < end; ++i) sum += double(stereo[i]) * stereo[i];
  return dBFS(std::sqrt(sum / double(std::max<size_t>(1, end - begin))));
}

// Loads the main scene with its sound mixed by OpenAL Soft's loopback device, as the app plays
// it, and gives its audio and menu. It skips the test where there is no such device and fails it
// where the scene does not load: the caller returns when HasFatalFailure() or IsSkipped().
void loadWithSound(ContentWorld& cw, std::shared_ptr<AudioService>& audio, Menu*& menu) {
  ASSERT_TRUE(cw.loaded) << cw.content.error();
  OpenALAudioBackend::Options options;
  options.mode = OpenALAudioBackend::Mode::Loopback;
  std::string error;
  auto backend = OpenALAudioBackend::create(options, error);
  if (!backend) GTEST_SKIP() << "no OpenAL Soft loopback device here: " << error;
  audio = std::make_shared<AudioService>(std::move(backend));
  cw.world.setService(audio);
  ASSERT_TRUE(cw.content.scenes().loadScene(kMainScene)) << cw.content.scenes().error();
  menu = cw.world.findComponent<Menu>();
  ASSERT_NE(menu, nullptr);
}

// Steps the world for `seconds` at the fixed frame time, keeping each frame's mix in `pcm`.
void stepAndMix(ContentWorld& cw, AudioService& audio, AudioFrameClock& clock, std::vector<float>& pcm,
                double seconds) {
  for (int i = 0; i < int(seconds / GameWorld::kDt + 0.5); ++i) {
    cw.world.step();
    std::vector<float> block = audio.backend().renderFrames(clock.advance(GameWorld::kDt));
    pcm.insert(pcm.end(), block.begin(), block.end());
  }
}

struct ItemRun {
  const char* id;
  bool fuse, launch, bang;  // which kinds of sound the item makes (launch: lift-off or roar)
};

class ItemSound : public testing::TestWithParam<ItemRun> {};

TEST_P(ItemSound, BangsOverLaunchesOverFusesNoClippingNoSilence) {
  const ItemRun& item = GetParam();
  ContentWorld cw(std::string("sound_") + item.id);
  std::shared_ptr<AudioService> audio;
  Menu* menu = nullptr;
  loadWithSound(cw, audio, menu);
  if (HasFatalFailure() || IsSkipped()) return;
  int index = -1;
  for (size_t i = 0; i < menu->PyroList.size(); ++i)
    if (menu->PyroList[i] && menu->PyroList[i]->node().name() == item.id) index = int(i);
  ASSERT_GE(index, 0) << item.id << " is not in the catalog";

  std::vector<float> pcm;
  AudioFrameClock clock;
  auto run = [&](double seconds) { stepAndMix(cw, *audio, clock, pcm, seconds); };
  menu->CreatePyro(index);
  run(0.6);
  ASSERT_TRUE(menu->PyroObj);
  menu->PyroObj->onPointerClick();
  run(kSeconds);

  // Each sound's level is read from its own stretch of the recording, which starts a frame
  // before the frame that played it (a frame's sound is rendered over that frame).
  std::vector<double> fuses, launches, bangs;
  double fuseRms = -200.0;  // of the first fuse's first second, ambience and all
  double launchRms = -200.0;  // of the first launch's first 0.35 s
  std::string launchClip;
  for (const auto& e : cw.trace.of("sound")) {
    const double t = e["t"].get<double>() - GameWorld::kDt;
    switch (kindOf(e["clip"])) {
      case Kind::Fuse:
        if (fuses.empty())
          fuseRms = rmsIn(pcm, size_t(std::max(0.0, t) * kAudioSampleRate) * 2,
                          std::min(pcm.size(), size_t((t + 1.0) * kAudioSampleRate) * 2));
        fuses.push_back(peakIn(pcm, t, 1.0));
        break;
      case Kind::Launch:
        if (launches.empty()) {
          launchRms = rmsIn(pcm, size_t(std::max(0.0, t) * kAudioSampleRate) * 2,
                            std::min(pcm.size(), size_t((t + 0.35) * kAudioSampleRate) * 2));
          launchClip = e["clip"].get<std::string>();
        }
        launches.push_back(peakIn(pcm, t, 0.35));
        break;
      case Kind::Bang: bangs.push_back(peakIn(pcm, t, 0.6)); break;
      case Kind::Ambience: break;
    }
  }
  ASSERT_EQ(!fuses.empty(), item.fuse);
  ASSERT_EQ(!launches.empty(), item.launch);
  ASSERT_EQ(!bangs.empty(), item.bang);
  // The first fuse and launch stand alone; a battery's later launches overlap earlier bursts.
  // Bursts: the median, so one that a neighbour drowns out does not decide.
  std::sort(bangs.begin(), bangs.end());
  const double fuse = fuses.empty() ? -200.0 : fuses.front();
  const double launch = launches.empty() ? -200.0 : launches.front();
  const double bang = bangs.empty() ? -200.0 : bangs[bangs.size() / 2];
  if (item.bang) {
    EXPECT_GT(bang, -9.0) << "bursts and bangs are loud";
    EXPECT_GE(bang - fuse, 10.0) << "bang " << bang << " dBFS, fuse " << fuse;
    EXPECT_GE(bang - launch, 3.0) << "bang " << bang << " dBFS, launch " << launch;
  }
  if (item.launch) {
    EXPECT_GE(launch - fuse, 2.0) << "launch " << launch << " dBFS, fuse " << fuse;
  }
  if (item.fuse) {
    EXPECT_LT(fuse, -15.0) << "a fuse hisses quietly";
  }

  // A steady roar lasts until the item's next sound (or the end of the run): no gap in it.
  const auto sounds = cw.trace.of("sound");
  for (size_t i = 0; i < sounds.size(); ++i) {
    if (!isSteady(sounds[i]["clip"])) continue;
    double until = double(pcm.size() / 2) / kAudioSampleRate;
    for (size_t j = i + 1; j < sounds.size(); ++j)
      if (kindOf(sounds[j]["clip"]) != Kind::Ambience) {
        until = sounds[j]["t"].get<double>();
        break;
      }
    for (double t = sounds[i]["t"].get<double>() + 0.1; t + 0.5 <= until; t += 0.5)
      EXPECT_GT(rmsIn(pcm, size_t(t * kAudioSampleRate) * 2, size_t((t + 0.5) * kAudioSampleRate) * 2), -40.0)
          << sounds[i]["clip"] << " has gone quiet " << t - sounds[i]["t"].get<double>() << " s in, "
          << until - t << " s before the item's next sound";
  }

  const double peak = peakIn(pcm, 0.0, 1e9);
  EXPECT_LT(peak, -0.1) << "nothing reaches full scale";
  // Half-second stretches from the tap on: never dead silence.
  const size_t half = kAudioSampleRate;  // half a second of stereo samples
  double quietest = 0.0;
  for (size_t at = size_t(0.6 * kAudioSampleRate) * 2; at + half <= pcm.size(); at += half)
    quietest = std::min(quietest, rmsIn(pcm, at, at + half));
  EXPECT_GT(quietest, -60.0) << "the quietest half second";
  // The night's ambience is the quietest stretch; a burning fuse stands clearly over it.
  if (item.fuse) {
    EXPECT_GE(fuseRms - quietest, 6.0) << "fuse " << fuseRms << " dBFS RMS over a night of " << quietest;
  }
  // So does a lift-off, heard from wherever the camera has gone by then; the sparkler's hiss
  // lasts its whole run and is itself the quietest stretch.
  if (item.launch && launchClip != "sparkler_hiss") {
    EXPECT_GE(launchRms - quietest, 6.0) << launchClip << " " << launchRms << " dBFS RMS over a night of " << quietest;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Catalog, ItemSound,
    testing::Values(ItemRun{"RocketCrackle", true, true, true}, ItemRun{"RocketColour", true, true, true},
                    ItemRun{"RocketLight", true, true, true}, ItemRun{"RocketRack", true, true, true},
                    ItemRun{"CandleMulti", true, true, true}, ItemRun{"CandleBig", true, true, true},
                    ItemRun{"Spinner", true, true, true}, ItemRun{"Flyer", true, false, true},
                    ItemRun{"FlashPowder", true, false, true}, ItemRun{"Bengal", false, true, false},
                    ItemRun{"Confetti", false, false, true}, ItemRun{"SmokePot", true, true, false},
                    ItemRun{"FireCracker", true, false, true}, ItemRun{"KorsarCracker", true, false, true},
                    ItemRun{"BlackDeathCracker", true, false, true}, ItemRun{"ZhmyhCracker", true, false, true},
                    ItemRun{"Korsar", true, false, true}, ItemRun{"BlackDeath", true, false, true},
                    ItemRun{"Zhmyh", true, false, true}, ItemRun{"Dynamite", true, false, true},
                    ItemRun{"DynamiteSmall", true, false, true}, ItemRun{"BlackM", true, true, true},
                    ItemRun{"Lenta", true, false, true}, ItemRun{"Bug", true, true, true},
                    ItemRun{"CakeFinale", true, true, true}, ItemRun{"CakeRandom", true, true, true},
                    ItemRun{"CakeWobble", true, true, true}, ItemRun{"CakeThunder", true, true, true},
                    ItemRun{"CreateMrt", false, true, true}),
    [](const testing::TestParamInfo<ItemRun>& i) { return std::string(i.param.id); });

// Nine of the loudest battery fired at once sum far past full scale; the master bus holds them
// under it, and their bursts still stand over their lift-offs.
TEST(ShowSound, NineCakesAtOnceStayUnderFullScale) {
  ContentWorld cw("sound_show_nine_cakes");
  std::shared_ptr<AudioService> audio;
  Menu* menu = nullptr;
  loadWithSound(cw, audio, menu);
  if (HasFatalFailure() || IsSkipped()) return;
  menu->GoShow();
  Show* show = cw.world.findComponent<Show>();
  ASSERT_NE(show, nullptr);

  std::vector<float> pcm;
  AudioFrameClock clock;
  auto run = [&](double seconds) { stepAndMix(cw, *audio, clock, pcm, seconds); };
  run(0.2);
  int cake = -1;
  for (size_t i = 0; i < show->Pyrotechnics.size(); ++i)
    if (show->Pyrotechnics[i] && show->Pyrotechnics[i]->node().name() == "CakeFinale") cake = int(i);
  ASSERT_GE(cake, 0);
  for (int i = 0; i < Show::kCells; ++i) show->InstallPyro(cake);
  run(18.0);

  float loudest = 0.0f;
  for (float v : pcm) loudest = std::max(loudest, std::abs(v));
  EXPECT_LT(loudest * 32767.0f, 32766.5f) << "a sample at full scale";
  EXPECT_LT(dBFS(loudest), -0.5);

  std::vector<double> launches, bangs;
  for (const auto& e : cw.trace.of("sound")) {
    const double t = e["t"].get<double>() - GameWorld::kDt;
    if (kindOf(e["clip"]) == Kind::Launch) launches.push_back(peakIn(pcm, t, 0.35));
    if (kindOf(e["clip"]) == Kind::Bang) bangs.push_back(peakIn(pcm, t, 0.6));
  }
  ASSERT_FALSE(launches.empty());
  ASSERT_FALSE(bangs.empty());
  // The first lift-offs stand alone; the bursts are taken at their median.
  std::sort(bangs.begin(), bangs.end());
  EXPECT_GE(bangs[bangs.size() / 2] - launches.front(), 3.0)
      << "bursts " << bangs[bangs.size() / 2] << " dBFS, launch " << launches.front();
}

}  // namespace
}  // namespace fw::test
