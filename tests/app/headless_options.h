#pragma once
// The start of every headless run the app tests make: drawn offscreen at a small size from a
// fixed seed, with its user folder inside the test's own folder, so no run reads what another
// saved. Each test sets the rest (its frame time, script, trace, length) itself.
#include <cstdint>
#include <filesystem>

#include "app/options.h"

namespace fw::test {

inline Options headlessOptions(const std::filesystem::path& dir, int width, int height, uint64_t seed) {
  Options o;
  o.headless = true;
  o.width = width;
  o.height = height;
  o.seed = seed;
  o.dataDir = (dir / "user").string();
  return o;
}

}  // namespace fw::test
