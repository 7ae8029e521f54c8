#pragma once
#include <filesystem>
#include <map>
#include <string>

#include "platform/ads/consent.h"

namespace fw {

// Consent answers by identifier in a small JSON file ({"Ads": "yes"}), read once when made
// and rewritten atomically on every change. A missing or damaged file reads as no answers.
class ConsentStore {
 public:
  explicit ConsentStore(std::filesystem::path file);

  ConsentAnswer answer(const std::string& id) const;
  // Keeps the answer for this run even when the file cannot be written; false with `error` then.
  bool setAnswer(const std::string& id, ConsentAnswer answer, std::string* error = nullptr);

 private:
  std::filesystem::path file_;
  std::map<std::string, ConsentAnswer> answers_;
};

}  // namespace fw
