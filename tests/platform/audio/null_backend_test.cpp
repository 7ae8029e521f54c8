// The null backend keeps voice state in time, so headless runs and tests see what a device does.
#include <gtest/gtest.h>

#include <cmath>

#include "audio_test_util.h"
#include "platform/audio/audio_backend_factory.h"
#include "platform/audio/null_audio_backend.h"

namespace fw {
namespace {

constexpr float kDt = 1.0f / 60.0f;

// Counts the updates until the voice ends. The limit makes a voice that never stops fail its test
// instead of hanging it.
int framesUntilStopped(AudioBackend& b, VoiceId v, int limit = 10000) {
  int frames = 0;
  while (b.isPlaying(v) && frames < limit) {
    b.update(kDt);
    ++frames;
  }
  return frames;
}

TEST(NullBackend, OneShotEndsAfterItsDuration) {
  NullAudioBackend b;
  VoiceId v = b.createVoice();
  b.setClip(v, test::sineClip(1.0));
  b.play(v);
  EXPECT_TRUE(b.isPlaying(v));
  EXPECT_EQ(framesUntilStopped(b, v), 60);  // 1 s at 60 frames a second
  // The offset goes back to zero when a voice ends, rather than staying at the clip's length.
  EXPECT_DOUBLE_EQ(b.playbackOffset(v), 0.0);
}

TEST(NullBackend, PitchTwoHalvesTheDuration) {
  NullAudioBackend b;
  VoiceId v = b.createVoice();
  b.setClip(v, test::sineClip(1.0));
  b.setPitch(v, 2.0f);
  b.play(v);
  EXPECT_EQ(framesUntilStopped(b, v), 30);
  // The pitch can be changed on a stopped voice and applies from the next play: 1 s at half speed
  // takes 120 frames.
  b.setPitch(v, 0.5f);
  b.play(v);
  EXPECT_EQ(framesUntilStopped(b, v), 120);
}

// Voices keep the game's pace: slowed with it, held while it is paused.
TEST(NullBackend, PlaybackFollowsTheTimeScale) {
  NullAudioBackend b;
  VoiceId v = b.createVoice();
  b.setClip(v, test::sineClip(1.0));
  b.setPitch(v, 2.0f);
  b.play(v);
  struct Phase {
    float scale;
    int frames;
    double offsetAfter;
    float gainAfter;
  };
  // The offset moves by pitch × scale × time. One second at 2 × 0.25 adds 0.5. At scale 0 the
  // voice is muted and creeps on at 0.01, adding 0.02. Six frames at full scale then add 0.2,
  // while the gain is only halfway back because it returns gradually.
  const Phase phases[] = {{0.25f, 60, 0.5, 1.0f}, {0.0f, 60, 0.5 + 2.0 * 0.01, 0.0f}, {1.0f, 6, 0.52 + 0.2, 0.5f}};
  for (const Phase& p : phases) {
    SCOPED_TRACE(p.scale);
    for (int i = 0; i < p.frames; ++i) {
      b.followTimeScale(p.scale, kDt);
      b.update(kDt);
    }
    EXPECT_NEAR(b.playbackOffset(v), p.offsetAfter, 1e-4);
    EXPECT_NEAR(b.gainScale(), p.gainAfter, 1e-4);
  }
  // A scale that is not a number falls back to normal speed, so it cannot spoil the offsets.
  b.followTimeScale(std::nanf(""), kDt);
  EXPECT_FLOAT_EQ(b.pitchScale(), 1.0f);
}

TEST(NullBackend, LoopKeepsGoingAndWraps) {
  NullAudioBackend b;
  VoiceId v = b.createVoice();
  b.setClip(v, test::sineClip(0.5));
  b.setLoop(v, true);
  b.play(v);
  for (int i = 0; i < 600; ++i) b.update(kDt);  // ten seconds
  EXPECT_TRUE(b.isPlaying(v));
  EXPECT_LT(b.playbackOffset(v), 0.5);
  b.setLoop(v, false);  // finishes the current pass, then stops
  // A full pass of 0.5 s is 30 frames, and one more is allowed for rounding.
  EXPECT_LE(framesUntilStopped(b, v), 31);
  EXPECT_FALSE(b.isPlaying(v));
}

TEST(NullBackend, StopPlayRestartAndClipChange) {
  NullAudioBackend b;
  VoiceId v = b.createVoice();
  b.play(v);
  EXPECT_FALSE(b.isPlaying(v)) << "no clip: nothing plays";
  b.setClip(v, test::sineClip(1.0));
  b.play(v);
  for (int i = 0; i < 30; ++i) b.update(kDt);
  EXPECT_NEAR(b.playbackOffset(v), 0.5, 1e-4);
  b.play(v);  // restarts from the beginning
  EXPECT_DOUBLE_EQ(b.playbackOffset(v), 0.0);
  b.stop(v);
  EXPECT_FALSE(b.isPlaying(v));
  b.play(v);
  // The voice is playing when the clip changes, so the stop comes from setClip alone.
  b.setClip(v, test::sineClip(2.0));  // a new clip stops the voice
  EXPECT_FALSE(b.isPlaying(v));
}

TEST(NullBackend, VoiceIdsStayInvalidAfterDestroy) {
  NullAudioBackend b;
  VoiceId a = b.createVoice();
  b.setClip(a, test::sineClip(1.0));
  b.destroyVoice(a);
  EXPECT_FALSE(b.isValid(a));
  VoiceId c = b.createVoice();  // reuses the slot with a new generation
  // Ids differ even when the slot is the same, so an old id cannot control the new voice.
  EXPECT_NE(a, c);
  EXPECT_TRUE(b.isValid(c));
  b.play(a);  // a stale id does nothing
  EXPECT_FALSE(b.isPlaying(a));
  EXPECT_FALSE(b.isPlaying(kNoVoice));
  EXPECT_EQ(b.voiceCount(), 1u);
}

TEST(NullBackend, SettingsAreClampedToSaneValues) {
  NullAudioBackend b;
  VoiceId v = b.createVoice();
  b.setVolume(v, -1.0f);
  b.setPitch(v, 0.0f);
  b.setSpatialBlend(v, 3.0f);
  b.setDistances(v, 0.0f, -5.0f);
  // params() returns the values after clamping. Pitch and minimum distance stay above zero, and
  // the maximum distance is raised to at least the minimum.
  VoiceParams p = b.params(v);
  EXPECT_EQ(p.volume, 0.0f);
  EXPECT_GT(p.pitch, 0.0f);
  EXPECT_EQ(p.spatialBlend, 1.0f);
  EXPECT_GT(p.minDistance, 0.0f);
  EXPECT_GE(p.maxDistance, p.minDistance);
}

TEST(NullBackend, RendersSilenceOfTheAskedLength) {
  NullAudioBackend b;
  EXPECT_FALSE(b.rendersOffline());
  std::vector<float> out = b.renderFrames(800);
  // 800 frames of interleaved stereo are 1600 samples.
  ASSERT_EQ(out.size(), 1600u);
  for (float s : out) EXPECT_EQ(s, 0.0f);
}

TEST(AudioFrameClock, RendersExactlyTheElapsedTime) {
  AudioFrameClock clock;
  // 48000 samples a second over 60 frames gives 800 each.
  for (int i = 0; i < 60; ++i) EXPECT_EQ(clock.advance(1.0 / 60.0), 800u);
  EXPECT_EQ(clock.frames(), 48000u);
  AudioFrameClock odd;  // a frame time that is not a whole number of samples
  std::size_t total = 0;
  for (int i = 0; i < 1000; ++i) total += odd.advance(0.0173);
  // Each frame is 830.4 samples, so the fraction has to carry over. Dropping it would give 830000
  // after 1000 frames instead of 830400.
  EXPECT_EQ(total, static_cast<std::size_t>(std::llround(17.3 * 48000)));
}

TEST(AudioBackendFactory, AlwaysGivesABackendAndSaysWhich) {
  AudioBackendChoice none = createAudioBackend(AudioOutput::None);
  ASSERT_TRUE(none.backend);
  EXPECT_EQ(none.backend->name(), "null");
  AudioBackendChoice dev = createAudioBackend(AudioOutput::Device);
  ASSERT_TRUE(dev.backend);
  EXPECT_FALSE(dev.message.empty());
  // A machine may have no sound device, so both outcomes pass, but a fallback must be named in the
  // message.
  if (dev.fellBack) {
    EXPECT_EQ(dev.backend->name(), "null");
    EXPECT_NE(dev.message.find("null backend"), std::string::npos) << dev.message;
  }
}

}  // namespace
}  // namespace fw
