#include "app/trace_file.h"

namespace fw {

bool TraceFile::open(const std::string& path) {
  out_.open(path, std::ios::trunc);
  return bool(out_);
}

// Each line goes out as it is made, so that a trace can be followed while the run goes on and
// keeps everything up to a crash; a run makes a few events a frame at most.
void TraceFile::record(const nlohmann::json& entry) {
  if (out_) out_ << entry.dump() << '\n' << std::flush;
}

bool TraceFile::close() {
  if (!out_.is_open()) return true;
  out_.flush();
  const bool ok = bool(out_);
  out_.close();
  return ok && bool(out_);
}

}  // namespace fw
