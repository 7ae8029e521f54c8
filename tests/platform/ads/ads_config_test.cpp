/*
 * Checks loadAdsConfig on the shipped configuration and on small JSON files written to a temporary
 * path. A load gives either a config or an empty result with a message in the caller's string, and
 * the tests look at both outcomes. The good cases check the fields and the region codes, the bad
 * ones that the message names the file and what is wrong in it.
 */
#include "platform/ads/ads_config.h"

#include <fstream>

#include <gtest/gtest.h>
#include "temp_folder.h"

namespace fw {
namespace {

TEST(AdsConfig, ShippedConfigurationReads) {
  std::string error;
  const auto c = loadAdsConfig(std::filesystem::path(FW_SOURCE_DATA_DIR) / "config" / "ads.json", error);
  ASSERT_TRUE(c) << error;
  EXPECT_FALSE(c->interstitialAdUnitId.empty());
  const std::string tail = "/PrivacyPolicy";
  // Stops the test here if the URL is too short, since the unsigned subtraction below would wrap
  // and substr would throw.
  ASSERT_GT(c->privacyPolicyUrl.size(), tail.size());
  EXPECT_EQ(c->privacyPolicyUrl.substr(c->privacyPolicyUrl.size() - tail.size()), tail);
  EXPECT_NE(std::find(c->consentRegions.begin(), c->consentRegions.end(), "DE"), c->consentRegions.end());
}

TEST(AdsConfig, FaultsNameTheFileAndTheValue) {
  const auto file = fw::test::tempPath("ads_config.json");
  const std::pair<const char*, const char*> cases[] = {
      {"{", "not a JSON object"},
      {R"({"privacyPolicyUrl": "https://x.example/PrivacyPolicy", "consentRegions": []})", "interstitialAdUnitId"},
      {R"({"interstitialAdUnitId": "u", "privacyPolicyUrl": "file:///PrivacyPolicy", "consentRegions": []})",
       "privacyPolicyUrl"},
      {R"({"interstitialAdUnitId": "u", "privacyPolicyUrl": "https://x.example/PrivacyPolicy"})", "consentRegions"},
      {R"({"interstitialAdUnitId": "u", "privacyPolicyUrl": "https://x.example/PrivacyPolicy",
          "consentRegions": ["Germany"]})",
       "two-letter"},
  };
  for (const auto& [text, what] : cases) {
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load. Opening it also truncates what the previous case wrote.
    std::ofstream(file) << text;
    std::string error;
    EXPECT_FALSE(loadAdsConfig(file, error)) << text;
    EXPECT_NE(error.find(file.string()), std::string::npos) << error;
    EXPECT_NE(error.find(what), std::string::npos) << error;
  }
  // With the file gone, the same path now stands for one that cannot be opened.
  std::filesystem::remove(file);
  std::string error;
  EXPECT_FALSE(loadAdsConfig(file, error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos);
}

TEST(AdsConfig, RegionCodesAreUpperCase) {
  const auto file = fw::test::tempPath("ads_regions.json");
  std::ofstream(file) << R"({"interstitialAdUnitId": "u", "privacyPolicyUrl": "https://x.example/PrivacyPolicy",
                             "consentRegions": ["de", "Gb"]})";
  std::string error;
  const auto c = loadAdsConfig(file, error);
  // Removed before the assertion, so a failed load leaves no file behind.
  std::filesystem::remove(file);
  ASSERT_TRUE(c) << error;
  EXPECT_EQ(c->consentRegions, (std::vector<std::string>{"DE", "GB"}));
}

}  // namespace
}  // namespace fw
