#pragma once
// A constructed battery (its name and charge table) as a short text the user can copy, send and
// paste back, or carry in a link: "FWB1." and the URL-safe base64 of the name, the 60 table
// values and a CRC-32 over the version and those bytes. The version lets later codes carry more;
// the check turns a mistyped or cut code into a clear refusal instead of a different battery.
#include <optional>
#include <string>
#include <string_view>

#include "constructor/charge_table.h"

namespace fw {

struct SharedBattery {
  std::string name;
  ChargeTable table{};

  bool operator==(const SharedBattery&) const = default;
};

enum class BatteryCodeError {
  None,
  Empty,         // nothing but white space
  NotACode,      // no "FWB<version>." in it
  NewerVersion,  // made by a later version of the app
  Damaged,       // mistyped, cut short or with extra characters: the check fails
  Invalid,       // the check holds but the content is not a battery
};

struct DecodedBatteryCode {
  std::optional<SharedBattery> battery;
  BatteryCodeError error = BatteryCodeError::None;
};

// Names longer than this many bytes are cut (at a character boundary) when encoded.
constexpr size_t kMaxBatteryCodeNameBytes = 96;

std::string encodeBatteryCode(const SharedBattery& battery);

// Accepts the code with white space anywhere (line breaks from chats) and anything before it
// (a link that ends in the code), and ignores what follows it after '&', '#', '?' or '/'.
DecodedBatteryCode decodeBatteryCode(std::string_view text);

// The user's words for an error: "This battery code is mistyped or incomplete." ...
std::string batteryCodeMessage(BatteryCodeError error);

}  // namespace fw
