/*
 * Works out the session's region from its locale and whether that region needs consent, with an
 * unknown region, an empty string, counting as one that does.
 */
#include "platform/ads/consent_region.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace fw {

std::string regionFromLocale(std::string_view locale) {
  // Cuts encoding and modifier first: "de_AT.UTF-8" and "de_AT@euro" both leave "de_AT". With
  // neither present, find_first_of gives npos and substr keeps the whole string.
  locale = locale.substr(0, locale.find_first_of(".@"));
  const size_t sep = locale.find_first_of("_-");
  if (sep == std::string_view::npos) return {};
  const std::string_view region = locale.substr(sep + 1);
  if (region.size() != 2 || !std::isalpha(static_cast<unsigned char>(region[0])) ||
      !std::isalpha(static_cast<unsigned char>(region[1])))
    return {};
  std::string out(region);
  for (char& c : out) c = char(std::toupper(static_cast<unsigned char>(c)));
  return out;
}

std::string sessionLocale() {
  for (const char* name : {"LC_ALL", "LANG"})
    if (const char* v = std::getenv(name); v && *v) return v;
  return {};
}

bool isConsentRegion(std::string_view region, const std::vector<std::string>& consentRegions) {
  if (region.empty()) return true;
  return std::find(consentRegions.begin(), consentRegions.end(), region) != consentRegions.end();
}

}  // namespace fw
