#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/application.h"
#include "app/clip_writer.h"
#include "headless_options.h"
#include "platform/render/image.h"
#include "temp_folder.h"

extern char** environ;

namespace fw {
namespace {

namespace fs = std::filesystem;

bool haveFfmpeg() { return std::system("ffmpeg -version >/dev/null 2>&1") == 0; }

// Bad input and failing writes at the edges of the app: each run is a short headless one, and
// what it says on stderr and returns are what a user sees.
class EdgesTest : public testing::Test {
 protected:
  void SetUp() override {
    dir = fw::test::tempPath("edges");
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // A short run of the night show at a small size, recorded to dir/out.
  Options shortRun() const {
    Options o = test::headlessOptions(dir, 64, 96, 3);
    o.seconds = 0.5;
    o.captureFps = 10;
    o.outDir = (dir / "out").string();
    return o;
  }
  int run(const Options& o) {
    testing::internal::CaptureStderr();
    const int rc = runApplication(o);
    messages = testing::internal::GetCapturedStderr();
    return rc;
  }
  void writeScript(const fs::path& file, const char* json) const { std::ofstream(file) << json; }

  fs::path dir;
  std::string messages;
};

TEST_F(EdgesTest, BadScriptsAndTracesAreRefusedBeforeTheRun) {
  fs::create_directories(dir / "a_folder");
  const fs::path script = dir / "script.json";
  writeScript(script, R"([{"at": 0.1, "do": "tapItem"}])");
  fs::create_symlink(script, dir / "link.json");
  const fs::path deep = dir / "deep.json";
  writeScript(deep, (std::string(100000, '[') + std::string(100000, ']')).c_str());
  struct Case {
    fs::path script, trace;
    const char* message;
  };
  const Case cases[] = {
      {dir / "a_folder", "", "is a folder, not a script file"},
      {deep, "", "nested"},
      {script, script, "is the --script file"},
      {script, dir / "link.json", "is the --script file"},
      {script, dir / "a_folder" / ".." / "script.json", "is the --script file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.script.string() + " / " + c.trace.string());
    Options o = shortRun();
    o.outDir.clear();
    o.scriptFile = c.script.string();
    o.traceFile = c.trace.string();
    EXPECT_EQ(run(o), 2);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
  std::ifstream in(script);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), R"([{"at": 0.1, "do": "tapItem"}])");
}

TEST_F(EdgesTest, AScriptCallThatCannotBeMadeStopsTheRunNamingWhatIsMissing) {
  struct Case {
    const char* entry;
    const char* message;
  };
  const Case cases[] = {
      {R"({"at": 1.5, "do": "call", "path": "Nowhere", "component": "Menu", "method": "GoShow"})",
       "script entry 1: call Menu.GoShow on 'Nowhere': no node 'Nowhere'"},
      {R"({"at": 1.5, "do": "call", "path": "Menu", "component": "Rocket", "method": "GoShow"})",
       "node 'Menu' has no Rocket component"},
      {R"({"at": 1.5, "do": "call", "path": "Menu", "component": "Menu", "method": "Fly"})",
       "Menu has no method 'Fly'"},
      {R"({"at": 1.5, "do": "call", "path": "Menu", "component": "Menu", "method": "CreatePyro", "arg": "four"})",
       "CreatePyro takes a whole number, not four"},
      {R"({"at": 1.5, "do": "call", "path": "Menu", "component": "Menu", "method": "CreatePyro", "arg": 1e10})",
       "CreatePyro takes a whole number, not 10000000000"},
      {R"({"at": 1.5, "do": "call", "path": "Menu", "component": "Menu", "method": "GoShow", "arg": 3})",
       "GoShow takes no argument, not 3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.entry);
    writeScript(dir / "script.json",
                (std::string(R"([{"at": 0.05, "do": "screenshot", "name": "first"}, )") + c.entry + "]").c_str());
    Options o = shortRun();
    o.outDir.clear();
    o.noAds = true;
    o.seconds = 2;
    o.scriptFile = (dir / "script.json").string();
    EXPECT_EQ(run(o), 2);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
  }
}

// Each output of a recorded run on a full device: the run stops, says what it could not write
// and returns 1; nothing is reported as written.
TEST_F(EdgesTest, EveryWriteOfARecordingIsChecked) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  struct Case {
    const char* file;  // under the output folder, made a link to the full device
    const char* message;
  };
  const Case cases[] = {
      {"frames/frame_00002.png", "frame_00002.png"},
      {"audio.wav", "audio.wav"},
      {"contact.png", "contact.png"},
      {"trace", "cannot write the trace"},
      {"video.mp4", "ffmpeg could not make"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    if (std::string(c.file) == "video.mp4" && !haveFfmpeg()) continue;
    fs::remove_all(dir / "out");
    fs::create_directories(dir / "out" / "frames");
    fs::create_symlink("/dev/full", dir / "out" / c.file);
    Options o = shortRun();
    o.traceFile = (dir / "out" / "trace").string();
    if (std::string(c.file) != "trace") o.traceFile = (dir / "trace.jsonl").string();
    EXPECT_EQ(run(o), 1);
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    if (std::string(c.file) != "trace") {
      EXPECT_EQ(messages.find("fireworks: wrote"), std::string::npos) << messages;
    }
  }
}

TEST_F(EdgesTest, TheUsersOwnPicturesBesideTheFramesStay) {
  fs::create_directories(dir / "out" / "frames");
  for (const char* name : {"holiday.png", "frame_1.png", "frame_00099.png"})
    ASSERT_TRUE(writePng((dir / "out" / "frames" / name).string(), Image(4, 4)));
  EXPECT_EQ(run(shortRun()), 0) << messages;
  EXPECT_TRUE(fs::exists(dir / "out" / "frames" / "holiday.png"));
  EXPECT_TRUE(fs::exists(dir / "out" / "frames" / "frame_1.png"));
  EXPECT_FALSE(fs::exists(dir / "out" / "frames" / "frame_00099.png"));  // an earlier run's frame
  EXPECT_TRUE(fs::exists(dir / "out" / "frames" / "frame_00000.png"));
}

// Odd and extreme frame sizes: the video is made (padded to even), the contact sheet stays small.
TEST_F(EdgesTest, OddAndExtremeFrameSizesStillRecord) {
  struct Case {
    int width, height;
  };
  for (const Case c : {Case{65, 97}, Case{16, 8192}}) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
    fs::remove_all(dir / "out");
    Options o = shortRun();
    o.width = c.width;
    o.height = c.height;
    o.seconds = 0.3;
    ASSERT_EQ(run(o), 0) << messages;
    const Image sheet = readImage((dir / "out" / "contact.png").string());
    EXPECT_GT(sheet.width, 0);
    EXPECT_LE(sheet.width, 6 * 256 + 7 * 4);
    EXPECT_LE(sheet.height, 6 * 512 + 7 * 4);
    if (haveFfmpeg()) {
      EXPECT_GT(fs::file_size(dir / "out" / "video.mp4"), 0u) << messages;
    }
  }
}

// Folders are handed to ffmpeg by name: one that begins with "-" or holds a colon must still be
// taken for a file, for the recording's video and for a clip's.
TEST_F(EdgesTest, FoldersNamedLikeOptionsStillGetTheirVideo) {
  if (!haveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
  const fs::path before = fs::current_path();
  fs::current_path(dir);
  for (const char* name : {"-out", "file:out"}) {
    SCOPED_TRACE(name);
    Options o = shortRun();
    o.outDir = name;
    EXPECT_EQ(run(o), 0) << messages;
    EXPECT_TRUE(fs::exists(dir / name / "video.mp4")) << messages;

    ClipSnapshot clip;
    for (int i = 0; i < 6; ++i) {
      auto frame = std::make_shared<ClipFrame>();
      frame->time = i / clip.fps;
      frame->width = 16;
      frame->height = 16;
      frame->yuv.assign(16 * 16 * 3 / 2, uint8_t(60 + 20 * i));
      clip.frames.push_back(std::move(frame));
    }
    clip.audio.assign(size_t(48000 / clip.fps * 6) * 2, 0.1f);
    ClipWriter writer;
    ASSERT_TRUE(writer.start(std::move(clip), fs::path(name) / "clips"));
    EXPECT_TRUE(writer.wait()) << writer.status();
    EXPECT_TRUE(fs::exists(dir / name / "clips" / "clip_001.mp4")) << writer.status();
  }
  fs::current_path(before);
}

// What start-up makes is kept in the cache folder by the first run and read by the next, which
// then records the very same pictures and sound; damaged entries are reported and made again.
TEST_F(EdgesTest, TheCacheKeepsStartUpWorkAndChangesNothingARunMakes) {
  auto slurp = [](const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  auto recorded = [&] { return slurp(dir / "out" / "audio.wav") + slurp(dir / "out" / "frames" / "frame_00004.png"); };
  const fs::path cache = dir / "cache";
  setenv("FW_CACHE_DIR", cache.c_str(), 1);
  ASSERT_EQ(run(shortRun()), 0) << messages;
  const std::string first = recorded();
  ASSERT_FALSE(first.empty());
  std::vector<fs::path> entries;
  for (const auto& e : fs::recursive_directory_iterator(cache))
    if (e.is_regular_file()) entries.push_back(e.path());
  EXPECT_GT(entries.size(), 20u) << "clips and textures are kept";
  ASSERT_EQ(run(shortRun()), 0) << messages;
  EXPECT_EQ(messages.find("cache"), std::string::npos) << messages;
  EXPECT_TRUE(recorded() == first) << "a run from the cache records what a run without it does";
  for (const fs::path& e : entries) fs::resize_file(e, fs::file_size(e) - 1);
  ASSERT_EQ(run(shortRun()), 0) << messages;
  EXPECT_NE(messages.find("is not as long as its header says; it is made again"), std::string::npos) << messages;
  EXPECT_TRUE(recorded() == first);
  setenv("FW_CACHE_DIR", "off", 1);
}

TEST_F(EdgesTest, ThumbnailsThatCannotBeWrittenFailTheRun) {
  // A copy of the scene data whose thumbs folder is a file: no picture can be written there.
  fs::copy(FW_DATA_DIR, dir / "data", fs::copy_options::recursive);
  fs::remove_all(dir / "data" / "thumbs");
  std::ofstream(dir / "data" / "thumbs") << "not a folder";
  Options o;
  o.headless = true;
  o.thumbnails = true;
  o.contentDir = (dir / "data").string();
  o.dataDir = (dir / "user").string();
  EXPECT_EQ(run(o), 1);
  EXPECT_NE(messages.find("could not be written"), std::string::npos) << messages;
}

// Ctrl-C or SIGTERM in the middle of a recorded run: the app stops at the next frame and closes
// what it wrote, so the sound file's header is right and the contact sheet (and video) exist.
TEST_F(EdgesTest, ASignalClosesTheRecordingCleanly) {
  for (int sig : {SIGTERM, SIGINT}) {
    SCOPED_TRACE(sig);
    fs::remove_all(dir / "out");
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const std::string outDir = (dir / "out").string(), user = (dir / "user").string();
    std::vector<std::string> args = {FW_APP_BINARY, "--headless", "--size", "64x96", "--seconds", "30",
                                     "--out", outDir, "--data-dir", user, "--trace", "/dev/stdout"};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    // The trace says how far the run is: stop it once a second of it has been played.
    FILE* trace = ::fdopen(out[0], "r");
    char line[4096];
    bool signalled = false;
    while (std::fgets(line, sizeof line, trace)) {
      if (signalled) continue;
      const auto e = nlohmann::json::parse(line, nullptr, false);
      if (!e.is_discarded() && e.contains("frame") && e["frame"].get<int64_t>() >= 60) {
        ::kill(pid, sig);
        signalled = true;
      }
    }
    std::fclose(trace);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(signalled);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 128 + sig);
    std::ifstream wav(dir / "out" / "audio.wav", std::ios::binary);
    std::vector<uint8_t> header(44);
    wav.read(reinterpret_cast<char*>(header.data()), 44);
    const uint32_t dataBytes = header[40] | header[41] << 8 | header[42] << 16 | uint32_t(header[43]) << 24;
    EXPECT_GT(dataBytes, 48000u * 4);  // more than a second of stereo 16-bit sound
    EXPECT_EQ(dataBytes + 44, fs::file_size(dir / "out" / "audio.wav"));
    EXPECT_TRUE(fs::exists(dir / "out" / "contact.png"));
    if (haveFfmpeg()) {
      EXPECT_TRUE(fs::exists(dir / "out" / "video.mp4"));
    }
  }
}

}  // namespace
}  // namespace fw
