// Renders the fixed test scene headless at 320 x 180 and compares it with a stored picture.
// Set FW_UPDATE_RENDER_REFERENCE=1 to write the picture anew after an intended change.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "platform/render/image.h"
#include "platform/render/renderer.h"
#include "test_scene.h"

namespace fw {
namespace {

constexpr int kWidth = 320, kHeight = 180;
// A rendering change that is meant shows in many pixels; driver and rounding noise in few.
constexpr double kMaxMeanAbs = 1.5;        // mean RGB difference, 0..255
constexpr double kMaxBadFraction = 0.005;  // pixels differing by more than 24 in some channel
constexpr int kBadThreshold = 24;

std::string referencePath() { return std::string(FW_RENDER_TEST_DIR) + "/reference/scene_320x180.png"; }

TEST(RenderReference, SceneMatchesStoredPicture) {
  std::string error;
  auto context = test::makeHeadlessContext(kWidth, kHeight, &error);
  ASSERT_TRUE(context) << "The headless GL context (EGL surfaceless, Mesa llvmpipe) could not be created, so "
                          "nothing can be rendered: "
                       << error;
  auto renderer = createRenderer(*context, {}, &error);
  ASSERT_TRUE(renderer) << error;
  renderer->render(test::referenceScene(kWidth, kHeight), kWidth, kHeight);
  const Image frame = renderer->capture();
  ASSERT_EQ(frame.width, kWidth);
  ASSERT_EQ(frame.height, kHeight);

  const char* update = std::getenv("FW_UPDATE_RENDER_REFERENCE");
  if (update && *update && std::string(update) != "0") {
    ASSERT_TRUE(writePng(referencePath(), frame)) << "cannot write " << referencePath();
    GTEST_SKIP() << "reference picture written to " << referencePath();
  }
  std::string readError;
  const Image reference = readImage(referencePath(), &readError);
  ASSERT_FALSE(reference.empty()) << readError << " (run with FW_UPDATE_RENDER_REFERENCE=1 to create it)";

  const ImageDiff diff = compareImages(frame, reference, kBadThreshold);
  const std::string actualPath = (std::filesystem::current_path() / "render_reference_actual.png").string();
  const std::string diffPath = (std::filesystem::current_path() / "render_reference_diff.png").string();
  const bool pass = diff.sameSize && diff.meanAbs <= kMaxMeanAbs && diff.badFraction <= kMaxBadFraction;
  if (!pass) {
    writePng(actualPath, frame);
    writePng(diffPath, diffImage(frame, reference));
  }
  EXPECT_TRUE(pass) << "rendered frame differs from " << referencePath() << ": mean abs " << diff.meanAbs
                    << " (limit " << kMaxMeanAbs << "), " << diff.badFraction * 100.0 << "% of pixels off by more than "
                    << kBadThreshold << " (limit " << kMaxBadFraction * 100.0 << "%), largest " << diff.maxChannel
                    << ". Wrote " << actualPath << " and " << diffPath
                    << "; if the change is intended, rerun with FW_UPDATE_RENDER_REFERENCE=1.";
}

}  // namespace
}  // namespace fw
