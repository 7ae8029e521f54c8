#pragma once
// The clips of a run: every recipe of a folder synthesised once at load time (on several threads)
// and shared by name. Given a cache, a clip made by an earlier run from the same recipe file and
// seed is read from it instead (the very same samples), and a clip made is kept there.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_recipe.h"
#include "platform/core/disk_cache.h"

namespace fw {

class SoundLibrary {
 public:
  // Builds every recipe in `dir`. Bad files are reported in errors() and skipped; the rest load.
  static SoundLibrary load(const std::filesystem::path& dir, uint64_t baseSeed = 0, const DiskCache& cache = {});

  // Builds one recipe and adds (or replaces) its clip.
  void add(const SoundRecipe& recipe, uint64_t baseSeed = 0);

  SoundClipPtr find(std::string_view name) const;  // null when there is no such clip
  std::vector<std::string> names() const;          // sorted
  std::size_t size() const { return clips_.size(); }
  const std::vector<std::string>& errors() const { return errors_; }
  double synthesisSeconds() const { return synthSeconds_; }  // wall time spent synthesising

 private:
  std::map<std::string, SoundClipPtr, std::less<>> clips_;
  std::vector<std::string> errors_;
  double synthSeconds_ = 0.0;
};

}  // namespace fw
