/*
 * Keeps consent answers in a map that is loaded from the file once and written back whole on each
 * change. An identifier without an entry has no answer.
 */
#include "platform/ads/consent_store.h"

#include <nlohmann/json.hpp>

#include "platform/core/json_nesting.h"
#include "platform/storage/atomic_file.h"

namespace fw {
namespace {

constexpr size_t kMaxFileBytes = 64 * 1024;

}  // namespace

ConsentStore::ConsentStore(std::filesystem::path file) : file_(std::move(file)) {
  // Reads through file_, since the parameter has been moved from.
  const auto bytes = readFileBytes(file_, kMaxFileBytes);
  if (!bytes) return;
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (!jsonNestingError(text).empty()) return;
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return;
  // Entries with other values are passed over, so they read as None and drop out of the file at
  // the next setAnswer.
  for (const auto& [id, value] : j.items()) {
    if (value == "yes") answers_[id] = ConsentAnswer::Yes;
    if (value == "no") answers_[id] = ConsentAnswer::No;
  }
}

ConsentAnswer ConsentStore::answer(const std::string& id) const {
  auto it = answers_.find(id);
  return it == answers_.end() ? ConsentAnswer::None : it->second;
}

bool ConsentStore::setAnswer(const std::string& id, ConsentAnswer answer, std::string* error) {
  // None is stored by absence, so the map holds only Yes and No and the two-way choice below is
  // enough.
  if (answer == ConsentAnswer::None)
    answers_.erase(id);
  else
    answers_[id] = answer;
  nlohmann::json j = nlohmann::json::object();
  for (const auto& [key, a] : answers_) j[key] = a == ConsentAnswer::Yes ? "yes" : "no";
  const std::string text = j.dump(1) + "\n";
  return writeFileAtomic(file_, {reinterpret_cast<const uint8_t*>(text.data()), text.size()}, error);
}

}  // namespace fw
