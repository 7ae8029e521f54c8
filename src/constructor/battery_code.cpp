/*
 * Packs a battery's name and charge table into a short text code and reads it back. The text is
 * "FWB1." followed by base64url of the payload and a four-byte checksum; the payload is the name's
 * length, the name and then each table value as a varint. encodeBatteryCode and decodeBatteryCode
 * mirror each other through putVarint and PayloadReader, and both compute the checksum with
 * checkedBytes, so a change of layout has to be made on both sides.
 */
#include "constructor/battery_code.h"

#include <cctype>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/base64url.h"
#include "platform/core/crc32.h"
#include "platform/nrbf/nrbf_reader.h"

namespace fw {
namespace {

constexpr std::string_view kPrefix = "FWB";
constexpr uint32_t kVersion = 1;
constexpr std::string_view kEndsOfLink = "&#?/";

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 becomes AC 02.
void putVarint(std::vector<uint8_t>& out, uint32_t v) {
  while (v >= 0x80) {
    out.push_back(uint8_t(v | 0x80));
    v >>= 7;
  }
  out.push_back(uint8_t(v));
}


// Reads the payload of a version-1 code; every varint in its shortest form.
class PayloadReader {
 public:
  explicit PayloadReader(std::span<const uint8_t> bytes) : bytes_(bytes) {}

  bool varint(uint32_t& v) {
    v = 0;
    // Five groups at most. The fifth starts at bit 28 and has room for four bits, hence the 0x0F
    // limit.
    for (int shift = 0; shift < 35; shift += 7) {
      if (at_ == bytes_.size()) return false;
      const uint8_t b = bytes_[at_++];
      if (shift == 28 && b > 0x0F) return false;  // beyond 32 bits
      v |= uint32_t(b & 0x7F) << shift;
      // A lone 00 is the number zero, but 80 00 is refused as a longer spelling of it, so each
      // value has exactly one encoding.
      if (!(b & 0x80)) return b != 0 || shift == 0;  // no trailing zero groups
    }
    return false;
  }
  bool text(size_t n, std::string& out) {
    // Compares with what is left instead of adding to at_, which could overflow for a large n.
    if (bytes_.size() - at_ < n) return false;
    out.assign(reinterpret_cast<const char*>(bytes_.data() + at_), n);
    at_ += n;
    return true;
  }
  bool done() const { return at_ == bytes_.size(); }

