#include "app/recorder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

extern char** environ;

namespace fw {
namespace {
bool onPath(const std::string& program) {
  const char* path = std::getenv("PATH");
  if (!path) return false;
  std::string p = path;
  size_t start = 0;
  while (start <= p.size()) {
    const size_t end = p.find(':', start);
    const std::string dir = p.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (!dir.empty() && ::access((dir + "/" + program).c_str(), X_OK) == 0) return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// Runs a program with arguments (no shell), waits, and reports whether it succeeded.
bool runProgram(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (rc != 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
}  // namespace

bool Recorder::open(const std::filesystem::path& dir, double captureFps, std::string& error) {
  std::error_code ec;
  std::filesystem::create_directories(dir / "frames", ec);
  if (ec) {
    error = "cannot create " + (dir / "frames").string() + ": " + ec.message();
    return false;
  }
  for (const auto& old : std::filesystem::directory_iterator(dir / "frames", ec))
    if (old.path().extension() == ".png") std::filesystem::remove(old.path(), ec);
  if (!wav_.open(dir / "audio.wav")) {
    error = wav_.error();
    return false;
  }
  dir_ = dir;
  captureFps_ = captureFps;
  return true;
}

void Recorder::addFrame(const Image& frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame_%05d.png", frames_++);
  writePng((dir_ / "frames" / name).string(), frame);
  sheet_.add(frame);
  nextFrameTime_ += 1.0 / captureFps_;
}

void Recorder::screenshot(const std::string& name, const Image& frame) {
  writePng((dir_ / (name + ".png")).string(), frame);
}

void Recorder::addAudio(const std::vector<float>& interleavedStereo) {
  if (wav_.isOpen()) wav_.write(interleavedStereo);
}

std::string Recorder::finish() {
  if (!isOpen()) return {};
  std::string summary = std::to_string(frames_) + " frames";
  if (sheet_.frameCount() > 0 && sheet_.write((dir_ / "contact.png").string())) summary += ", contact.png";
  const double seconds = double(wav_.framesWritten()) / 48000.0;
  if (wav_.close()) summary += ", audio.wav (" + std::to_string(int(seconds + 0.5)) + " s)";
  if (frames_ > 0 && onPath("ffmpeg")) {
    const bool ok = runProgram({"ffmpeg", "-y", "-framerate", std::to_string(captureFps_), "-i",
                                (dir_ / "frames" / "frame_%05d.png").string(), "-i", (dir_ / "audio.wav").string(),
                                "-c:v", "libx264", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest",
                                (dir_ / "video.mp4").string()});
    summary += ok ? ", video.mp4" : ", (ffmpeg failed: no video)";
  }
  dir_.clear();
  return summary;
}

}  // namespace fw
