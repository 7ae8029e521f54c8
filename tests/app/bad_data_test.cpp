// Scene data from outside that is broken: a short headless run of one item on a copy of the
// shipped data with one file spoilt, and what the user is told.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/application.h"
#include "headless_options.h"
#include "temp_folder.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

struct Spoilt {
  friend void PrintTo(const Spoilt& s, std::ostream* os) { *os << s.name; }
  const char* name;
  const char* file;  // under the data folder
  std::string text;
  int rc;
  const char* message;  // what stderr must say
};

class BadData : public testing::TestWithParam<Spoilt> {};

TEST_P(BadData, TheRunSaysWhichFileAndGoesOnWhenItCan) {
  const Spoilt& s = GetParam();
  const fs::path dir = fw::test::tempPath("bad_data_" + std::string(s.name));
  fs::remove_all(dir);
  fs::create_directories(dir / "data");
  for (const auto& entry : fs::directory_iterator(FW_DATA_DIR))
    if (entry.path().filename() != "thumbs")
      fs::copy(entry.path(), dir / "data" / entry.path().filename(), fs::copy_options::recursive);
  std::ofstream(dir / "data" / s.file) << s.text;

  Options o = test::headlessOptions(dir, 64, 96, 3);
  o.seconds = 1.0;
  o.item = "CakeFinale";
  o.contentDir = (dir / "data").string();
  testing::internal::CaptureStderr();
  const int rc = runApplication(o);
  const std::string messages = testing::internal::GetCapturedStderr();
  fs::remove_all(dir);
  EXPECT_EQ(rc, s.rc) << messages;
  EXPECT_NE(messages.find((dir / "data" / s.file).string() + s.message), std::string::npos) << messages;
}

INSTANTIATE_TEST_SUITE_P(
    Files, BadData,
    testing::Values(
        // Advertising is off for the run, which goes on.
        Spoilt{"ads_config", "config/ads.json", "{\"interstitialAdUnitId\": ", 0, ": not a JSON object"},
        // Scene data nested far too deep stops the start with the file and the place named.
        Spoilt{"deep_items", "items/deep.json",
               "{\"templates\": [{\"name\": \"Deep\", \"children\": " + std::string(200'000, '[') + "]}", 1,
               ": line 1, column "}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace fw
