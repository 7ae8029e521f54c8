#pragma once
#include <string_view>

#include <nlohmann/json.hpp>

namespace fw {

// Receives one record per notable engine event (clones, destructions, emitters, sounds,
// events, calls, sequences, scene loads). The world adds the running time and frame.
class TraceSink {
 public:
  virtual ~TraceSink() = default;
  virtual void record(const nlohmann::json& entry) = 0;
};

}  // namespace fw
