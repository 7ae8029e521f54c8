#pragma once
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "constructor/save.h"
#include "platform/storage/atomic_file.h"

namespace fw {

// The user's presets on disk: the whole list as one MS-NRBF stream. Rewrites replace the file
// atomically, so an interrupted save leaves the previous list readable.
class PresetFile {
 public:
  static constexpr const char* kFileName = "FireworksSave.dat";

  enum class State {
    Missing,     // no file yet: the first save makes it
    Read,        // a preset list
    Damaged,     // readable, but not a preset list
    Unreadable,  // there, but its bytes cannot be had (permissions, I/O error, not a file)
  };
  struct Contents {
    State state = State::Missing;
    std::vector<Save> presets;  // when Read
    std::vector<uint8_t> bytes;  // when Damaged
    FileError error;             // when Unreadable
  };

  explicit PresetFile(std::filesystem::path path) : path_(std::move(path)) {}
  const std::filesystem::path& path() const { return path_; }

  Contents read() const;
  // Keeps the bytes of a damaged file beside it under the first free name of
  // "FireworksSave.dat.unreadable", "FireworksSave.dat.unreadable-2", ..., or finds the copy
  // an earlier start made of the same bytes; earlier copies are never replaced. The name of the
  // copy, or nullopt with the reason.
  std::optional<std::filesystem::path> keepAside(const std::vector<uint8_t>& bytes, FileError* error) const;
  bool write(const std::vector<Save>& presets, FileError* error, const AtomicWriteHooks& hooks = {}) const;

 private:
  std::filesystem::path path_;
};

}  // namespace fw
