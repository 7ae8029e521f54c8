#pragma once
// Scratch files for tests. Every test process gets a folder of its own under the system's
// temporary folder, made on first use and removed when the process ends, so that two test runs
// on one machine (or two tests of one run, in their own processes) never share a file.
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <system_error>

namespace fw::test {

namespace detail {

class ProcessTempFolder {
 public:
  ProcessTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "fw_test_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) throw std::runtime_error("cannot make a temporary folder from " + pattern);
    path_ = pattern;
  }
  // A forked child that ends (a death test's) leaves the folder to the process that made it.
  ~ProcessTempFolder() {
    if (::getpid() != owner_) return;
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  ProcessTempFolder(const ProcessTempFolder&) = delete;
  ProcessTempFolder& operator=(const ProcessTempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
  pid_t owner_ = ::getpid();
};

}  // namespace detail

// This process's own temporary folder.
inline const std::filesystem::path& processTempFolder() {
  static const detail::ProcessTempFolder folder;
  return folder.path();
}

// `name` inside this process's temporary folder (not created).
inline std::filesystem::path tempPath(const std::string& name) { return processTempFolder() / name; }

// An empty folder `name` inside this process's temporary folder: whatever an earlier test of the
// process left there is removed.
inline std::filesystem::path freshTempFolder(const std::string& name) {
  const std::filesystem::path dir = tempPath(name);
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir;
}

}  // namespace fw::test
