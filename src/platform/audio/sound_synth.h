#pragma once
// Builds clips from recipes. Pure and repeatable: the same recipe and seed give bit-identical
// samples; every layer draws from its own random stream, so editing one layer of a recipe leaves
// the others' randomness unchanged.
#include <cstdint>

#include "platform/audio/sound_clip.h"
#include "platform/audio/sound_recipe.h"

namespace fw {

SoundClip synthesizeClip(const SoundRecipe& recipe, uint64_t seed);

// The seed a recipe is built with: its own "seed" field, or a hash of its name, mixed with the
// caller's base seed (0 keeps the recipe's sound as authored).
uint64_t recipeSeed(const SoundRecipe& recipe, uint64_t baseSeed = 0);

}  // namespace fw
