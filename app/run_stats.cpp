#include "app/run_stats.h"

#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <fstream>

namespace fw {
namespace {
// The value at fraction q of the sorted values (nearest rank), 0 for none.
double quantileOf(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  const size_t rank = size_t(std::ceil(q * double(v.size())));
  return v[std::clamp<size_t>(rank, 1, v.size()) - 1];
}

template <class Get>
std::vector<double> column(const std::vector<RunStats::Frame>& frames, Get get) {
  std::vector<double> out;
  out.reserve(frames.size());
  for (const RunStats::Frame& f : frames) out.push_back(double(get(f)));
  return out;
}

nlohmann::json timeFigures(const std::vector<double>& v) {
  return {{"median", quantileOf(v, 0.5)}, {"p95", quantileOf(v, 0.95)}, {"max", quantileOf(v, 1.0)}};
}

nlohmann::json countFigures(const std::vector<double>& v) {
  return {{"median", quantileOf(v, 0.5)}, {"max", quantileOf(v, 1.0)}};
}
}  // namespace

nlohmann::json RunStats::toJson(double rssPeakMb) const {
  const auto particles = column(frames_, [](const Frame& f) { return f.particles; });
  return {{"frames", frames_.size()},
          {"sim_ms", timeFigures(column(frames_, [](const Frame& f) { return f.simMs; }))},
          {"build_ms", timeFigures(column(frames_, [](const Frame& f) { return f.buildMs; }))},
          {"render_ms", timeFigures(column(frames_, [](const Frame& f) { return f.renderMs; }))},
          {"particles_peak", int64_t(quantileOf(particles, 1.0))},
          {"draw_calls",
           {{"particles", countFigures(column(frames_, [](const Frame& f) { return f.particleDrawCalls; }))},
            {"all", countFigures(column(frames_, [](const Frame& f) { return f.drawCalls; }))}}},
          {"rss_peak_mb", rssPeakMb}};
}

bool RunStats::write(const std::string& path, std::string& error) const {
  std::ofstream out(path);
  if (out) out << toJson(residentPeakMb()).dump(2) << "\n";
  if (!out) {
    error = "cannot write " + path;
    return false;
  }
  return true;
}

double RunStats::residentPeakMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_maxrss) / 1024.0;  // kilobytes on Linux
}

}  // namespace fw
