/*
 * Generates textures by name and checks properties of their bytes instead of comparing them with
 * stored pictures. Some rules hold for the whole list of generated names: sizes are powers of two
 * and repeated calls agree. Others apply to groups by use: papers are opaque, sprites fade at the
 * border, surfaces wrap and the colour sheet has distinct frames. Pixels are four bytes with alpha
 * last, which the strides and offsets rely on.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <vector>

#include "platform/render/texture_gen.h"

namespace fw {
namespace {

// A power of two has one bit set, so v & (v - 1) clears it: 64 & 63 is 0, but 96 & 95 is 64. Zero
// would pass that test too, hence v > 0.
bool powerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }

TEST(TextureGen, EveryNameMakesAPowerOfTwoPicture) {
  for (const std::string& name : generatedTextureNames()) {
    const Image img = generateTexture(name);
    ASSERT_FALSE(img.empty()) << name;
    EXPECT_TRUE(powerOfTwo(img.width) && powerOfTwo(img.height)) << name << " " << img.width << "x" << img.height;
    EXPECT_EQ(img.rgba.size(), static_cast<size_t>(img.width) * img.height * 4) << name;
  }
}

TEST(TextureGen, SameNameSameBytes) {
  for (const std::string& name : generatedTextureNames()) {
    // Two separate calls must match byte for byte, so a generator may not draw on state that moves
    // on between calls, such as a shared random sequence.
    const Image a = generateTexture(name), b = generateTexture(name);
    EXPECT_EQ(a.rgba, b.rgba) << name << " is not repeatable";
  }
}

TEST(TextureGen, PapersDifferAndAreOpaque) {
  const char* papers[] = {"paper_red", "paper_blue", "paper_green", "paper_yellow", "paper_purple", "paper_black",
                          "paper_stripes", "cardboard", "fuse"};
  for (const char* a : papers) {
    const Image img = generateTexture(a);
    // Starts at byte 3 and steps by 4, so only alpha is read.
    for (size_t i = 3; i < img.rgba.size(); i += 4) ASSERT_EQ(img.rgba[i], 255) << a;
    for (const char* b : papers)
      if (std::string(a) != b) {
        EXPECT_NE(img.rgba, generateTexture(b).rgba) << a << " vs " << b;
      }
  }
}

TEST(TextureGen, SpriteShapesFadeOutBeforeTheirEdges) {
  // A billboard must not show the square of its quad.
  for (const char* name : {"soft_dot", "spark", "smoke", "flare", "ring", "scorch", "confetti"}) {
    const Image img = generateTexture(name);
    int worst = 0;
    for (int x = 0; x < img.width; ++x) {
      // Keeps the highest alpha found on the border; a single opaque texel there is enough to
      // fail.
      worst = std::max({worst, int(img.pixel(x, 0)[3]), int(img.pixel(x, img.height - 1)[3])});
    }
    for (int y = 0; y < img.height; ++y) {
      worst = std::max({worst, int(img.pixel(0, y)[3]), int(img.pixel(img.width - 1, y)[3])});
    }
    EXPECT_LE(worst, 8) << name << " has alpha " << worst << " at its border";
    // And each has a visible body.
    int peak = 0;
    for (size_t i = 3; i < img.rgba.size(); i += 4) peak = std::max(peak, int(img.rgba[i]));
    // A fully transparent picture would pass the border check, so the peak has to be clearly
    // visible as well.
    EXPECT_GT(peak, 150) << name;
  }
}

TEST(TextureGen, ColourSheetHasSixteenDifferentFrames) {
  const Image img = generateTexture("colour_sheet");
  ASSERT_EQ(img.width, img.height);
  const int f = img.width / 4;
  // Sample each frame a little off its white-hot centre, where its colour shows.
  std::vector<std::array<int, 3>> colours;
  for (int i = 0; i < 16; ++i) {
    // Frames run left to right, then down. With f = 64, frame 6 is in column 2, row 1, and is
    // sampled at x = 128 + 32 + 10 = 170, y = 64 + 32 = 96.
    const uint8_t* p = img.pixel((i % 4) * f + f / 2 + f / 6, (i / 4) * f + f / 2);
    colours.push_back({p[0], p[1], p[2]});
  }
  for (int i = 0; i < 16; ++i)
    for (int j = i + 1; j < 16; ++j) EXPECT_NE(colours[i], colours[j]) << "frames " << i << " and " << j;
}

TEST(TextureGen, SurfacesTileWithoutSeams) {
  // The step across the wrap (last column to first) is no bigger than steps inside.
  for (const char* name : {"paper_red", "paper_stripes", "cardboard", "fuse", "ground"}) {
    const Image img = generateTexture(name);
    // Sums the absolute differences of red, green and blue between two texels; alpha is ignored.
    auto step = [&](int x0, int y0, int x1, int y1) {
      int d = 0;
      for (int c = 0; c < 3; ++c) d += std::abs(int(img.pixel(x0, y0)[c]) - int(img.pixel(x1, y1)[c]));
      return d;
    };
    double wrapX = 0, innerX = 0, wrapY = 0, innerY = 0;
    for (int y = 0; y < img.height; ++y) {
      wrapX += step(img.width - 1, y, 0, y);
      // The column pair in the middle of the picture stands for an ordinary step inside it.
      innerX += step(img.width / 2 - 1, y, img.width / 2, y);
    }
    for (int x = 0; x < img.width; ++x) {
      wrapY += step(x, img.height - 1, x, 0);
      innerY += step(x, img.height / 2 - 1, x, img.height / 2);
    }
    // The added 6 per row, 2 for each colour channel, keeps nearly flat textures from failing when
    // their inner step is close to zero.
    EXPECT_LT(wrapX, innerX * 2.0 + img.height * 6) << name << " seam across u";
    EXPECT_LT(wrapY, innerY * 2.0 + img.width * 6) << name << " seam across v";
  }
}

TEST(TextureGen, UnknownNamesGiveNothingAndTheFallbackIsMagenta) {
  // This has the prefix of the known papers but is not one of them, so a matching prefix alone
  // must not produce a picture.
  EXPECT_TRUE(generateTexture("paper_orange").empty());
  EXPECT_TRUE(generateTexture("nope").empty());
  EXPECT_FALSE(isGeneratedTexture("nope"));
  EXPECT_TRUE(isGeneratedTexture("spark"));
  const Image f = fallbackTexture();
  ASSERT_FALSE(f.empty());
  EXPECT_EQ(f.pixel(0, 0)[0], 255);
  EXPECT_EQ(f.pixel(0, 0)[1], 0);
  EXPECT_EQ(f.pixel(0, 0)[2], 255);
}

}  // namespace
}  // namespace fw
