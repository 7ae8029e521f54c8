// Clip synthesis: repeatable from a seed, and every shipped recipe sounds like what it is named
// after, checked by measurement (levels over time, pitch by zero crossings, brightness).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "audio_test_util.h"
#include "platform/audio/sound_library.h"
#include "platform/audio/sound_synth.h"
#include "platform/core/log.h"
#include "temp_folder.h"

namespace fw {
namespace {

const SoundLibrary& library() {
  static const SoundLibrary lib = SoundLibrary::load(FW_SOUNDS_DIR);
  return lib;
}

const RecipeSet& recipes() {
  static const RecipeSet set = loadSoundRecipes(FW_SOUNDS_DIR);
  return set;
}

SoundClipPtr clip(const char* name) {
  SoundClipPtr c = library().find(name);
  EXPECT_TRUE(c) << "no clip named " << name;
  return c;
}

double zeroCrossingRate(const SoundClip& c, double begin, double end) {
  auto a = static_cast<std::size_t>(begin * kAudioSampleRate), b = static_cast<std::size_t>(end * kAudioSampleRate);
  b = std::min(b, c.samples.size());
  int n = 0;
  for (std::size_t i = a + 1; i < b; ++i) n += (c.samples[i - 1] < 0.0f) != (c.samples[i] < 0.0f);
  return n / (end - begin);
}

// Onsets of an envelope follower crossing `threshold` upwards, at least 3 ms apart.
int countTransients(const SoundClip& c, double begin, double end, float threshold) {
  auto a = static_cast<std::size_t>(begin * kAudioSampleRate), b = static_cast<std::size_t>(end * kAudioSampleRate);
  b = std::min(b, c.samples.size());
  const float release = std::exp(-1.0f / (0.002f * kAudioSampleRate));
  float env = 0.0f;
  bool above = false;
  std::size_t last = 0;
  int count = 0;
  for (std::size_t i = a; i < b; ++i) {
    env = std::max(std::fabs(c.sample(i)), env * release);
    if (!above && env > threshold && i - last > kAudioSampleRate * 3 / 1000) {
      ++count;
      last = i;
    }
    above = env > threshold;
  }
  return count;
}

TEST(SoundSynth, SameRecipeAndSeedGiveIdenticalSamples) {
  ASSERT_FALSE(recipes().recipes.empty());
  for (const SoundRecipe& r : recipes().recipes) {
    SoundClip a = synthesizeClip(r, 1234), b = synthesizeClip(r, 1234);
    EXPECT_EQ(a.hash(), b.hash()) << r.name;
    EXPECT_EQ(a.samples, b.samples) << r.name;
  }
}

TEST(SoundSynth, DifferentSeedsGiveDifferentSamples) {
  for (const SoundRecipe& r : recipes().recipes) {
    EXPECT_NE(synthesizeClip(r, 1).hash(), synthesizeClip(r, 2).hash()) << r.name;
  }
}

TEST(SoundSynth, SeedComesFromTheRecipeOrItsName) {
  SoundRecipe a;
  a.name = "a";
  SoundRecipe b = a;
  b.name = "b";
  EXPECT_NE(recipeSeed(a), recipeSeed(b));
  EXPECT_EQ(recipeSeed(a), recipeSeed(a));
  a.seed = 42;
  b.seed = 42;
  EXPECT_EQ(recipeSeed(a), recipeSeed(b));
  EXPECT_NE(recipeSeed(a, 0), recipeSeed(a, 7));  // a run's base seed varies every clip
}

TEST(SoundSynth, EditingOneLayerLeavesTheOthersRandomnessAlone) {
  // Each layer draws from its own stream: changing layer 1's gain must not reshuffle layer 0.
  std::string error;
  auto r = parseSoundRecipe(R"({"duration": 0.2, "peak": 1, "fade_out": 0,
      "layers": [ {"type": "noise"}, {"type": "noise", "start": 0.1, "gain": 0.5} ]})",
                            "two_layers.json", error);
  ASSERT_TRUE(r) << error;
  SoundRecipe r2 = *r;
  r2.layers[1].gain = 0.25f;
  SoundClip a = synthesizeClip(*r, 9), b = synthesizeClip(r2, 9);
  // Before layer 1 starts only layer 0 sounds; the peaks differ (normalisation) but the shape not.
  std::size_t n = kAudioSampleRate / 20;
  double ab = 0.0, bb = 0.0;
  for (std::size_t i = 100; i < n; ++i) {
    ab += double(a.sample(i)) * b.sample(i);
    bb += double(b.sample(i)) * b.sample(i);
  }
  const double ratio = ab / bb;
  // Each clip is rounded to 16 bits on its own: within one step of that rounding, scaled.
  for (std::size_t i = 100; i < n; i += 97)
    EXPECT_NEAR(a.sample(i), ratio * b.sample(i), (1.0 + std::fabs(ratio)) / SoundClip::kFullScale) << i;
}

