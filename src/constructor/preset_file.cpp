/*
 * Loads, saves and backs up the preset file at path_. read() reports failed access as Unreadable
 * and undecodable content as Damaged, with the raw bytes attached; a missing file gives the
 * default Contents. Those bytes can go to keepAside(), which stores them next to the original
 * before a write() replaces it.
 */
#include "constructor/preset_file.h"

#include <system_error>

#include "constructor/preset_codec.h"

namespace fw {

namespace {
constexpr int kMaxAsideCopies = 1000;
}  // namespace

PresetFile::Contents PresetFile::read() const {
  Contents out;
  std::error_code ec;
  const std::filesystem::file_status status = std::filesystem::status(path_, ec);
  // Tested before ec, which may be set for a missing file too; in the other order a first start
  // would count as a read error.
  if (status.type() == std::filesystem::file_type::not_found) return out;
  std::optional<std::vector<uint8_t>> bytes;
  if (ec) {
    out.error = {"cannot read " + path_.string(), ec.message()};
  } else {
    bytes = readFileBytes(path_, size_t{64} << 20, &out.error);
  }
  if (!bytes) {
    out.state = State::Unreadable;
    return out;
  }
  const std::optional<std::vector<PresetRecord>> records = decodePresetList(*bytes);
  if (!records) {
    out.state = State::Damaged;
    out.bytes = std::move(*bytes);
    return out;
  }
  out.state = State::Read;
  out.presets.reserve(records->size());
  for (const PresetRecord& r : *records) {
    // A null name (possible in files from other writers) reads as an empty one.
    Save s(r.name.value_or(std::string()));
    s.ZaradsArray = r.table;
    out.presets.push_back(std::move(s));
  }
  return out;
}

std::optional<std::filesystem::path> PresetFile::keepAside(const std::vector<uint8_t>& bytes,
                                                           FileError* error) const {
  for (int n = 1; n <= kMaxAsideCopies; ++n) {
    std::filesystem::path aside = path_;
    // The first copy ends in ".unreadable", the second in ".unreadable-2".
    aside += n == 1 ? std::string(".unreadable") : ".unreadable-" + std::to_string(n);
    FileError failure;
    if (writeNewFile(aside, bytes, &failure)) return aside;
    std::error_code ec;
    // If nothing has this name, the write itself failed and is reported at once. Otherwise the
    // name is taken; symlink_status makes a dangling link count as taken too.
    if (!std::filesystem::exists(std::filesystem::symlink_status(aside, ec))) {
      if (error) *error = failure;
      return std::nullopt;
    }
    if (readFileBytes(aside, bytes.size()) == bytes) return aside;  // kept by an earlier start
  }
  if (error) *error = {"cannot keep a copy of " + path_.string(), "too many copies already"};
  return std::nullopt;
}

bool PresetFile::write(const std::vector<Save>& presets, FileError* error, const AtomicWriteHooks& hooks) const {
  std::vector<PresetRecord> records;
  records.reserve(presets.size());
  // The name is set even when empty, so a null Name that was read comes back as an empty string
  // after saving.
  for (const Save& s : presets) records.push_back({s.Name, s.ZaradsArray});
  return writeFileAtomic(path_, encodePresetList(records), error, hooks);
}

}  // namespace fw
