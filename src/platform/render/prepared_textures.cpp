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
    Image image = generateTexture(slot->name);
    {
      std::lock_guard lock(mutex_);
      if (!discarded_) slot->image = std::move(image);  // a taker may be waiting for it
      slot->done = true;
    }
    finished_.notify_all();
  }
}

std::optional<Image> PreparedTextures::take(std::string_view name) {
  std::unique_lock lock(mutex_);
  auto it = std::find_if(slots_.begin(), slots_.end(), [&](const Slot& s) { return s.name == name; });
  if (it == slots_.end() || it->taken || discarded_) return std::nullopt;
  it->taken = true;
  if (!it->started) {
    it->started = true;  // no worker reached it yet: it is made here, and by no worker after
    lock.unlock();
    Image image = generateTexture(it->name);
    if (image.empty()) return std::nullopt;
    return image;
  }
  finished_.wait(lock, [&] { return it->done; });
  Image image = std::move(it->image);
  it->image = Image{};
  if (image.empty()) return std::nullopt;
  return image;
}

void PreparedTextures::discardRest() {
  std::lock_guard lock(mutex_);
  discarded_ = true;
  for (Slot& s : slots_) s.image = Image{};
}

}  // namespace fw
