#pragma once
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fw {

// Replaces a file's contents so that a reader sees either the old file or the new one, never
// a part: the bytes go to a temporary file beside it, are flushed to the disk, and the
// temporary file is renamed over the old one.
//
// `progress` (for tests) is called after each chunk with the bytes written so far; returning
// false abandons the write as a crash would, leaving the old file untouched.
bool writeFileAtomic(const std::filesystem::path& path, std::span<const uint8_t> bytes, std::string* error = nullptr,
                     const std::function<bool(size_t)>& progress = {});

// The whole file, or nullopt if it cannot be read. Files larger than `maxBytes` count as
// unreadable, so a damaged or hostile file cannot exhaust memory.
std::optional<std::vector<uint8_t>> readFileBytes(const std::filesystem::path& path, size_t maxBytes = 64u << 20);

}  // namespace fw
