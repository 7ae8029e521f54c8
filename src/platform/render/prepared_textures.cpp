/*
 * Makes textures on worker threads and hands each one out at most once. The slots are filled
 * before any worker starts; a worker or take() then claims a slot by setting started under mutex_,
 * and makes the picture with the lock released. A worker stores its result under the lock and
 * signals finished_, on which take() waits. Once discarded_ is set, no further slot is claimed and
 * take() gives nothing.
 */
#include "platform/render/prepared_textures.h"

#include <algorithm>

#include "platform/render/font_atlas.h"
#include "platform/render/texture_gen.h"

namespace fw {
namespace {

// Level count, then width, height and pixels of each level. decodeChain() reads the same order, so
// the two must change together.
std::vector<uint8_t> encodeChain(const MipChain& chain) {
  CacheWriter w;
  w.u32(uint32_t(chain.levels.size()));
  for (const Image& level : chain.levels) {
    w.i32(level.width);
    w.i32(level.height);
    w.bytes(level.rgba);
  }
  return w.take();
}

// Empty when the payload is not a chain of the expected shape.
MipChain decodeChain(std::span<const uint8_t> payload) {
  CacheReader r(payload);
  MipChain chain;
  const uint32_t levels = r.u32();
  // A damaged count cannot run on: reading stops at the first failed read or after 32 levels, more
  // than the 14 that a side of 8192 needs.
  for (uint32_t i = 0; i < levels && r.ok() && i < 32; ++i) {
    const int w = r.i32(), h = r.i32();
    // Checked before the sizes are multiplied and memory is allocated.
    if (w <= 0 || h <= 0 || w > 8192 || h > 8192) return {};
    const std::span<const uint8_t> bytes = r.bytes(size_t(w) * size_t(h) * 4);
    if (!r.ok()) return {};
    Image level(w, h);
    std::copy(bytes.begin(), bytes.end(), level.rgba.begin());
    chain.levels.push_back(std::move(level));
  }
  // Leftover bytes or a short chain make the whole payload invalid.
  if (!r.atEnd() || chain.levels.size() != levels) return {};
  return chain;
}

}  // namespace

std::vector<std::string> PreparedTextures::everyGeneratedName() {
  std::vector<std::string> names = generatedTextureNames();
  // The ground is the largest and alone takes about as long as all the rest together.
  std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == "ground"; });
  return names;
}

PreparedTextures::PreparedTextures(std::vector<std::string> names, unsigned threads, DiskCache cache)
    : cache_(std::move(cache)) {
  // slots_ must not grow or shrink once threads run, since work() and take() keep pointing into it
  // while unlocked.
  slots_.reserve(names.size());
  for (std::string& n : names) slots_.push_back(Slot{std::move(n), {}, false, false, false});
  atlas_ = jthread([this] { FontAtlas::defaultAtlas(cache_); });
  // Half the hardware threads, from 1 to 4: 6 give 3, 16 give 4, and an unknown count of 0 gives
  // 1.
  if (threads == 0) threads = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
  threads = std::min<unsigned>(threads, unsigned(slots_.size()));
  for (unsigned t = 0; t < threads; ++t) workers_.emplace_back([this] { work(); });
}

PreparedTextures::~PreparedTextures() {
  {
    std::lock_guard lock(mutex_);
    discarded_ = true;
  }
  workers_.clear();
}

void PreparedTextures::work() {
  for (;;) {
    Slot* slot = nullptr;
    {
      std::lock_guard lock(mutex_);
      // Looked at before each claim, so a worker ends after the picture in hand rather than in the
      // middle of it.
      if (discarded_) return;
      for (Slot& s : slots_)
        if (!s.started) {
          s.started = true;
          slot = &s;
          break;
        }
    }
    if (!slot) return;
    MipChain chain = make(slot->name);
    {
      std::lock_guard lock(mutex_);
      if (!discarded_) slot->chain = std::move(chain);  // a taker may be waiting for it
      // Set even when the picture was dropped, or a take() already waiting would never return.
      slot->done = true;
    }
    finished_.notify_all();
  }
}

MipChain PreparedTextures::make(const std::string& name) const {
  // A payload that does not decode is treated like a missing one: the texture is generated and
  // written again.
  if (std::optional<std::vector<uint8_t>> payload = cache_.read("texture", name))
    if (MipChain chain = decodeChain(*payload); !chain.empty()) return chain;
  MipChain chain = makeMipChain(generateTexture(name), true);
  if (!chain.empty()) cache_.write("texture", name, encodeChain(chain));
  return chain;
}

std::optional<MipChain> PreparedTextures::take(std::string_view name) {
  std::unique_lock lock(mutex_);
  auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.name == name; });
  if (it == slots_.end() || it->taken || discarded_) return std::nullopt;
  it->taken = true;
  if (!it->started) {
    it->started = true;  // no worker reached it yet: it is made here, and by no worker after
    // Released so that workers can go on claiming and storing. done stays false here, but nobody
    // waits for it because taken turns later callers away.
    lock.unlock();
    MipChain chain = make(it->name);
    if (chain.empty()) return std::nullopt;
    return chain;
  }
  // If discardRest() runs during the wait, the chain arrives empty and the caller gets nothing.
  finished_.wait(lock, [&] { return it->done; });
  MipChain chain = std::move(it->chain);
  it->chain = MipChain{};
  if (chain.empty()) return std::nullopt;
  return chain;
}

void PreparedTextures::discardRest() {
  std::lock_guard lock(mutex_);
  discarded_ = true;
  for (Slot& s : slots_) s.chain = MipChain{};
}

}  // namespace fw
