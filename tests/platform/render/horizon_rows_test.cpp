// The rows clear of the band over the horizon, against the view directions themselves: every
// pixel from the row found up looks above the band, and for a level eye the row below it does
// not everywhere, whichever way the eye is turned, tilted or rolled.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "platform/render/horizon_rows.h"

namespace fw {
namespace {

constexpr int kWidth = 90, kHeight = 160;
constexpr float kTanY = 0.5773503f, kTanX = kTanY * kWidth / kHeight;
constexpr float kBand = 0.04f;

// The world up part of the unit view direction through pixel (column, row), row 0 at the bottom.
float elevationAt(const glm::mat4& view, int column, int row) {
  const float x = (float(column) + 0.5f) / kWidth * 2.0f - 1.0f, y = (float(row) + 0.5f) / kHeight * 2.0f - 1.0f;
  const glm::vec3 world = glm::mat3(glm::inverse(view)) * glm::vec3(x * kTanX, y * kTanY, -1.0f);
  return glm::normalize(world).y;
}

float lowestAlongRow(const glm::mat4& view, int row) {
  float lowest = 1.0f;
  for (int column = 0; column < kWidth; ++column) lowest = std::min(lowest, elevationAt(view, column, row));
  return lowest;
}

TEST(HorizonRows, EveryRowFromTheOneFoundUpLooksAboveTheBand) {
  struct Case {
    const char* what;
    float yaw, pitch, roll;  // degrees
    int atLeast, atMost;     // where the row may fall
    bool tight;              // the row below must dip into the band
  };
  for (const Case& c : {Case{"level", 30.0f, 0.0f, 0.0f, 81, 110, true},
                        Case{"looking up", -70.0f, 20.0f, 0.0f, 1, 80, true},
                        Case{"looking down: the horizon above the frame", 0.0f, -40.0f, 0.0f, kHeight, kHeight, false},
                        Case{"looking up steeply: all rows clear", 10.0f, 75.0f, 0.0f, 0, 0, false},
                        Case{"rolled", 0.0f, 5.0f, 12.0f, 1, kHeight - 1, false}}) {
    SCOPED_TRACE(c.what);
    glm::mat4 turn = glm::rotate(glm::mat4(1.0f), glm::radians(c.yaw), glm::vec3(0, 1, 0));
    turn = glm::rotate(turn, glm::radians(c.pitch), glm::vec3(1, 0, 0));
    turn = glm::rotate(turn, glm::radians(c.roll), glm::vec3(0, 0, 1));
    const glm::mat4 view = glm::inverse(glm::translate(glm::mat4(1.0f), glm::vec3(3, 10, -40)) * turn);
    const int first = firstRowAbove(view, kTanX, kTanY, kHeight, kBand);
    EXPECT_GE(first, c.atLeast);
    EXPECT_LE(first, c.atMost);
    for (int row = first; row < kHeight; ++row) ASSERT_GE(lowestAlongRow(view, row), kBand) << "row " << row;
    if (c.tight) {
      ASSERT_GT(first, 0);
      EXPECT_LT(lowestAlongRow(view, first - 1), kBand) << "row " << first - 1 << " looks clear too";
    }
  }
}

}  // namespace
}  // namespace fw
