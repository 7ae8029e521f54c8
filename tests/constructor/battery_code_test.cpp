/*
 * Checks that encodeBatteryCode and decodeBatteryCode undo each other and that unusable text is
 * refused with the right error. A code is a prefix with a version, a dot, then base64url text
 * holding a name length byte, the name, the sixty table values and a four-byte check. Round-trip
 * tests go through expectRoundTrip; refusal tests either spoil a good code or build one by hand
 * with zeroTablePayload and forged, which adds a matching check so that decoding gets as far as
 * the payload.
 */
#include "constructor/battery_code.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/core/base64url.h"
#include "platform/core/crc32.h"

namespace fw {
namespace {

SharedBattery randomBattery(std::mt19937& rng) {
  std::uniform_int_distribution<int32_t> any(INT32_MIN, INT32_MAX);
  std::uniform_int_distribution<int> small(0, 1000);
  SharedBattery b;
  b.name = "battery " + std::to_string(small(rng));
  // About one value in ten is drawn from the full 32-bit range, the others from 0 to 1000, so
  // short and long encodings mix within a table.
  for (ChargeRow& row : b.table)
    for (int32_t& v : row) v = small(rng) < 100 ? any(rng) : small(rng);  // mostly what editing gives
  return b;
}

void expectRoundTrip(const SharedBattery& b) {
  const std::string code = encodeBatteryCode(b);
  const DecodedBatteryCode back = decodeBatteryCode(code);
  // The assertion leaves this helper before the empty result could be dereferenced; the calling
  // test carries on.
  ASSERT_TRUE(back.battery) << code;
  EXPECT_EQ(*back.battery, b) << code;
  EXPECT_EQ(back.error, BatteryCodeError::None);
}

TEST(BatteryCode, TheBuiltInProgramsComeBackUnderTheirNames) {
  // Needs an entry for each built-in program, as the loop indexes it by program number. The names
  // cover empty, plain, multi-byte and space-padded text, and the spaces must survive.
  const char* names[] = {"", "Golden night", "Салют 🎆", "  spaced  "};
  for (int f = 0; f < kBuiltInProgramCount; ++f) {
    SCOPED_TRACE(f);
    const SharedBattery b{names[f], builtInProgram(f)};
    expectRoundTrip(b);
    const std::string code = encodeBatteryCode(b);
    // Searching backwards from position 0 can match only at the start, so this tests for the
    // prefix.
    EXPECT_EQ(code.rfind("FWB1.", 0), 0u);
    // Five characters of prefix, then four per three bytes, with 2 added so the division cannot
    // round below the true length. An empty name gives 65 bytes, which take 87 characters against
    // a bound of 67 * 4 / 3 = 89.
    EXPECT_LE(code.size(), 5 + (1 + b.name.size() + 60 + 4 + 2) * 4 / 3) << code;  // a byte a value
  }
}

TEST(BatteryCode, RandomTablesComeBack) {
  // The fixed seed repeats the same engine output on each run, so a failure can be reproduced.
  std::mt19937 rng(20261224);
  for (int i = 0; i < 500; ++i) {
    SCOPED_TRACE(i);
    expectRoundTrip(randomBattery(rng));
  }
  SharedBattery extremes{"x", {}};
  for (ChargeRow& row : extremes.table) row = {INT32_MIN, INT32_MAX, -1, 0, 1, 64};
  expectRoundTrip(extremes);
}

TEST(BatteryCode, LongNamesAreCutAtACharacterBoundary) {
  // The limit is 96 bytes. Keeping exactly 96 would leave half of the two-byte letter, so the cut
  // moves back to 95, and the table after the name must still be read correctly.
  SharedBattery b{std::string(95, 'a') + "ж" + "tail", builtInProgram(1)};  // 'ж' spans bytes 96 and 97
  const DecodedBatteryCode back = decodeBatteryCode(encodeBatteryCode(b));
  ASSERT_TRUE(back.battery);
  EXPECT_EQ(back.battery->name, std::string(95, 'a'));
  EXPECT_EQ(back.battery->table, b.table);
}

TEST(BatteryCode, CodesSurviveHowPeopleSendThem) {
  const SharedBattery b{"Finale", builtInProgram(3)};
  const std::string code = encodeBatteryCode(b);
  const std::string half1 = code.substr(0, 40), half2 = code.substr(40);
  const std::string ways[] = {
      "  " + code + "\n",
      half1 + "\n" + half2,                                     // wrapped by a chat
      "https://example.org/fireworks/#battery=" + code,         // a shared link
      "https://example.org/fireworks/?b=" + code + "&utm=x",    // a link with more after it
      "fwb1." + code.substr(5),                                 // the prefix typed in small letters
  };
  // The decoder has to find the code inside other text, drop white space even in its middle, and
  // stop where a link goes on with another parameter.
  for (const std::string& text : ways) {
    SCOPED_TRACE(text);
    const DecodedBatteryCode back = decodeBatteryCode(text);
    ASSERT_TRUE(back.battery);
    EXPECT_EQ(*back.battery, b);
  }
}

// A code with a valid check around a payload that is not a battery: what a forger or a broken
// writer could make.
std::string forged(const std::vector<uint8_t>& payload, const std::string& version = "1") {
  // The check covers the prefix letters and the version as well as the payload, but not the dot.
  std::vector<uint8_t> checked = {'F', 'W', 'B'};
  checked.insert(checked.end(), version.begin(), version.end());
  checked.insert(checked.end(), payload.begin(), payload.end());
  const uint32_t check = crc32(checked);
  std::vector<uint8_t> bytes = payload;
  // The check is appended low byte first, matching the order the decoder reads.
  for (int k = 0; k < 4; ++k) bytes.push_back(uint8_t(check >> (8 * k)));
  return "FWB" + version + "." + encodeBase64Url(bytes);
}

std::vector<uint8_t> zeroTablePayload(const std::vector<uint8_t>& name) {
  // A zero value takes one byte, so sixty zero bytes after the name are a complete table.
  std::vector<uint8_t> p(1 + name.size() + 60, 0x00);
  p[0] = uint8_t(name.size());
  std::copy(name.begin(), name.end(), p.begin() + 1);
  return p;
}

TEST(BatteryCode, BadCodesAreRefusedWithTheirReason) {
  const std::string good = encodeBatteryCode({"Finale", builtInProgram(2)});
  std::string flipped = good;
  // Picks a character that surely differs from the present one, at an index beyond the
  // five-character prefix.
  flipped[20] = flipped[20] == 'A' ? 'B' : 'A';
  std::string swapped = good;
  std::swap(swapped[30], swapped[31]);
  // If the two neighbours were equal, the first swap changed nothing, so the character two places
  // on is used instead.
  if (swapped == good) std::swap(swapped[30], swapped[32]);
  std::vector<uint8_t> valid = zeroTablePayload({'o', 'k'});
  ASSERT_TRUE(decodeBatteryCode(forged(valid)).battery);  // the forger's tool itself works
  std::vector<uint8_t> trailing = valid;
  trailing.push_back(0x00);
  std::vector<uint8_t> short59 = valid;
  // Dropping the last byte drops the last value, leaving 59.
  short59.pop_back();
  std::vector<uint8_t> overlong = zeroTablePayload({});
  overlong[1] = 0x80;  // 0 written in two bytes
  overlong.insert(overlong.begin() + 2, 0x00);
  overlong.pop_back();
  std::vector<uint8_t> huge = zeroTablePayload({});
  huge[1] = 0xFF;  // a value past 32 bits
  // Each byte carries seven bits, and a set top bit means another follows. These five bytes give
  // 35 one bits, while the table still counts sixty values, so only the size of this value is
  // wrong.
  huge.insert(huge.begin() + 2, {0xFF, 0xFF, 0xFF, 0x7F});
  struct Case {
    const char* what;
    std::string text;
    BatteryCodeError error;
  };
  // Damaged means the text or its check does not hold; Invalid means the check matches but the
  // payload is no battery. The FWB2 case keeps a check made for version 1 and still expects
  // NewerVersion, so the version must be judged before the check. The eleven-digit version does
  // not fit 32 bits and must not wrap to a small number.
  const Case cases[] = {
      {"nothing", "", BatteryCodeError::Empty},
      {"white space", " \n\t ", BatteryCodeError::Empty},
      {"some text", "hello fireworks", BatteryCodeError::NotACode},
      {"a preset name", "Golden night", BatteryCodeError::NotACode},
      {"no version", "FWB." + good.substr(5), BatteryCodeError::NotACode},
      {"version 0", "FWB0." + good.substr(5), BatteryCodeError::NotACode},
      {"a later version", "FWB2." + good.substr(5), BatteryCodeError::NewerVersion},
      {"a far later version", "FWB99999999999." + good.substr(5), BatteryCodeError::NewerVersion},
      {"the prefix alone", "FWB1.", BatteryCodeError::Damaged},
      {"cut short", good.substr(0, good.size() - 3), BatteryCodeError::Damaged},
      {"one character less", good.substr(0, good.size() - 1), BatteryCodeError::Damaged},
      {"one character more", good + "A", BatteryCodeError::Damaged},
      {"a mistyped character", flipped, BatteryCodeError::Damaged},
      {"two characters swapped", swapped, BatteryCodeError::Damaged},
      {"a character outside the alphabet", good.substr(0, 30) + "+" + good.substr(31), BatteryCodeError::Damaged},
      {"an ending that is no link", good + "!", BatteryCodeError::Damaged},
      {"forged: bytes after the table", forged(trailing), BatteryCodeError::Invalid},
      {"forged: 59 values", forged(short59), BatteryCodeError::Invalid},
      {"forged: a value written long", forged(overlong), BatteryCodeError::Invalid},
      {"forged: a value past 32 bits", forged(huge), BatteryCodeError::Invalid},
      {"forged: a name that is not UTF-8", forged(zeroTablePayload({0xC0, 0x80})), BatteryCodeError::Invalid},
      {"forged: a name over the limit", forged(zeroTablePayload(std::vector<uint8_t>(97, 'n'))),
       BatteryCodeError::Invalid},
      {"forged: empty", forged({}), BatteryCodeError::Invalid},
      {"forged under a later version", forged(valid, "2"), BatteryCodeError::NewerVersion},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const DecodedBatteryCode d = decodeBatteryCode(c.text);
    EXPECT_FALSE(d.battery);
    EXPECT_EQ(d.error, c.error);
    EXPECT_FALSE(batteryCodeMessage(d.error).empty());
  }
}

// Every single mistyped character anywhere in a code is caught, whatever it is replaced with.
TEST(BatteryCode, EveryOneCharacterTypoIsCaught) {
  const std::string good = encodeBatteryCode({"Typo", builtInProgram(1)});
  // The 64 base64url characters plus the dot, so a typo can also produce a second separator or
  // remove the only one.
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_.";
  for (size_t i = 0; i < good.size(); ++i)
    for (char c : alphabet) {
      if (c == good[i] || (i < 3 && std::toupper(c) == good[i])) continue;  // the prefix may be small
      std::string typo = good;
      typo[i] = c;
      // Only the refusal is checked, since the error depends on the place: a changed version digit
      // may read as a later version, a changed payload as damage.
      EXPECT_FALSE(decodeBatteryCode(typo).battery) << typo;
    }
}

TEST(BatteryCode, Base64UrlAndCrc32) {
  // Known values: RFC 4648's examples in the URL-safe alphabet, and the CRC-32 check value.
  const std::pair<std::string, std::string> pairs[] = {
      {"", ""}, {"f", "Zg"}, {"fo", "Zm8"}, {"foo", "Zm9v"}, {"foob", "Zm9vYg"}, {"\xFB\xFF", "-_8"}};
  for (const auto& [plain, text] : pairs) {
    const std::vector<uint8_t> bytes(plain.begin(), plain.end());
    EXPECT_EQ(encodeBase64Url(bytes), text);
    // The last pair reaches the two characters that differ from ordinary base64: bytes FB FF split
    // into 62, 63 and 60, written as - _ 8.
    EXPECT_EQ(decodeBase64Url(text), bytes);
  }
  // One character holds only six bits, less than a byte. Zh leaves a nonzero spare bit where Zg
  // has zeros, so accepting it would give one byte two spellings. Padding and the ordinary + and /
  // are refused too.
  for (const char* bad : {"Z", "Zh", "Zm9v=", "Zm+v", "Zm/v"}) EXPECT_FALSE(decodeBase64Url(bad)) << bad;
  const std::string check = "123456789";
  EXPECT_EQ(crc32(std::vector<uint8_t>(check.begin(), check.end())), 0xCBF43926u);
}

}  // namespace
}  // namespace fw
