#include "platform/audio/sound_library.h"

#include <chrono>

#include "platform/audio/sound_synth.h"

namespace fw {

SoundLibrary SoundLibrary::load(const std::filesystem::path& dir, uint64_t baseSeed) {
  SoundLibrary lib;
  RecipeSet set = loadSoundRecipes(dir);
  lib.errors_ = std::move(set.errors);
  for (const SoundRecipe& r : set.recipes) lib.add(r, baseSeed);
  return lib;
}

void SoundLibrary::add(const SoundRecipe& recipe, uint64_t baseSeed) {
  auto t0 = std::chrono::steady_clock::now();
  auto clip = std::make_shared<SoundClip>(synthesizeClip(recipe, recipeSeed(recipe, baseSeed)));
  synthSeconds_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  clips_[recipe.name] = std::move(clip);
}

SoundClipPtr SoundLibrary::find(std::string_view name) const {
  auto it = clips_.find(name);
  return it == clips_.end() ? nullptr : it->second;
}

std::vector<std::string> SoundLibrary::names() const {
  std::vector<std::string> out;
  out.reserve(clips_.size());
  for (const auto& [name, clip] : clips_) out.push_back(name);
  return out;
}

}  // namespace fw
