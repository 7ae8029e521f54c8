#include <gtest/gtest.h>

#include "app/clip_keeper.h"

namespace fw {
namespace {

Image grey(int w, int h, uint8_t v) {
  Image img(w, h);
  for (size_t i = 0; i < img.rgba.size(); i += 4) img.rgba[i] = img.rgba[i + 1] = img.rgba[i + 2] = v;
  return img;
}

// Fifteen seconds at 60 frames a second, a picture kept every other frame: the snapshot holds
// the last ten seconds of pictures, and the sound from the first of them to now.
TEST(ClipKeeper, KeepsTheLastSecondsOfPicturesAndTheSoundThatGoesWithThem) {
  ClipKeeper keeper(10.0, 30.0);
  std::vector<float> frameSound(800 * 2);
  int kept = 0;
  for (int f = 0; f < 900; ++f) {
    const double t = f / 60.0;
    if (keeper.wantsFrame(t)) {
      keeper.frameTaken(t);
      keeper.addFrame(t, keeper.audioFrames(), grey(8, 6, uint8_t(kept++ % 250)));
    }
    for (size_t i = 0; i < frameSound.size(); ++i) frameSound[i] = float(f) / 1000.0f;
    keeper.addAudio(frameSound);
  }
  EXPECT_EQ(kept, 450);
  const ClipSnapshot clip = keeper.snapshot();
  ASSERT_EQ(clip.frames.size(), 300u);
  EXPECT_NEAR(clip.frames.front()->time, 5.0, 1e-6);
  EXPECT_NEAR(clip.frames.back()->time, 15.0 - 2.0 / 60.0, 1e-6);
  EXPECT_NEAR(clip.seconds(), 10.0, 1e-6);
  // The sound starts where the first kept picture was drawn (frame 300 of the run).
  ASSERT_EQ(clip.audio.size(), size_t(10 * 48000 * 2));
  EXPECT_FLOAT_EQ(clip.audio.front(), 0.3f);
  EXPECT_FLOAT_EQ(clip.audio.back(), 0.899f);
  // Pictures are kept in 4:2:0 at their own size: grey stays grey (Y of 150 is 145 studio range).
  const ClipFrame& first = *clip.frames.front();
  EXPECT_EQ(first.width, 8);
  EXPECT_EQ(first.yuv.size(), 8u * 6 * 3 / 2);
  EXPECT_EQ(first.yuv[0], 16 + (219 * 150 + 127) / 255);
  EXPECT_EQ(first.yuv[8 * 6], 128);
}

TEST(ClipKeeper, ClipsAreAtMost360PixelsOnTheShortSideWithEvenSides) {
  struct Case {
    int screenW, screenH, w, h;
  };
  const Case cases[] = {{540, 960, 360, 640}, {960, 540, 640, 360}, {540, 1170, 360, 780},
                        {540, 1260, 360, 840}, {180, 320, 180, 320}, {65, 97, 66, 98}};
  for (const Case& c : cases) {
    int w = 0, h = 0;
    ClipKeeper::clipSize(c.screenW, c.screenH, w, h);
    EXPECT_EQ(w, c.w) << c.screenW << "x" << c.screenH;
    EXPECT_EQ(h, c.h) << c.screenW << "x" << c.screenH;
  }
}

}  // namespace
}  // namespace fw
