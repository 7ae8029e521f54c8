#include "constructor/preset_file.h"

#include <system_error>

#include "constructor/preset_codec.h"
#include "platform/storage/atomic_file.h"

namespace fw {

bool PresetFile::exists() const {
  std::error_code ec;
  return std::filesystem::is_regular_file(path_, ec);
}

std::optional<std::vector<Save>> PresetFile::read() const {
  const std::optional<std::vector<uint8_t>> bytes = readFileBytes(path_);
  if (!bytes) return std::nullopt;
  const std::optional<std::vector<PresetRecord>> records = decodePresetList(*bytes);
  if (!records) return std::nullopt;
  std::vector<Save> presets;
  presets.reserve(records->size());
  for (const PresetRecord& r : *records) {
    // A null name (possible in files from other writers) reads as an empty one.
    Save s(r.name.value_or(std::string()));
    s.ZaradsArray = r.table;
    presets.push_back(std::move(s));
  }
  return presets;
}

void PresetFile::setAsideUnreadable() const {
  std::error_code ec;
  std::filesystem::path aside = path_;
  aside += ".unreadable";
  std::filesystem::copy_file(path_, aside, std::filesystem::copy_options::overwrite_existing, ec);
}

bool PresetFile::write(const std::vector<Save>& presets, const std::function<bool(size_t)>& progress) const {
  std::vector<PresetRecord> records;
  records.reserve(presets.size());
  for (const Save& s : presets) records.push_back({s.Name, s.ZaradsArray});
  return writeFileAtomic(path_, encodePresetList(records), nullptr, progress);
}

}  // namespace fw
