/*
 * Reads the advertising settings from a JSON file and accepts them only as a whole. The checks run
 * in order from file to syntax to single fields, and the first that fails sets `error` and returns
 * nullopt, so a caller does not see a half-filled config.
 */
#include "platform/ads/ads_config.h"

#include <cctype>

#include <nlohmann/json.hpp>

#include "platform/ads/browser_launcher.h"
#include "platform/core/json_nesting.h"
#include "platform/storage/atomic_file.h"

namespace fw {

std::optional<AdsConfig> loadAdsConfig(const std::filesystem::path& file, std::string& error) {
  const auto bytes = readFileBytes(file, 64 * 1024);
  if (!bytes) {
    error = file.string() + ": cannot be read";
    return std::nullopt;
  }
  // Returning nullopt from the lambda lets each check report and leave in one statement.
  auto fail = [&](const std::string& why) {
    error = file.string() + ": " + why;
    return std::nullopt;
  };
  const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  // Comes before the parse, so text nested too deeply does not reach the parser.
  if (std::string deep = jsonNestingError(text); !deep.empty()) return fail(deep);
  // Exceptions are off, so a syntax error gives a discarded value, tested next; comments in the
  // file are ignored.
  const nlohmann::json j = nlohmann::json::parse(text, nullptr, false, true);
  if (j.is_discarded() || !j.is_object()) return fail("not a JSON object");
  AdsConfig c;
  const auto id = j.find("interstitialAdUnitId");
  if (id == j.end() || !id->is_string() || id->get<std::string>().empty())
    return fail("\"interstitialAdUnitId\" must be a non-empty string");
  c.interstitialAdUnitId = id->get<std::string>();
  const auto url = j.find("privacyPolicyUrl");
  if (url == j.end() || !url->is_string() || !isWebAddress(url->get<std::string>()))
    return fail("\"privacyPolicyUrl\" must be an http or https address");
  c.privacyPolicyUrl = url->get<std::string>();
  const auto regions = j.find("consentRegions");
  if (regions == j.end() || !regions->is_array()) return fail("\"consentRegions\" must be a list of region codes");
  // An empty list is accepted, and order and duplicates are kept. A code written "at" is stored as
  // "AT".
  for (const auto& r : *regions) {
    if (!r.is_string() || r.get<std::string>().size() != 2)
      return fail("\"consentRegions\" entries must be two-letter region codes");
    std::string code = r.get<std::string>();
    for (char& ch : code) ch = char(std::toupper(static_cast<unsigned char>(ch)));
    c.consentRegions.push_back(code);
  }
  return c;
}

}  // namespace fw
