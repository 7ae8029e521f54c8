#pragma once
#include <fstream>
#include <string>

#include "platform/scene/trace.h"

namespace fw {

// Writes the trace as JSON Lines, one object per event.
class TraceFile : public TraceSink {
 public:
  bool open(const std::string& path);
  void record(const nlohmann::json& entry) override;

 private:
  std::ofstream out_;
};

}  // namespace fw
