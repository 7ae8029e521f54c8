#include <gtest/gtest.h>

#include <filesystem>

#include "platform/render/contact_sheet.h"
#include "temp_folder.h"

namespace fw {
namespace {

Image solid(int w, int h, uint8_t r, uint8_t g, uint8_t b) {
  Image img(w, h);
  for (size_t i = 0; i < img.rgba.size(); i += 4) {
    img.rgba[i] = r;
    img.rgba[i + 1] = g;
    img.rgba[i + 2] = b;
    img.rgba[i + 3] = 255;
  }
  return img;
}

TEST(ContactSheet, LaysFramesOutInRowsKeepingTheAspect) {
  ContactSheet sheet(/*cellWidth=*/64, /*columns=*/3, /*maxFrames=*/20, /*gap=*/2);
  for (int i = 0; i < 7; ++i) EXPECT_TRUE(sheet.add(solid(320, 180, uint8_t(30 * i), 0, 0)));
  const ContactSheetLayout l = sheet.layout();
  EXPECT_EQ(l.columns, 3);
  EXPECT_EQ(l.rows, 3);
  EXPECT_EQ(l.cellWidth, 64);
  EXPECT_EQ(l.cellHeight, 36);  // 16:9 like the frames
  EXPECT_EQ(l.width, 3 * 64 + 4 * 2);
  EXPECT_EQ(l.height, 3 * 36 + 4 * 2);
  EXPECT_EQ(l.cellX(4), 2 + 1 * 66);
  EXPECT_EQ(l.cellY(4), 2 + 1 * 38);

  const Image img = sheet.compose();
  ASSERT_EQ(img.width, l.width);
  ASSERT_EQ(img.height, l.height);
  // Frame 4 (red 120) fills its cell; the gap around it is the background.
  EXPECT_EQ(img.pixel(l.cellX(4) + 10, l.cellY(4) + 10)[0], 120);
  EXPECT_EQ(img.pixel(l.cellX(4) - 1, l.cellY(4) + 10)[0], 40);
  // The empty cells of the last row stay background.
  EXPECT_EQ(img.pixel(l.cellX(8) + 10, l.cellY(8) + 10)[0], 40);
}

TEST(ContactSheet, ThinsOutEvenlyWhenTheRunIsLong) {
  ContactSheet sheet(32, 4, /*maxFrames=*/8, 0);
  int kept = 0;
  for (int i = 0; i < 40; ++i) kept += sheet.add(solid(64, 64, uint8_t(i), 0, 0)) ? 1 : 0;
  EXPECT_LE(sheet.frameCount(), 8);
  EXPECT_GE(sheet.frameCount(), 5);
  EXPECT_EQ(sheet.stride(), 8);
  const Image img = sheet.compose();
  // The kept frames are the first of the run and then evenly spaced ones, in order.
  const ContactSheetLayout l = sheet.layout();
  for (int i = 0; i < sheet.frameCount(); ++i) EXPECT_EQ(img.pixel(l.cellX(i), l.cellY(i))[0], i * sheet.stride());
  EXPECT_GT(kept, sheet.frameCount());
}

// A sliver of a frame, very tall or very wide, still makes small cells and a small sheet.
TEST(ContactSheet, CellsStayBoundedForExtremeFrameShapes) {
  struct Case {
    int width, height, cellWidth, cellHeight;
  };
  const Case cases[] = {{16, 8192, 1, 128}, {100, 400, 32, 128}, {8192, 16, 64, 1}, {64, 128, 64, 128}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    ContactSheet sheet(64, 6, 36, 4);
    for (int i = 0; i < 40; ++i) sheet.add(solid(c.width, c.height, 200, 0, 0));
    const ContactSheetLayout l = sheet.layout();
    EXPECT_EQ(l.cellWidth, c.cellWidth);
    EXPECT_EQ(l.cellHeight, c.cellHeight);
    const Image img = sheet.compose();
    EXPECT_LE(img.width, 6 * 64 + 7 * 4);
    EXPECT_LE(img.height, 6 * 128 + 7 * 4);
    EXPECT_EQ(img.pixel(l.cellX(0), l.cellY(0))[0], 200);
  }
}

TEST(ContactSheet, WritesAPng) {
  ContactSheet sheet(48, 2);
  EXPECT_FALSE(sheet.write(fw::test::tempPath("empty_contact.png").string()));
  sheet.add(solid(96, 54, 10, 200, 30));
  sheet.add(solid(96, 54, 200, 10, 30));
  const std::string path = fw::test::tempPath("contact.png").string();
  ASSERT_TRUE(sheet.write(path));
  const Image back = readImage(path);
  EXPECT_EQ(back.width, sheet.layout().width);
  EXPECT_EQ(back.height, sheet.layout().height);
  std::filesystem::remove(path);
}

}  // namespace
}  // namespace fw
