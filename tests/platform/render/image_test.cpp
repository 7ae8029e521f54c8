/*
 * Checks PNG writing and reading, the reporting of failures, area-averaged shrinking and image
 * comparison, on tiny images filled by hand so that the expected values can be worked out on
 * paper.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/image.h"
#include "temp_folder.h"

namespace fw {
namespace {

TEST(Image, PngRoundTripKeepsEveryByte) {
  Image img(5, 3);
  // 37 is odd, so the 60 bytes all differ even after wrapping at 256, and swapped channels or rows
  // would show.
  for (size_t i = 0; i < img.rgba.size(); ++i) img.rgba[i] = static_cast<uint8_t>(i * 37);
  const std::string path = fw::test::tempPath("image.png").string();
  ASSERT_TRUE(writePng(path, img));
  std::string error;
  const Image back = readImage(path, &error);
  ASSERT_FALSE(back.empty()) << error;
  EXPECT_EQ(back.width, 5);
  EXPECT_EQ(back.height, 3);
  EXPECT_EQ(back.rgba, img.rgba);
  std::filesystem::remove(path);
}

TEST(Image, ErrorsAreReported) {
  std::string error;
  EXPECT_TRUE(readImage("/nonexistent/file.png", &error).empty());
  EXPECT_NE(error.find("/nonexistent/file.png"), std::string::npos);
  Image img(2, 2);
  EXPECT_FALSE(writePng("/nonexistent/dir/out.png", img));
}

TEST(Image, ResizeAveragesAreas) {
  Image img(4, 2);
  for (int y = 0; y < 2; ++y)
    for (int x = 0; x < 4; ++x) {
      uint8_t* p = img.pixel(x, y);
      p[0] = x < 2 ? 0 : 200;
      p[1] = 100;
      p[2] = static_cast<uint8_t>(y * 50);
      p[3] = 255;
    }
  // Each result pixel averages a 2x2 block: red stays 0 on the left and 200 on the right, blue
  // becomes (0 + 50) / 2 = 25.
  const Image half = resizeImage(img, 2, 1);
  EXPECT_EQ(half.pixel(0, 0)[0], 0);
  EXPECT_EQ(half.pixel(1, 0)[0], 200);
  EXPECT_EQ(half.pixel(0, 0)[2], 25);
}

TEST(Image, CompareCountsDifferences) {
  Image a(10, 10), b(10, 10);
  b.pixel(3, 3)[0] = 100;
  b.pixel(4, 4)[1] = 10;
  const ImageDiff d = compareImages(a, b, 24);
  EXPECT_TRUE(d.sameSize);
  EXPECT_EQ(d.maxChannel, 100);
  // Two of the 100 pixels differ, but only the one off by 100 exceeds the tolerance of 24. The
  // mean below ignores the tolerance: (100 + 10) over 100 pixels times 3 channels.
  EXPECT_DOUBLE_EQ(d.badFraction, 0.01);
  EXPECT_NEAR(d.meanAbs, 110.0 / 300.0, 1e-9);
  EXPECT_FALSE(compareImages(a, Image(5, 5)).sameSize);
}

}  // namespace
}  // namespace fw
