#include "platform/audio/sound_library.h"

#include <algorithm>
#include <chrono>

#include "platform/audio/sound_synth.h"
#include "platform/core/threads.h"

namespace fw {

SoundLibrary SoundLibrary::load(const std::filesystem::path& dir, uint64_t baseSeed) {
  SoundLibrary lib;
  RecipeSet set = loadSoundRecipes(dir);
  lib.errors_ = std::move(set.errors);
  // Each clip depends only on its recipe and seed, so they are made on several threads; they
  // are added in recipe order afterwards, as one after another would add them.
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<SoundRecipe>& recipes = set.recipes;
  std::vector<SoundClipPtr> made(recipes.size());
  parallelFor(recipes.size(), 8, [&](size_t i) {
    made[i] = std::make_shared<SoundClip>(synthesizeClip(recipes[i], recipeSeed(recipes[i], baseSeed)));
  });
  for (size_t i = 0; i < recipes.size(); ++i) lib.clips_[recipes[i].name] = std::move(made[i]);
  lib.synthSeconds_ = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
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
