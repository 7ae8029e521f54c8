#pragma once
// Generated textures (texture_gen.h) and the glyph atlas made on worker threads ahead of the
// first frame, so that frame does not wait for them one after another. The renderer takes each
// picture once, on its first use; a name that was not prepared is simply made then. Made from
// the same pure generators, the pictures are the same bytes either way. No GL here.
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "platform/core/disk_cache.h"
#include "platform/core/jthread.h"
#include "platform/render/mip_chain.h"

namespace fw {

class PreparedTextures {
 public:
  // Starts making the named generated textures, in that order, on up to `threads` workers (0:
  // a few, by the machine), and the default glyph atlas beside them. With a cache, a texture (or
  // the atlas) an earlier run of this build made is read from it (the same bytes), and one made
  // is kept.
  explicit PreparedTextures(std::vector<std::string> names, unsigned threads = 0, DiskCache cache = {});
  // Every generated texture, the slowest to make first.
  static std::vector<std::string> everyGeneratedName();
  // Stops what has not started and waits for the rest.
  ~PreparedTextures();
  PreparedTextures(const PreparedTextures&) = delete;
  PreparedTextures& operator=(const PreparedTextures&) = delete;

  // The named picture with its mip chain (averaged as sRGB colour, as generated textures are
  // drawn): made ahead, waited for while it is being made, or made now when no worker has
  // reached it yet. Empty when the name was not prepared, was taken already, or was
  // discarded (the caller then makes it itself).
  std::optional<MipChain> take(std::string_view name);
  // Frees every picture nobody has taken and drops what has not started: once the first frames
  // are drawn, what they did not use is made on first use instead of being held.
  void discardRest();

 private:
  struct Slot {
    std::string name;
    MipChain chain;
    bool started = false;
    bool done = false;
    bool taken = false;
  };
  void work();
  MipChain make(const std::string& name) const;

  DiskCache cache_;
  std::vector<Slot> slots_;
  std::mutex mutex_;
  std::condition_variable finished_;
  bool discarded_ = false;
  std::vector<jthread> workers_;
  jthread atlas_;
};

}  // namespace fw
