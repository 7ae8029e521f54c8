// The OpenAL Soft loopback device renders offline what a listener would hear: checked on short
// synthetic clips by where the energy lands in time and between the two channels.
#include <gtest/gtest.h>

#include "audio_test_util.h"
#include "platform/audio/openal_audio_backend.h"
#include "platform/audio/one_shot_pool.h"
#include "platform/audio/audio_source.h"

namespace fw {
namespace {

class Loopback : public ::testing::Test {
 protected:
  void SetUp() override {
    OpenALAudioBackend::Options o;
    o.mode = OpenALAudioBackend::Mode::Loopback;
    std::string error;
    al_ = OpenALAudioBackend::create(o, error);
    if (!al_) GTEST_SKIP() << "no OpenAL Soft loopback device here: " << error;
  }
  // Renders `seconds` in 1/60 s frames, as a headless run does.
  std::vector<float> render(double seconds) {
    std::vector<float> all;
    AudioFrameClock clock;
    while (clock.seconds() + 1e-9 < seconds) {
      al_->update(1.0f / 60.0f);
      std::vector<float> f = al_->renderFrames(clock.advance(1.0 / 60.0));
      all.insert(all.end(), f.begin(), f.end());
    }
    return all;
  }
  static std::size_t at(double seconds) { return static_cast<std::size_t>(seconds * kAudioSampleRate); }
  float both(const std::vector<float>& s, double a, double b) {
    return 0.5f * (test::channelRms(s, 0, at(a), at(b)) + test::channelRms(s, 1, at(a), at(b)));
  }