 private:
  std::span<const uint8_t> bytes_;
  size_t at_ = 0;
};

// The checksum also covers the prefix and version, so an altered version digit does not pass. The
// prefix is always added in capitals, so a code typed as "fwb1." still matches.
std::vector<uint8_t> checkedBytes(uint32_t version, std::span<const uint8_t> payload) {
  std::vector<uint8_t> v(kPrefix.begin(), kPrefix.end());
  const std::string digits = std::to_string(version);
  v.insert(v.end(), digits.begin(), digits.end());
  v.insert(v.end(), payload.begin(), payload.end());
  return v;
}

// The name as it can travel: cut to the limit at a character boundary, valid UTF-8.
std::string travellingName(const std::string& name) {
  // If the cut falls on the third byte of a character, the loop below steps back two bytes and
  // drops the whole character.
  size_t n = std::min(name.size(), kMaxBatteryCodeNameBytes);
  while (n > 0 && n < name.size() && (uint8_t(name[n]) & 0xC0) == 0x80) --n;
  std::string cut = name.substr(0, n);
  return nrbf::isValidUtf8(cut) ? cut : std::string();
}

std::optional<SharedBattery> readPayload(std::span<const uint8_t> payload) {
  PayloadReader r(payload);
  SharedBattery b;
  uint32_t nameBytes = 0;
  if (!r.varint(nameBytes) || nameBytes > kMaxBatteryCodeNameBytes || !r.text(nameBytes, b.name) ||
      !nrbf::isValidUtf8(b.name))
    return std::nullopt;
  // The payload holds no row or column counts; the table's own shape sets how many values are
  // read. A code with fewer values fails here, one with more fails at done().
  for (ChargeRow& row : b.table)
    for (int32_t& v : row) {
      uint32_t u = 0;
      if (!r.varint(u)) return std::nullopt;
      // Negative values come back unchanged: -1 travels as FFFFFFFF in five bytes.
      v = int32_t(u);
    }
  if (!r.done()) return std::nullopt;
  return b;
}

bool startsWithPrefix(std::string_view s) {
  if (s.size() < kPrefix.size()) return false;
  // Only the input is raised to capitals, so kPrefix itself must be in capitals.
  for (size_t i = 0; i < kPrefix.size(); ++i)
    if (std::toupper(static_cast<unsigned char>(s[i])) != kPrefix[i]) return false;
  return true;
}

}  // namespace

std::string encodeBatteryCode(const SharedBattery& battery) {
  std::vector<uint8_t> payload;
  const std::string name = travellingName(battery.name);
  putVarint(payload, uint32_t(name.size()));
  payload.insert(payload.end(), name.begin(), name.end());
  for (const ChargeRow& row : battery.table)
    for (int32_t v : row) putVarint(payload, uint32_t(v));  // what editing gives fits one byte
  // Taken before the check bytes are appended, since the decoder leaves them out too. They follow
  // lowest byte first.
  const uint32_t check = crc32(checkedBytes(kVersion, payload));
  for (int k = 0; k < 4; ++k) payload.push_back(uint8_t(check >> (8 * k)));
  return std::string(kPrefix) + std::to_string(kVersion) + "." + encodeBase64Url(payload);
}

DecodedBatteryCode decodeBatteryCode(std::string_view text) {
  std::string s;
  // Whitespace is dropped everywhere, so a code broken over several lines still loads.
  for (char c : text)
    if (!std::isspace(static_cast<unsigned char>(c))) s += c;
  if (s.empty()) return {std::nullopt, BatteryCodeError::Empty};

  // The first "FWB<digits>." in the text starts the code.
  size_t at = 0;
  uint64_t version = 0;
  size_t body = std::string::npos;
  for (; at + kPrefix.size() < s.size(); ++at) {
    if (!startsWithPrefix(std::string_view(s).substr(at))) continue;
    size_t k = at + kPrefix.size();
    version = 0;
    while (k < s.size() && std::isdigit(static_cast<unsigned char>(s[k]))) {
      // The cap keeps a long run of digits from wrapping round to a version that would be
      // accepted.
      version = std::min<uint64_t>(version * 10 + uint64_t(s[k++] - '0'), 1'000'000);
    }
    // A prefix without digits and a dot is not a code, and the search goes on behind it.
    if (k > at + kPrefix.size() && k < s.size() && s[k] == '.') {
      body = k + 1;
      break;
    }
  }
  if (body == std::string::npos || version == 0) return {std::nullopt, BatteryCodeError::NotACode};
  // Tested before the body is looked at, because another version may arrange it differently.
  if (version != kVersion) return {std::nullopt, BatteryCodeError::NewerVersion};

  size_t end = body;
  while (end < s.size() && isBase64UrlCharacter(s[end])) ++end;
  // A code may sit inside a link, so "FWB1.AAAA&x=1" yields the body "AAAA". Other characters
  // after the body count as damage.
  if (end < s.size() && kEndsOfLink.find(s[end]) == std::string_view::npos)
    return {std::nullopt, BatteryCodeError::Damaged};
  const std::optional<std::vector<uint8_t>> bytes = decodeBase64Url(std::string_view(s).substr(body, end - body));
  // With fewer than four bytes there is no checksum, and the subtraction below would wrap.
  if (!bytes || bytes->size() < 4) return {std::nullopt, BatteryCodeError::Damaged};
  const std::span<const uint8_t> payload(bytes->data(), bytes->size() - 4);
  uint32_t stored = 0;
  for (int k = 0; k < 4; ++k) stored |= uint32_t((*bytes)[payload.size() + size_t(k)]) << (8 * k);
  if (crc32(checkedBytes(kVersion, payload)) != stored) return {std::nullopt, BatteryCodeError::Damaged};

  std::optional<SharedBattery> battery = readPayload(payload);
  // The checksum matched, so the text arrived intact but its content breaks the layout, which is
  // why the error is Invalid and not Damaged.
  if (!battery) return {std::nullopt, BatteryCodeError::Invalid};
  return {std::move(battery), BatteryCodeError::None};
}

std::string batteryCodeMessage(BatteryCodeError error) {
  switch (error) {
    case BatteryCodeError::None:
      return {};
    case BatteryCodeError::Empty:
      return "There is no battery code to load.";
    case BatteryCodeError::NotACode:
      return "This is not a battery code.";
    case BatteryCodeError::NewerVersion:
      return "This battery code comes from a newer version of the app.";
    case BatteryCodeError::Damaged:
      return "This battery code is mistyped or incomplete.";
    case BatteryCodeError::Invalid:
      return "This battery code does not hold a battery.";
  }
  // Reached only by a value outside the enumerators.
  return {};
}

}  // namespace fw
