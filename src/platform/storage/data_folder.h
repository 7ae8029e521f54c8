#pragma once
#include <filesystem>
#include <string>

namespace fw {

// The per-user folder where the app keeps its preferences, presets and consent answers:
// SDL's preference path for the app, or a folder given on the command line.
class DataFolder {
 public:
  // Uses `overridePath` when it is not empty; creates the folder if needed.
  explicit DataFolder(const std::filesystem::path& overridePath = {});
  const std::filesystem::path& path() const { return path_; }
  std::filesystem::path file(const std::string& name) const { return path_ / name; }
  bool exists(const std::string& name) const;
  // Empty when the folder could not be made (read-only home, ...).
  const std::string& error() const { return error_; }

 private:
  std::filesystem::path path_;
  std::string error_;
};

}  // namespace fw
