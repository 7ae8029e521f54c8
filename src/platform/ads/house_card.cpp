/*
 * Finds the card files of a folder and turns one into a HouseCard. The text is checked for
 * nesting, parsed, then read field by field over the card's defaults. The first problem ends the
 * read, and its message is returned with the file's name in front.
 */
#include "platform/ads/house_card.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "platform/core/json_nesting.h"
#include "platform/storage/atomic_file.h"

namespace fw {
namespace {

constexpr size_t kMaxCardBytes = 64 * 1024;

// A missing key is no error and leaves the default in `out`. The same holds after a bad value,
// since `out` is written only at the end.
bool readColor(const nlohmann::json& j, const char* key, glm::vec4& out, std::string& why) {
  auto it = j.find(key);
  if (it == j.end()) return true;
  if (!it->is_array() || it->size() < 3 || it->size() > 4) {
    why = std::string("\"") + key + "\" must be 3 or 4 numbers";
    return false;
  }
  // Starting from ones makes a three-number colour opaque: [0.2, 0.4, 0.6] becomes (0.2, 0.4, 0.6,
  // 1).
  glm::vec4 c{1.0f};
  for (size_t i = 0; i < it->size(); ++i) {
    const auto& v = (*it)[i];
    if (!v.is_number() || v.get<double>() < 0.0 || v.get<double>() > 1.0) {
      why = std::string("\"") + key + "\" values must be numbers from 0 to 1";
      return false;
    }
    c[int(i)] = v.get<float>();
  }
  out = c;
  return true;
}

// An optional key may be missing or empty, but if present it must still be a string. So "picture":
// "" passes, while "headline": "" and "picture": 5 fail.
bool readText(const nlohmann::json& j, const char* key, bool required, std::string& out, std::string& why) {
  auto it = j.find(key);
  if (it == j.end()) {
    if (required) why = std::string("needs \"") + key + "\"";
    return !required;
  }
  if (!it->is_string() || (required && it->get<std::string>().empty())) {
    why = std::string("\"") + key + "\" must be a " + (required ? "non-empty " : "") + "string";
    return false;
  }
  out = it->get<std::string>();
  return true;
}

}  // namespace

std::vector<std::filesystem::path> listHouseCards(const std::filesystem::path& folder) {
  std::vector<std::filesystem::path> files;
  // With an error_code the iterator does not throw; a missing folder sets it and the loop never
  // starts.
  std::error_code ec;
  for (auto it = std::filesystem::directory_iterator(folder, ec); !ec && it != std::filesystem::end(it);
       it.increment(ec))
    if (it->is_regular_file(ec) && it->path().extension() == ".json") files.push_back(it->path());
  // Directory order is unspecified, and callers that pick a card by index need the same order on
  // each listing.
  std::sort(files.begin(), files.end());
  return files;
}

std::optional<HouseCard> readHouseCard(const std::filesystem::path& file, std::string& error) {
  const auto bytes = readFileBytes(file, kMaxCardBytes);
  if (!bytes) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  if (std::string deep = jsonNestingError(text); !deep.empty()) {
    error = file.string() + ": " + deep;
    return std::nullopt;
  }
  // The false makes a syntax error give a discarded value instead of an exception; the true lets
  // card files contain comments.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) {
    error = file.string() + ": not a JSON object";
    return std::nullopt;
  }
  HouseCard card;
  std::string why;
  if (!readText(j, "headline", true, card.headline, why) || !readText(j, "text", true, card.text, why) ||
      !readText(j, "picture", false, card.picture, why) || !readColor(j, "background", card.background, why) ||
      !readColor(j, "panel", card.panel, why) || !readColor(j, "headlineColor", card.headlineColor, why) ||
      !readColor(j, "textColor", card.textColor, why)) {
    error = file.string() + ": " + why;
    return std::nullopt;
  }
  return card;
}

}  // namespace fw
