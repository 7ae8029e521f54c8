// The CPU mip chain: level sizes down to 1 x 1 for any shape, colour averaged as light in sRGB
// and as numbers otherwise, alpha always as numbers.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "platform/render/mip_chain.h"

namespace fw {
namespace {

Image filled(int w, int h, std::vector<uint8_t> texel) {
  Image img(w, h);
  for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = texel[i % 4];
  return img;
}

TEST(MipChain, LevelsHalveEachSideDownToOnePixel) {
  struct Case {
    int w, h;
    std::vector<std::pair<int, int>> sizes;
  };
  for (const Case& c : {Case{4, 4, {{4, 4}, {2, 2}, {1, 1}}}, Case{16, 64, {{16, 64}, {8, 32}, {4, 16}, {2, 8}, {1, 4}, {1, 2}, {1, 1}}},
                        Case{5, 3, {{5, 3}, {2, 1}, {1, 1}}}, Case{1, 1, {{1, 1}}}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const MipChain chain = makeMipChain(Image(c.w, c.h), true);
    ASSERT_EQ(chain.levels.size(), c.sizes.size());
    for (size_t i = 0; i < c.sizes.size(); ++i) {
      EXPECT_EQ(chain.levels[i].width, c.sizes[i].first) << "level " << i;
      EXPECT_EQ(chain.levels[i].height, c.sizes[i].second) << "level " << i;
      EXPECT_EQ(chain.levels[i].rgba.size(), size_t(c.sizes[i].first * c.sizes[i].second * 4));
    }
  }
  EXPECT_TRUE(makeMipChain(Image{}, true).empty());
}

TEST(MipChain, ColourAveragesAsLightInSrgbAndAlphaAsNumbers) {
  // Black and white side by side: half the light is sRGB 188, half the number 128 (127.5 up).
  Image stripes(2, 2);
  for (int y = 0; y < 2; ++y) {
    uint8_t* white = stripes.pixel(1, y);
    white[0] = white[1] = white[2] = white[3] = 255;
  }
  const Image srgb = halveImage(stripes, true), plain = halveImage(stripes, false);
  EXPECT_EQ((std::vector<uint8_t>(srgb.rgba.begin(), srgb.rgba.end())), (std::vector<uint8_t>{188, 188, 188, 128}));
  EXPECT_EQ((std::vector<uint8_t>(plain.rgba.begin(), plain.rgba.end())), (std::vector<uint8_t>{128, 128, 128, 128}));

  // One flat colour stays that colour at every level, in either space, with or without a side
  // of 1 (where each texel is an average of two, not four).
  for (const bool asSrgb : {true, false})
    for (const MipChain& chain : {makeMipChain(filled(8, 8, {12, 200, 77, 3}), asSrgb),
                                  makeMipChain(filled(1, 8, {12, 200, 77, 3}), asSrgb)})
      for (const Image& level : chain.levels) EXPECT_EQ(level.rgba, filled(level.width, level.height, {12, 200, 77, 3}).rgba);

  // A column of 1 averages its two texels: sRGB 0 and 255 give 188, as side by side.
  Image column(1, 2);
  column.pixel(0, 1)[0] = 255;
  EXPECT_EQ(halveImage(column, true).rgba[0], 188);
}

}  // namespace
}  // namespace fw
