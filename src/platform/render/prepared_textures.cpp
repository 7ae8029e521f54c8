#include "platform/render/prepared_textures.h"

#include <algorithm>

#include "platform/render/font_atlas.h"
#include "platform/render/texture_gen.h"

namespace fw {

std::vector<std::string> PreparedTextures::everyGeneratedName() {
  std::vector<std::string> names = generatedTextureNames();
  // The ground is the largest and alone takes about as long as all the rest together.
  std::stable_partition(names.begin(), names.end(), [](const std::string& n) { return n == "ground"; });
  return names;
}

PreparedTextures::PreparedTextures(std::vector<std::string> names, unsigned threads) {
  slots_.reserve(names.size());
  for (std::string& n : names) slots_.push_back(Slot{std::move(n), {}, false, false, false});
  atlas_ = jthread([] { FontAtlas::defaultAtlas(); });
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
      if (discarded_) return;
      for (Slot& s : slots_)
        if (!s.started) {
          s.started = true;
          slot = &s;
          break;
        }
    }
    if (!slot) return;
    MipChain chain = makeMipChain(generateTexture(slot->name), true);
    {
      std::lock_guard lock(mutex_);
      if (!discarded_) slot->chain = std::move(chain);  // a taker may be waiting for it
      slot->done = true;
    }
    finished_.notify_all();
  }
}

std::optional<MipChain> PreparedTextures::take(std::string_view name) {
  std::unique_lock lock(mutex_);
  auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.name == name; });
  if (it == slots_.end() || it->taken || discarded_) return std::nullopt;
  it->taken = true;
  if (!it->started) {
    it->started = true;  // no worker reached it yet: it is made here, and by no worker after
    lock.unlock();
    MipChain chain = makeMipChain(generateTexture(it->name), true);
    if (chain.empty()) return std::nullopt;
    return chain;
  }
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
