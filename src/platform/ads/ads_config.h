#pragma once
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace fw {

// The app's advertising configuration, data/config/ads.json:
//
//   {"interstitialAdUnitId": "...", "privacyPolicyUrl": "https://.../PrivacyPolicy",
//    "consentRegions": ["AT", "BE", ...]}
//
// Registered as a World service for the advertising controller.
struct AdsConfig {
  std::string interstitialAdUnitId;
  std::string privacyPolicyUrl;
  std::vector<std::string> consentRegions;  // upper-case two-letter region codes
};

// nullopt with `error` naming the file and the fault.
std::optional<AdsConfig> loadAdsConfig(const std::filesystem::path& file, std::string& error);

}  // namespace fw
