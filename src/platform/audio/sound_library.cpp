#include "platform/audio/sound_library.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <optional>
#include <span>

#include "platform/audio/sound_synth.h"
#include "platform/core/threads.h"

namespace fw {
namespace {

// What a kept clip is found by: its recipe file as read, its name and its seed.
std::string clipCacheInputs(const SoundRecipe& recipe, uint64_t seed) {
  CacheWriter w;
  w.text(recipe.name);
  w.u32(uint32_t(seed));
  w.u32(uint32_t(seed >> 32));
  w.text(recipe.text);
  const std::vector<uint8_t> bytes = w.take();
  return std::string(bytes.begin(), bytes.end());
}

std::vector<uint8_t> encodeClip(const SoundClip& clip) {
  CacheWriter w;
  w.u32(clip.loopable ? 1u : 0u);
  w.u32(uint32_t(clip.samples.size()));
  w.bytes({reinterpret_cast<const uint8_t*>(clip.samples.data()), clip.samples.size() * sizeof(int16_t)});
  return w.take();
}

std::optional<SoundClip> decodeClip(std::span<const uint8_t> payload, const std::string& name) {
  CacheReader r(payload);
  SoundClip clip;
  clip.name = name;
  clip.loopable = r.u32() != 0;
  const uint32_t count = r.u32();
  const std::span<const uint8_t> bytes = r.bytes(size_t(count) * sizeof(int16_t));
  if (!r.atEnd()) return std::nullopt;
  clip.samples.resize(count);
  std::memcpy(clip.samples.data(), bytes.data(), bytes.size());
  return clip;
}

// The clip from the cache when an earlier run kept it, else synthesised (and kept).
SoundClip makeClip(const SoundRecipe& recipe, uint64_t seed, const DiskCache& cache) {
  const bool keepable = cache.enabled() && !recipe.text.empty();
  const std::string inputs = keepable ? clipCacheInputs(recipe, seed) : std::string();
  if (keepable)
    if (std::optional<std::vector<uint8_t>> payload = cache.read("clip", inputs))
      if (std::optional<SoundClip> clip = decodeClip(*payload, recipe.name)) return std::move(*clip);
  SoundClip clip = synthesizeClip(recipe, seed);
  if (keepable) cache.write("clip", inputs, encodeClip(clip));
  return clip;
}

}  // namespace

SoundLibrary SoundLibrary::load(const std::filesystem::path& dir, uint64_t baseSeed, const DiskCache& cache) {
  SoundLibrary lib;
  RecipeSet set = loadSoundRecipes(dir);
  lib.errors_ = std::move(set.errors);
  // Each clip depends only on its recipe and seed, so they are made on several threads; they
  // are added in recipe order afterwards, as one after another would add them.
  const auto t0 = std::chrono::steady_clock::now();
  const std::vector<SoundRecipe>& recipes = set.recipes;
  std::vector<SoundClipPtr> made(recipes.size());
  parallelFor(recipes.size(), 8, [&](size_t i) {
    made[i] = std::make_shared<SoundClip>(makeClip(recipes[i], recipeSeed(recipes[i], baseSeed), cache));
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
