#pragma once
// The user's preset list <-> the bytes of the preset file (an MS-NRBF stream whose root is a
// .NET List<Save>; each Save holds a Name string and a 10 x 6 Int32 ZaradsArray table).
#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace fw {

struct PresetRecord {
  std::optional<std::string> name;  // nullopt: a null Name
  std::array<std::array<int32_t, 6>, 10> table{};

  bool operator==(const PresetRecord&) const = default;
};

// The whole list as one stream in the layout the .NET reference writer produces, so that
// standard readers of the format read it. Names that are not valid UTF-8 are written with
// each bad byte replaced by U+FFFD, as .NET's own UTF-8 encoder does, so that a file we write
// can always be read back.
std::vector<uint8_t> encodePresetList(const std::vector<PresetRecord>& presets);

// nullopt on any fault: "not a preset list", no partial result. Accepts what the reference
// writer makes for the same list (capacity above the size with null runs, shared strings and
// tables, which come back as independent copies).
std::optional<std::vector<PresetRecord>> decodePresetList(std::span<const uint8_t> bytes);

}  // namespace fw
