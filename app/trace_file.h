#pragma once
#include <fstream>
#include <string>

#include "platform/scene/trace.h"

namespace fw {

// Writes the trace as JSON Lines, one object per event. A write that fails (a full disk) is
// remembered: failed() turns true and the run should stop rather than report a trace it lost.
class TraceFile : public TraceSink {
 public:
  bool open(const std::string& path);
  void record(const nlohmann::json& entry) override;
  bool failed() const { return out_.is_open() && !out_; }
  // Flushes and closes; false when anything was lost.
  bool close();

 private:
  std::ofstream out_;
};

}  // namespace fw
