#pragma once
#include <stdexcept>
#include <string>

namespace fw {

// A fault in scene data, thrown while reading a value and caught at the loader's edge, where
// the file name and the JSON location are added to the message.
class DataError : public std::runtime_error {
 public:
  explicit DataError(const std::string& what) : std::runtime_error(what) {}
};

}  // namespace fw
