/*
 * Loads a header line and key=value lines into a sorted map, and writes the whole map back
 * whenever setInt stores a value or deleteKey removes one. Loading fills a separate map that
 * replaces the store only after the last line parses, so one bad line leaves no half-read
 * settings.
 */
#include "platform/storage/preferences.h"

#include <charconv>
#include <sstream>

#include "platform/core/log.h"
#include "platform/storage/atomic_file.h"

namespace fw {
namespace {
constexpr const char* kHeader = "fireworks-preferences 1";

// Loading rejects the whole file over one bad key, so setInt must refuse the same keys before they
// are saved.
bool validKey(const std::string& k) {
  if (k.empty() || k.size() > 256) return false;
  for (char c : k)
    if (c == '=' || c == '\n' || c == '\r') return false;
  return true;
}
}  // namespace

Preferences::Preferences(std::filesystem::path file) : file_(std::move(file)) {
  const auto bytes = readFileBytes(file_, 1u << 20);
  if (!bytes) return;
  std::istringstream in(std::string(bytes->begin(), bytes->end()));
  std::string line;
  if (!std::getline(in, line) || line != kHeader) return;
  std::map<std::string, int> read;
  while (std::getline(in, line)) {
    if (line.empty()) continue;
    const size_t eq = line.rfind('=');
    if (eq == std::string::npos) return;
    const std::string key = line.substr(0, eq);
    int value = 0;
    const char* first = line.data() + eq + 1;
    const char* last = line.data() + line.size();
    auto [ptr, ec] = std::from_chars(first, last, value);
    // Text after the number fails too: for "volume=12x" from_chars stops at the x, ptr differs
    // from last, and the store stays empty.
    if (!validKey(key) || ec != std::errc() || ptr != last) return;
    read[key] = value;
  }
  values_ = std::move(read);
}

int Preferences::getInt(const std::string& key, int fallback) const {
  auto it = values_.find(key);
  return it == values_.end() ? fallback : it->second;
}

void Preferences::setInt(const std::string& key, int value) {
  if (!validKey(key)) return;
  values_[key] = value;
  save();
}

void Preferences::deleteKey(const std::string& key) {
  // erase returns 0 for an absent key, which skips the file write.
  if (values_.erase(key)) save();
}

void Preferences::save() const {
  std::string out = std::string(kHeader) + "\n";
  for (const auto& [k, v] : values_) out += k + "=" + std::to_string(v) + "\n";
  FileError error;
  if (!writeFileAtomic(file_, std::span(reinterpret_cast<const uint8_t*>(out.data()), out.size()), &error))
    logWarning("settings kept for this run only: " + error.text());
}

}  // namespace fw
