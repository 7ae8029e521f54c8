#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fw {

// Why a file operation failed: what was being done (for the log) and the system's reason in
// plain words (for people), e.g. "cannot write /data/prefs.tmp" and "No space left on device".
struct FileError {
  std::string action;
  std::string reason;
  std::string text() const { return action + ": " + reason; }
};

// The steps of an atomic write, in order.
enum class AtomicWriteStep { Create, Write, Flush, Close, Replace };

// Test seams for writeFileAtomic.
struct AtomicWriteHooks {
  // Called after each chunk with the bytes written so far; returning false abandons the write
  // as a crash would, leaving the old file untouched (and the temporary file behind).
  std::function<bool(size_t)> progress{};
  // Called before each step; a non-zero errno value makes that step fail as the system would
  // with that error (a full disk, an I/O error ...).
  std::function<int(AtomicWriteStep)> fault{};
};

// Replaces a file's contents so that a reader sees either the old file or the new one, never
// a part: the bytes go to a temporary file beside it, are flushed to the disk, and the
// temporary file is renamed over the old one. A symbolic link is followed: the file it points
// to is replaced and the link stays. Writers in other processes replacing a file of the same
// folder wait for each other, so each file they leave is one of theirs, whole.
bool writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, FileError* error,
                     const AtomicWriteHooks& hooks = {});
bool writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes,
                     std::string* error = nullptr);

// Writes a file that must not exist yet, durably; an existing file is never touched (the
// error's reason is then "File exists"). A failed write leaves no partial file.
bool writeNewFile(const std::filesystem::path& path, std::span<const uint8_t> bytes, FileError* error = nullptr);

// The whole file, or nullopt if it cannot be read. Files larger than `maxBytes` count as
// unreadable, so a damaged or hostile file cannot exhaust memory.
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, size_t maxBytes = 64u << 20,
                                                  FileError* error = nullptr);

}  // namespace fw
