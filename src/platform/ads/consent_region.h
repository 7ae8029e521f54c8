#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace fw {

// The user's region, from the locale the session runs in: "de_AT.UTF-8" gives "AT". Empty
// for the C and POSIX locales and for locales without a region ("de").
std::string regionFromLocale(std::string_view locale);

// LC_ALL if set, else LANG (the variables that name the user's locale as a whole).
std::string sessionLocale();

// Whether consent must be asked for in `region`, upper-case two letters. Where the region is
// unknown the app asks: asking needlessly costs one tap, not asking where the law wants it is a
// breach.
bool isConsentRegion(std::string_view region, const std::vector<std::string>& consentRegions);

}  // namespace fw