TEST(SoundLibrary, ShipsAtLeastFifteenCleanClips) {
  const SoundLibrary& lib = library();
  for (const auto& e : lib.errors()) ADD_FAILURE() << e;
  EXPECT_GE(lib.size(), 15u);
  for (const char* name :
       {"bang_a", "bang_b", "bang_c", "shell_report", "flash_bang", "firecracker_pop", "firecracker_pop_b", "crackle",
        "crackle_burst", "fuse_hiss", "sparkler_hiss", "whistle_rise", "whistle_fall", "launch_thump", "rocket_whoosh",
        "fountain_roar", "fizz", "confetti_pop", "spin_whine", "far_boom", "dynamite_blast"}) {
    EXPECT_TRUE(lib.find(name)) << name;
  }
  for (const auto& r : recipes().recipes) {
    SoundClipPtr c = lib.find(r.name);
    ASSERT_TRUE(c);
    ClipStats st = analyseClip(*c);
    EXPECT_NEAR(st.peak, r.peak, 1e-3) << r.name;  // normalised as authored
    EXPECT_GT(st.rms, 0.01f) << r.name << " is nearly silent";
    EXPECT_EQ(c->loopable, r.loops()) << r.name;
  }
}

// The library makes its clips on several threads; each must still be its own recipe's clip,
// bit for bit, and a base seed must reach every one of them.
TEST(SoundLibrary, EveryClipIsItsRecipeMadeAlone) {
  const SoundLibrary seeded = SoundLibrary::load(FW_SOUNDS_DIR, 7);
  ASSERT_EQ(library().size(), recipes().recipes.size());
  for (const SoundRecipe& r : recipes().recipes) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(library().find(r.name) && seeded.find(r.name));
    EXPECT_EQ(library().find(r.name)->hash(), synthesizeClip(r, recipeSeed(r)).hash());
    EXPECT_EQ(seeded.find(r.name)->hash(), synthesizeClip(r, recipeSeed(r, 7)).hash());
    EXPECT_EQ(library().find(r.name)->name, r.name);
  }
}

TEST(SoundLibrary, ClipsMadeTogetherEqualClipsMadeOneByOne) {
  // The library makes its clips on several threads; each must come out as it does alone.
  SoundLibrary oneByOne;
  for (const SoundRecipe& r : recipes().recipes) oneByOne.add(r, 77);
  const SoundLibrary together = SoundLibrary::load(FW_SOUNDS_DIR, 77);
  ASSERT_EQ(together.names(), oneByOne.names());
  ASSERT_GT(together.size(), 1u);
  for (const std::string& name : together.names()) {
    SCOPED_TRACE(name);
    EXPECT_EQ(together.find(name)->hash(), oneByOne.find(name)->hash());
  }
}

// Clips kept in a cache by one load are read back by the next, bit for bit; a damaged entry is
// made again, and one kept under another seed is not taken.
TEST(SoundLibrary, ClipsFromTheCacheAreTheClipsMade) {
  const std::filesystem::path folder = fw::test::tempPath("synth_cache");
  std::filesystem::remove_all(folder);
  const DiskCache cache(folder, "test-build");
  const SoundLibrary first = SoundLibrary::load(FW_SOUNDS_DIR, 0, cache);
  size_t kept = 0;
  std::filesystem::path oneEntry;
  for (const auto& e : std::filesystem::recursive_directory_iterator(folder)) {
    if (!e.is_regular_file()) continue;
    ++kept;
    oneEntry = e.path();
  }
  EXPECT_EQ(kept, recipes().recipes.size()) << "one entry per clip";
  std::filesystem::resize_file(oneEntry, std::filesystem::file_size(oneEntry) / 2);
  std::vector<std::string> logged;
  LogSink previous = setLogSink([&](LogLevel, const std::string& m) { logged.push_back(m); });
  const SoundLibrary again = SoundLibrary::load(FW_SOUNDS_DIR, 0, cache);
  const SoundLibrary otherSeed = SoundLibrary::load(FW_SOUNDS_DIR, 7, cache);
  setLogSink(std::move(previous));
  EXPECT_EQ(logged.size(), 1u) << "the damaged entry is reported";
  for (const SoundRecipe& r : recipes().recipes) {
    SCOPED_TRACE(r.name);
    ASSERT_TRUE(again.find(r.name) && first.find(r.name) && otherSeed.find(r.name));
    EXPECT_EQ(first.find(r.name)->hash(), library().find(r.name)->hash());
    EXPECT_EQ(again.find(r.name)->hash(), library().find(r.name)->hash());
    EXPECT_EQ(again.find(r.name)->loopable, library().find(r.name)->loopable);
    EXPECT_EQ(otherSeed.find(r.name)->hash(), synthesizeClip(r, recipeSeed(r, 7)).hash());
  }
  std::filesystem::remove_all(folder);
}

