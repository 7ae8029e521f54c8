// One-shots overlap on one source from a bounded pool; the source's settings reach them.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "audio_test_util.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/null_audio_backend.h"
#include "platform/audio/one_shot_pool.h"

namespace fw {
namespace {

constexpr float kPoolDt = 1.0f / 60.0f;

TEST(OneShotPool, GrowsToItsBoundThenStealsTheOldest) {
  NullAudioBackend b;
  OneShotPool pool(b, 4);
  auto clip = test::sineClip(1.0);
  VoiceId first = pool.play(clip, VoiceParams{});
  b.update(kPoolDt);
  VoiceId v[3];
  for (auto& id : v) {
    id = pool.play(clip, VoiceParams{});
    b.update(kPoolDt);
  }
  EXPECT_EQ(pool.size(), 4u);
  EXPECT_EQ(pool.playingCount(), 4u);
  EXPECT_EQ(pool.stolen(), 0u);
  VoiceId fifth = pool.play(clip, VoiceParams{});
  EXPECT_EQ(pool.size(), 4u) << "never grows past its bound";
  EXPECT_EQ(fifth, first) << "the oldest one-shot gives up its voice";
  EXPECT_EQ(pool.stolen(), 1u);
  EXPECT_DOUBLE_EQ(b.playbackOffset(fifth), 0.0);
  for (VoiceId id : v) EXPECT_TRUE(b.isPlaying(id));
}

TEST(OneShotPool, ReusesFinishedVoicesBeforeGrowing) {
  NullAudioBackend b;
  OneShotPool pool(b, 8);
  auto clip = test::sineClip(0.1);
  for (int i = 0; i < 20; ++i) {
    pool.play(clip, VoiceParams{});
    for (int f = 0; f < 10; ++f) b.update(kPoolDt);  // each ends before the next starts
  }
  EXPECT_EQ(pool.size(), 1u);
}

TEST(OneShotPool, NeverLoopsAndIgnoresMissingClips) {
  NullAudioBackend b;
  OneShotPool pool(b);
  VoiceParams p;
  p.loop = true;
  VoiceId v = pool.play(test::sineClip(0.5), p);
  EXPECT_FALSE(b.params(v).loop);
  EXPECT_EQ(pool.play(nullptr, p), kNoVoice);
}

TEST(AudioSource, OneShotsOverlapAndOutliveTheMainClip) {
  NullAudioBackend b;
  OneShotPool pool(b);
  AudioSource src(b, pool);
  auto bang = test::sineClip(1.0, 100.0f);
  for (int i = 0; i < 5; ++i) {
    src.playOneShot(bang);
    b.update(0.1f);
  }
  EXPECT_EQ(pool.playingCount(), 5u);
  EXPECT_TRUE(src.isPlayingOneShots());
  EXPECT_FALSE(src.isPlaying()) << "one-shots are not the source's own clip";
  src.setClip(test::sineClip(3.0));
  src.setLoop(true);
  src.play();
  EXPECT_TRUE(src.isPlaying());
  EXPECT_EQ(pool.playingCount(), 5u) << "play() does not cut one-shots";
}

TEST(AudioSource, SettingsReachPlayingOneShots) {
  NullAudioBackend b;
  OneShotPool pool(b);
  AudioSource src(b, pool);
  src.setVolume(0.5f);
  src.setSpatialBlend(0.75f);
  src.setMinDistance(20.0f);
  src.setMaxDistance(250.0f);
  src.setPosition({1.0f, 2.0f, 3.0f});
  VoiceId shot = src.playOneShot(test::sineClip(1.0), 0.5f);
  ASSERT_NE(shot, kNoVoice);
  VoiceParams p = b.params(shot);
  EXPECT_FLOAT_EQ(p.volume, 0.25f);  // source volume × scale
  EXPECT_FLOAT_EQ(p.spatialBlend, 0.75f);
  EXPECT_FLOAT_EQ(p.minDistance, 20.0f);
  EXPECT_FLOAT_EQ(p.maxDistance, 250.0f);
  src.setVolume(1.0f);
  src.setPitch(1.5f);
  src.setPosition({0.0f, 50.0f, 0.0f});
  p = b.params(shot);
  EXPECT_FLOAT_EQ(p.volume, 0.5f);
  EXPECT_FLOAT_EQ(p.pitch, 1.5f);
  EXPECT_EQ(p.position, glm::vec3(0.0f, 50.0f, 0.0f));
}

TEST(AudioSource, StopStopsTheClipAndTheOneShots) {
  NullAudioBackend b;
  OneShotPool pool(b);
  AudioSource a(b, pool), other(b, pool);
  a.setClip(test::sineClip(2.0));
  a.play();
  a.playOneShot(test::sineClip(2.0));
  a.playOneShot(test::sineClip(2.0));
  other.playOneShot(test::sineClip(2.0));
  a.stop();
  EXPECT_FALSE(a.isPlaying());
  EXPECT_FALSE(a.isPlayingOneShots());
  EXPECT_TRUE(other.isPlayingOneShots()) << "another source's one-shots are its own";
}

TEST(AudioSource, DestroyingASourceSilencesIt) {
  NullAudioBackend b;
  OneShotPool pool(b);
  {
    AudioSource a(b, pool);
    a.setClip(test::sineClip(2.0));
    a.play();
    a.playOneShot(test::sineClip(2.0));
    EXPECT_EQ(b.voiceCount(), 2u);
  }
  EXPECT_EQ(pool.playingCount(), 0u);
  EXPECT_EQ(b.voiceCount(), 1u);  // the pool keeps its voice for the next one-shot
}

TEST(AudioSource, FuseHandOverToTheEffect) {
  // The fuse hisses on its source, halves the volume and raises the pitch as its sparks stop,
  // then stops and resets; the effect then plays its own sounds on the same source at once.
  NullAudioBackend b;
  OneShotPool pool(b);
  AudioSource s(b, pool);
  s.setClip(test::sineClip(2.0, 5000.0f, 0.3f, "hiss"));
  s.setLoop(true);
  s.play();
  for (int i = 0; i < 120; ++i) b.update(kPoolDt);
  s.setVolume(s.settings().volume * 0.5f);
  s.setPitch(1.5f);
  for (int i = 0; i < 60; ++i) b.update(kPoolDt);
  EXPECT_TRUE(s.isPlaying());
  s.stop();
  s.setVolume(1.0f);
  s.setPitch(1.0f);
  s.setSpatialBlend(0.75f);
  s.setMinDistance(20.0f);
  s.setMaxDistance(250.0f);
  s.playOneShot(test::sineClip(1.0, 80.0f, 0.9f, "launch"));
  EXPECT_FALSE(s.isPlaying());
  EXPECT_TRUE(s.isPlayingOneShots());
  for (int i = 0; i < 61; ++i) b.update(kPoolDt);
  EXPECT_FALSE(s.isPlayingOneShots());
}

// Sound travel: a start heard in 3-D waits until its sound has come from where it was played
// to the listener, at the pool's speed of sound; meanwhile it counts as playing.
struct TravelCase {
  const char* what;
  float distance;      // from the listener, along +Z
  float blend;         // spatial blend of the voice
  float listenerStep;  // units the listener backs away from the sound each frame
  int framesSilent;    // frames of 1/100 s before the sound starts
};

class SoundTravel : public testing::TestWithParam<TravelCase> {};

TEST_P(SoundTravel, StartsWhenTheSoundArrives) {
  const TravelCase& c = GetParam();
  constexpr float kFrame = 0.01f;  // the sound covers 1 unit a frame
  for (bool oneShot : {true, false}) {
    SCOPED_TRACE(oneShot ? "one-shot" : "the source's own clip");
    NullAudioBackend b;
    OneShotPool pool(b);
    pool.setSpeedOfSound(100.0f);
    AudioListener ear;
    b.setListener(ear);
    AudioSource src(b, pool);
    src.setSpatialBlend(c.blend);
    src.setPosition({0.0f, 0.0f, c.distance});
    src.setClip(test::sineClip(2.0));
    VoiceId v = kNoVoice;
    if (oneShot) {
      v = src.playOneShot(test::sineClip(2.0));
    } else {
      src.play();
      v = src.ownVoice();
    }
    int silent = 0;
    for (; silent < 1000 && !b.isPlaying(v); ++silent) {
      EXPECT_TRUE(oneShot ? src.isPlayingOneShots() : src.isPlaying());
      ear.position.z -= c.listenerStep;
      b.setListener(ear);
      pool.update(kFrame);
      b.update(kFrame);
    }
    EXPECT_EQ(silent, c.framesSilent);
    if (silent > 0) {
      EXPECT_NEAR(b.playbackOffset(v), kFrame, 1e-4) << "played from its start on arrival";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SoundTravel,
    testing::Values(TravelCase{"at the ear", 0.0f, 1.0f, 0.0f, 0},
                    TravelCase{"30 units away", 30.0f, 1.0f, 0.0f, 30},
                    TravelCase{"partly spatial, still travels", 30.0f, 0.4f, 0.0f, 30},
                    TravelCase{"flat sounds are everywhere at once", 30.0f, 0.0f, 0.0f, 0},
                    // The sound covers 1 unit a frame, the ear backs off by half: 60 frames.
                    TravelCase{"listener backing away", 30.0f, 1.0f, 0.5f, 60}),
    [](const testing::TestParamInfo<TravelCase>& i) {
      std::string n;
      for (const char* p = i.param.what; *p; ++p) n += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return n;
    });

TEST(SoundTravel, StoppingOrDestroyingASourceCancelsItsSoundsOnTheWay) {
  NullAudioBackend b;
  OneShotPool pool(b, 2);
  pool.setSpeedOfSound(100.0f);
  auto clip = test::sineClip(1.0);
  VoiceId waiting;
  {
    AudioSource far(b, pool);
    far.setSpatialBlend(1.0f);
    far.setPosition({0.0f, 0.0f, 50.0f});
    waiting = far.playOneShot(clip);
    far.setClip(clip);
    far.play();
    far.stop();
    EXPECT_FALSE(far.isPlaying());
    EXPECT_FALSE(far.isPlayingOneShots());
    waiting = far.playOneShot(clip);
    AudioSource near(b, pool);
    VoiceId other = near.playOneShot(clip);
    EXPECT_NE(other, waiting) << "a voice whose sound is on its way is not free";
  }
  for (int i = 0; i < 100; ++i) {
    pool.update(0.01f);
    b.update(0.01f);
  }
  EXPECT_EQ(pool.playingCount(), 0u) << "nothing arrives from a source that is gone";
}

}  // namespace
}  // namespace fw