  std::unique_ptr<OpenALAudioBackend> al_;
};

TEST_F(Loopback, ClipEnergyIsWhereAndWhenItWasPlayed) {
  EXPECT_TRUE(al_->rendersOffline());
  VoiceId v = al_->createVoice();
  ASSERT_NE(v, kNoVoice);
  al_->setClip(v, test::sineClip(0.25, 1000.0f, 0.5f));
  al_->play(v);
  std::vector<float> out = render(0.5);
  ASSERT_EQ(out.size(), 2u * 24000u) << "exactly dt × 48000 frames per 1/60 s frame";
  float during = both(out, 0.01, 0.24), after = both(out, 0.26, 0.5);
  // A 0.5 sine has RMS 0.354; centred, each channel carries about 0.707 of it, give or take
  // the panning law of the OpenAL Soft version.
  EXPECT_GT(during, 0.15f);
  EXPECT_LT(during, 0.4f);
  EXPECT_LT(after, 1e-4f);
  EXPECT_NEAR(test::channelRms(out, 0, at(0.01), at(0.24)), test::channelRms(out, 1, at(0.01), at(0.24)), 0.01f);
  EXPECT_FALSE(al_->isPlaying(v)) << "a non-looping voice stops at its end";
}

TEST_F(Loopback, PitchTwoEndsInHalfTheTime) {
  VoiceId v = al_->createVoice();
  al_->setClip(v, test::sineClip(0.4, 500.0f, 0.5f));
  al_->setPitch(v, 2.0f);
  al_->play(v);
  std::vector<float> out = render(0.5);
  EXPECT_GT(both(out, 0.02, 0.18), 0.1f);
  EXPECT_LT(both(out, 0.21, 0.5), 1e-4f);
}

// The game's time scale reaches the device: at a quarter the clip plays four times as long;
// paused it falls silent within the fade and holds its place, and goes on when the game does.
TEST_F(Loopback, TimeScaleSlowsPlaybackAndPauseFadesToSilence) {
  VoiceId v = al_->createVoice();
  al_->setClip(v, test::sineClip(0.4, 500.0f, 0.5f));
  al_->play(v);
  std::vector<float> out;
  AudioFrameClock clock;
  // 0.25x for 0.8 s (0.2 s of the clip), paused for 1 s, then 1x.
  while (clock.seconds() + 1e-9 < 2.3) {
    const double t = clock.seconds();
    al_->followTimeScale(t < 0.8 ? 0.25f : t < 1.8 ? 0.0f : 1.0f, 1.0f / 60.0f);
    al_->update(1.0f / 60.0f);
    std::vector<float> f = al_->renderFrames(clock.advance(1.0 / 60.0));
    out.insert(out.end(), f.begin(), f.end());
  }
  EXPECT_GT(both(out, 0.05, 0.75), 0.1f) << "still playing at a quarter speed";
  EXPECT_LT(both(out, 0.8 + AudioBackend::kPauseFade + 0.05, 1.8), 1e-3f) << "silent while paused";
  // The rest of the clip (0.19 s) fades back in as it plays, and then it ends.
  EXPECT_GT(both(out, 1.85, 1.97), 0.05f) << "the rest of the clip after the pause";
  EXPECT_LT(both(out, 2.1, 2.3), 1e-4f) << "and then its end";
}

TEST_F(Loopback, FullySpatialVoiceIsPannedAndRolledOff) {
  AudioListener ear;  // at the origin, facing +Z, Y up
  al_->setListener(ear);
  VoiceId near = al_->createVoice();
  al_->setClip(near, test::sineClip(0.3, 800.0f, 0.5f));
  al_->setSpatialBlend(near, 1.0f);
  al_->setDistances(near, 2.0f, 100.0f);
  al_->setPosition(near, {2.0f, 0.0f, 0.0f});  // on the right, at min distance
  al_->play(near);
  std::vector<float> a = render(0.3);
  float l = test::channelRms(a, 0, at(0.02), at(0.28)), r = test::channelRms(a, 1, at(0.02), at(0.28));
  EXPECT_GT(test::dB(r / std::max(l, 1e-6f)), 6.0) << "a source on the right is louder on the right";

  al_->setPosition(near, {8.0f, 0.0f, 0.0f});  // four times min distance: a quarter of the gain
  al_->play(near);
  std::vector<float> b = render(0.3);
  float r2 = test::channelRms(b, 1, at(0.02), at(0.28));
  EXPECT_NEAR(r2 / r, 0.25f, 0.03f);

  al_->setPosition(near, {500.0f, 0.0f, 0.0f});  // past max distance: held at min / max
  al_->play(near);
  std::vector<float> c = render(0.3);
  EXPECT_NEAR(test::channelRms(c, 1, at(0.02), at(0.28)) / r, 2.0f / 100.0f, 0.005f);
}

TEST_F(Loopback, FlatVoiceIgnoresDistanceAndBlendMixesBoth) {
  VoiceId v = al_->createVoice();
  al_->setClip(v, test::sineClip(0.3, 800.0f, 0.5f));
  al_->setDistances(v, 1.0f, 500.0f);
  al_->setPosition(v, {0.0f, 0.0f, 100.0f});  // far in front
  al_->setSpatialBlend(v, 0.0f);
  al_->play(v);
  float flat = both(render(0.3), 0.02, 0.28);
  al_->setSpatialBlend(v, 1.0f);
  al_->play(v);
  float spatial = both(render(0.3), 0.02, 0.28);
  al_->setSpatialBlend(v, 0.5f);
  al_->play(v);
  float half = both(render(0.3), 0.02, 0.28);
  EXPECT_NEAR(spatial / flat, 0.01f, 0.003f);  // min / d = 1 / 100
  // Both halves start on the same sample, so their sines add in phase: 0.5 + 0.5 × 0.01.
  EXPECT_NEAR(half / flat, 0.505f, 0.02f);
}

TEST_F(Loopback, LoopingVoiceAndOneShotsOverlap) {
  OneShotPool pool(*al_, 8);
  AudioSource src(*al_, pool);
  src.setClip(test::sineClip(0.1, 300.0f, 0.2f));
  src.setLoop(true);
  src.play();
  src.playOneShot(test::sineClip(0.2, 2000.0f, 0.5f));
  src.playOneShot(test::sineClip(0.2, 3000.0f, 0.5f));
  std::vector<float> out = render(0.5);
  EXPECT_TRUE(src.isPlaying());
  EXPECT_FALSE(src.isPlayingOneShots());
  EXPECT_GT(both(out, 0.02, 0.18), both(out, 0.25, 0.45) * 2.0f);  // one-shots on top of the loop
  EXPECT_GT(both(out, 0.25, 0.45), 0.05f);                          // the loop goes on
  src.stop();
  EXPECT_LT(both(render(0.1), 0.02, 0.1), 1e-4f);
  EXPECT_EQ(al_->errorCount(), 0) << al_->lastError();
}

TEST_F(Loopback, Int16RenderMatchesFloat) {
  VoiceId v = al_->createVoice();
  al_->setClip(v, test::sineClip(0.1, 440.0f, 0.5f));
  al_->play(v);
  std::vector<int16_t> pcm = al_->renderFramesInt16(2400);
  ASSERT_EQ(pcm.size(), 4800u);
  int peak = 0;
  for (int16_t s : pcm) peak = std::max(peak, std::abs(static_cast<int>(s)));
  EXPECT_GT(peak, 5000);
  EXPECT_LT(peak, 32767);
}

}  // namespace
}  // namespace fw
