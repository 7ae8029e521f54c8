#pragma once
#include <filesystem>
#include <map>
#include <string>

namespace fw {

// A small persistent store of integers by key. It is read once when made; every change is
// written back at once (atomically). A missing or damaged file reads as an empty store. A change
// that cannot be written is logged and still holds for the rest of the run; the next change
// writes them all.
class Preferences {
 public:
  explicit Preferences(std::filesystem::path file);

  bool hasKey(const std::string& key) const { return values_.count(key) != 0; }
  int getInt(const std::string& key, int fallback = 0) const;
  void setInt(const std::string& key, int value);
  void deleteKey(const std::string& key);

 private:
  void save() const;
  std::filesystem::path file_;
  std::map<std::string, int> values_;
};

}  // namespace fw
