#pragma once
// Results of slow work that depends only on its inputs (synthesised sound clips, generated
// pictures with their mip levels), kept in a folder between runs so that the next start reads
// them instead of making them again. An entry is found by its kind and a key hashed from its
// inputs and from this program's own build, so one build never reads another's entries.
// Entries are written whole under a temporary name and renamed into place, and are checked on
// every read (magic, key, payload size and checksum): a damaged, cut short or foreign entry is
// logged, never used, and made again by the caller. A cache is only ever a shortcut: a write
// that fails is logged and the run goes on.
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace fw {

class DiskCache {
 public:
  // A cache that keeps nothing: every read misses and writes are dropped.
  DiskCache() = default;
  // Entries under `folder` (made when first written), tied to `build`: entries written under
  // another build are never read. An empty folder or build keeps nothing.
  DiskCache(std::filesystem::path folder, std::string build);

  // The user's cache for this program: $FW_CACHE_DIR when set (empty or "off": none), else
  // $XDG_CACHE_HOME/fireworks, else ~/.cache/fireworks; tied to this executable's build id.
  // None where there is no such folder or build id, and in a build for the web.
  static DiskCache forUser();
  // This executable's GNU build id in hex, empty when it has none.
  static std::string executableBuildId();

  bool enabled() const { return !folder_.empty() && !build_.empty(); }
  const std::filesystem::path& folder() const { return folder_; }

  // The payload stored for `kind` made from `inputs`; nullopt when there is none or it does not
  // check out (logged). `kind` names the file, so it is made of letters, digits, '-' and '_'.
  std::optional<std::vector<uint8_t>> read(std::string_view kind, std::span<const uint8_t> inputs) const;
  std::optional<std::vector<uint8_t>> read(std::string_view kind, std::string_view inputs) const;
  void write(std::string_view kind, std::span<const uint8_t> inputs, std::span<const uint8_t> payload) const;
  void write(std::string_view kind, std::string_view inputs, std::span<const uint8_t> payload) const;

  // Where the entry for `kind` and `inputs` is kept: in a folder of this build's own.
  std::filesystem::path entryPath(std::string_view kind, std::span<const uint8_t> inputs) const;

  // Removes what other builds kept and have not written for `unusedFor`, so that the cache does
  // not grow with every update of the program.
  void dropOtherBuilds(std::chrono::seconds unusedFor) const;

 private:
  uint64_t key(std::string_view kind, std::span<const uint8_t> inputs) const;
  std::filesystem::path buildFolder() const;
  std::filesystem::path folder_;
  std::string build_;
};

// Plain little-endian fields for cache payloads.
class CacheWriter {
 public:
  void u32(uint32_t v);
  void i32(int32_t v) { u32(static_cast<uint32_t>(v)); }
  void f32(float v);
  void bytes(std::span<const uint8_t> b);
  void text(std::string_view s);
  std::vector<uint8_t> take() { return std::move(out_); }

 private:
  std::vector<uint8_t> out_;
};

// Reads what CacheWriter wrote; a read past the end (a payload of another layout) fails and
// every later read fails too, so a caller checks ok() once at the end.
class CacheReader {
 public:
  explicit CacheReader(std::span<const uint8_t> in) : in_(in) {}
  uint32_t u32();
  int32_t i32() { return static_cast<int32_t>(u32()); }
  float f32();
  // The next `n` bytes, empty (and not ok) when there are fewer.
  std::span<const uint8_t> bytes(size_t n);
  std::string text();
  bool ok() const { return ok_; }
  bool atEnd() const { return ok_ && at_ == in_.size(); }

 private:
  std::span<const uint8_t> in_;
  size_t at_ = 0;
  bool ok_ = true;
};

}  // namespace fw
