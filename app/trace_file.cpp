#include "app/trace_file.h"

namespace fw {

bool TraceFile::open(const std::string& path) {
  out_.open(path, std::ios::trunc);
  return bool(out_);
}

void TraceFile::record(const nlohmann::json& entry) { out_ << entry.dump() << '\n'; }

}  // namespace fw
