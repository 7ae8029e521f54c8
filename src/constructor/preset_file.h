#pragma once
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

#include "constructor/save.h"

namespace fw {

// The user's presets on disk: the whole list as one MS-NRBF stream. Rewrites replace the file
// atomically, so an interrupted save leaves the previous list readable.
class PresetFile {
 public:
  static constexpr const char* kFileName = "FireworksSave.dat";

  explicit PresetFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

  bool exists() const;
  // The stored list, or nullopt when the file is missing, unreadable or not a preset list.
  std::optional<std::vector<Save>> read() const;
  // Keeps an unreadable file beside the real one (".unreadable") before a rewrite replaces it,
  // so a damaged list can still be recovered by hand.
  void setAsideUnreadable() const;
  // `progress` is handed to writeFileAtomic (tests abandon writes with it).
  bool write(const std::vector<Save>& presets, const std::function<bool(size_t)>& progress = {}) const;

 private:
  std::filesystem::path path_;
};

}  // namespace fw
