#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "headless_options.h"
#include "platform/render/image.h"
#include "temp_folder.h"

namespace fw {
namespace {

namespace fs = std::filesystem;

// A user's clip: an item lit and burning, then one tap on the capture button of the item's
// screen keeps what was just seen and heard. Played headless with clip capture on.
class ClipTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fw::test::tempPath("clip");
    fs::remove_all(dir);
    fs::create_directories(dir);
    std::ofstream(dir / "script.json") << R"([
      {"at": 1.4, "do": "tapNode", "path": "Canvas/ConsentDialog/Panel/Done", "optional": true},
      {"at": 2.0, "do": "call", "path": "Menu", "component": "Menu", "method": "CreatePyro", "arg": 4},
      {"at": 2.6, "do": "tapItem"},
      {"at": 10.8, "do": "tapNode", "path": "Canvas/GamePanel/ClipButton"}
    ])";
  }
  void TearDown() override { fs::remove_all(dir); }

  int play() {
    Options o = test::headlessOptions(dir, 180, 320, 5);
    o.fixedDt = 1.0 / 30.0;  // one kept picture a frame
    o.noAds = true;
    o.clipCapture = true;
    o.seconds = 11.0;
    o.scriptFile = (dir / "script.json").string();
    o.traceFile = (dir / "trace.jsonl").string();
    return runApplication(o);
  }
  std::vector<std::string> clipStatuses() const {
    std::vector<std::string> out;
    std::ifstream in(dir / "trace.jsonl");
    for (std::string line; std::getline(in, line);) {
      const auto e = nlohmann::json::parse(line);
      if (e["event"] == "clip") out.push_back(e["status"]);
    }
    return out;
  }
  static std::string output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
      char buf[256];
      while (std::fgets(buf, sizeof buf, p)) out += buf;
      ::pclose(p);
    }
    return out;
  }
  static bool haveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }
  fs::path dir;
};

TEST_F(ClipTest, OneTapWritesTheLastTenSecondsAsAVideoWithSound) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed; the picture fallback is tested instead";
  ASSERT_EQ(play(), 0);
  const fs::path clip = dir / "user" / "clips" / "clip_001.mp4";
  ASSERT_TRUE(fs::exists(clip));
  const std::string streams =
      output("ffprobe -v error -show_entries stream=codec_type,width,height,duration -of compact " + clip.string());
  EXPECT_NE(streams.find("codec_type=video|width=180|height=320"), std::string::npos) << streams;
  EXPECT_NE(streams.find("codec_type=audio"), std::string::npos) << streams;
  const double seconds = std::atof(output("ffprobe -v error -show_entries format=duration -of csv=p=0 " + clip.string()).c_str());
  EXPECT_NEAR(seconds, 10.0, 0.2);
  // The sound is the item's: not silence.
  const std::string volume = output("ffmpeg -v info -i " + clip.string() + " -af volumedetect -f null - 2>&1");
  const size_t at = volume.find("max_volume: ");
  ASSERT_NE(at, std::string::npos) << volume;
  EXPECT_GT(std::atof(volume.c_str() + at + 12), -60.0) << volume;
  const auto statuses = clipStatuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[0], "Saving the last 10 seconds…");
  EXPECT_EQ(statuses[1], "Clip saved: clips/clip_001.mp4");
}

// Without ffmpeg the same tap keeps the clip as pictures at the clip's rate and a WAV, and the
// screen says so.
TEST_F(ClipTest, WithoutFfmpegTheClipIsPicturesAndAWav) {
  fs::create_directories(dir / "empty_path");
  const std::string path = std::getenv("PATH") ? std::getenv("PATH") : "";
  ::setenv("PATH", (dir / "empty_path").c_str(), 1);
  const int rc = play();
  ::setenv("PATH", path.c_str(), 1);
  ASSERT_EQ(rc, 0);
  const fs::path clip = dir / "user" / "clips" / "clip_001";
  ASSERT_TRUE(fs::is_directory(clip));
  int pictures = 0;
  for (const auto& f : fs::directory_iterator(clip)) pictures += f.path().extension() == ".png";
  EXPECT_EQ(pictures, 300);
  const Image first = readImage((clip / "frame_00000.png").string());
  EXPECT_EQ(first.width, 180);
  EXPECT_EQ(first.height, 320);
  // Ten seconds of 48 kHz 16-bit stereo, less the frame or two still on its way.
  const auto wavBytes = fs::file_size(clip / "audio.wav");
  EXPECT_NEAR(double(wavBytes - 44) / (48000.0 * 4.0), 10.0, 0.1);
  const auto statuses = clipStatuses();
  ASSERT_EQ(statuses.size(), 2u);
  EXPECT_EQ(statuses[1], "No ffmpeg, so no video: 300 pictures and a WAV in clips/clip_001/");
}

}  // namespace
}  // namespace fw