TEST(SoundCharacter, ReportsHitHardThenRollAway) {
  for (const char* name : {"bang_a", "bang_b", "bang_c", "shell_report", "flash_bang", "dynamite_blast", "far_boom",
                           "firecracker_pop", "firecracker_pop_b", "launch_thump"}) {
    SoundClipPtr c = clip(name);
    if (!c) continue;
    double attack = rmsBetween(*c, 0.0, 0.05);
    double tail = rmsBetween(*c, c->duration() * 0.75, c->duration());
    EXPECT_GT(test::dB(attack), -25.0) << name << ": the first 50 ms should be loud";
    EXPECT_GT(test::dB(attack / std::max(tail, 1e-9)), 30.0) << name << ": the tail should die away";
  }
}

TEST(SoundCharacter, ReportsKeepAnEchoingTail) {
  // A bang at night rolls on: half a second later it is still clearly there.
  for (const char* name : {"bang_a", "bang_b", "bang_c", "shell_report", "flash_bang", "dynamite_blast", "far_boom"}) {
    SoundClipPtr c = clip(name);
    if (!c) continue;
    EXPECT_GT(test::dB(rmsBetween(*c, 0.5, 1.0)), -36.0) << name;
  }
}

TEST(SoundCharacter, BrightHissesDarkBooms) {
  auto centroid = [](const char* n) {
    SoundClipPtr c = clip(n);
    return c ? analyseClip(*c).spectralCentroid : 0.0f;
  };
  EXPECT_GT(centroid("fuse_hiss"), 3000.0f);
  EXPECT_GT(centroid("sparkler_hiss"), 3000.0f);
  EXPECT_GT(centroid("fizz"), 4000.0f);
  EXPECT_GT(centroid("crackle"), 2000.0f);
  EXPECT_LT(centroid("far_boom"), 400.0f);
  EXPECT_LT(centroid("dynamite_blast"), 600.0f);
  EXPECT_LT(centroid("bang_c"), centroid("bang_b"));  // the deep one is the darker
}

TEST(SoundCharacter, WhistlesGlide) {
  SoundClipPtr up = clip("whistle_rise"), down = clip("whistle_fall");
  ASSERT_TRUE(up && down);
  EXPECT_GT(zeroCrossingRate(*up, 1.5, 1.9) / zeroCrossingRate(*up, 0.15, 0.45), 1.8);
  EXPECT_LT(zeroCrossingRate(*down, 1.4, 1.7) / zeroCrossingRate(*down, 0.1, 0.4), 0.75);
}

TEST(SoundCharacter, CrackleIsManySmallPops) {
  SoundClipPtr c = clip("crackle");
  ASSERT_TRUE(c);
  int pops = countTransients(*c, 0.0, 1.5, 0.12f);
  EXPECT_GT(pops, 60) << "crackle should be a dense rattle";
  EXPECT_LT(pops, 600);
}

TEST(SoundCharacter, LoopsJoinWithoutAClick) {
  for (const char* name : {"fuse_hiss", "sparkler_hiss", "fountain_roar", "night_ambience"}) {
    SoundClipPtr c = clip(name);
    if (!c) continue;
    EXPECT_TRUE(c->loopable) << name;
    const auto& s = c->samples;
    double deltaSq = 0.0;
    for (std::size_t i = 1; i < s.size(); ++i) deltaSq += double(s[i] - s[i - 1]) * (s[i] - s[i - 1]);
    double deltaRms = std::sqrt(deltaSq / (s.size() - 1));
    EXPECT_LT(std::fabs(s.back() - s.front()), 5.0 * deltaRms) << name << ": a step at the loop point";
    // The level just before and just after the join matches (no dip or bump either).
    const double w = 0.02;
    double before = rmsBetween(*c, c->duration() - w, c->duration()), after = rmsBetween(*c, 0.0, w);
    EXPECT_LT(std::fabs(test::dB(before / after)), 6.0) << name;
  }
}

TEST(SoundCharacter, SpinnerWobbles) {
  SoundClipPtr c = clip("spin_whine");
  ASSERT_TRUE(c);
  // Pitch wobble: zero-crossing rate in 20 ms windows varies by several percent.
  double lo = 1e9, hi = 0.0;
  for (double t = 0.1; t < 1.0; t += 0.02) {
    double z = zeroCrossingRate(*c, t, t + 0.02);
    lo = std::min(lo, z);
    hi = std::max(hi, z);
  }
  EXPECT_GT(hi / lo, 1.04);
}

}  // namespace
}  // namespace fw
