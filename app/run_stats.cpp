/*
 * Keeps one record per frame and reduces them to medians, 95th percentiles and maxima when toJson
 * is called. column() pulls one member out of the frames as doubles, quantileOf picks the value,
 * and write() adds the resident peak and saves the object. The static readings of CPU time, memory
 * and process age touch no stored frames and ask the system anew at each call.
 */
#include "app/run_stats.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>

namespace fw {
namespace {
// The value at fraction q of the sorted values (nearest rank), 0 for none.
double quantileOf(std::vector<double> v, double q) {
  if (v.empty()) return 0.0;
  std::sort(v.begin(), v.end());
  // Ranks count from 1 and the clamp keeps them inside the vector: four values at q 0.5 give rank
  // 2, so index 1, the lower of the two middle values; ten at 0.95 give ceil(9.5) = 10, the
  // largest.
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
  // Nearest rank returns a recorded value rather than an average, so the casts back to int64_t
  // below drop no fraction.
  const auto particles = column(frames_, [](const Frame& f) { return f.particles; });
  return {{"frames", frames_.size()},
          {"sim_ms", timeFigures(column(frames_, [](const Frame& f) { return f.simMs; }))},
          {"build_ms", timeFigures(column(frames_, [](const Frame& f) { return f.buildMs; }))},
          {"render_ms", timeFigures(column(frames_, [](const Frame& f) { return f.renderMs; }))},
          {"cpu_ms", timeFigures(column(frames_, [](const Frame& f) { return f.cpuMs; }))},
          {"frame_ms", timeFigures(column(frames_, [](const Frame& f) { return f.frameMs; }))},
          {"main_cpu_ms", timeFigures(column(frames_, [](const Frame& f) { return f.mainCpuMs; }))},
          {"particles_peak", int64_t(quantileOf(particles, 1.0))},
          {"particles_median", int64_t(quantileOf(particles, 0.5))},
          {"draw_calls",
           {{"particles", countFigures(column(frames_, [](const Frame& f) { return f.particleDrawCalls; }))},
            {"all", countFigures(column(frames_, [](const Frame& f) { return f.drawCalls; }))}}},
          {"rss_peak_mb", rssPeakMb},
          {"first_frame_ms", firstFrameMs_ >= 0.0 ? nlohmann::json(firstFrameMs_) : nlohmann::json()}};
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

double RunStats::processCpuMs() {
  timespec t{};
  // A clock that cannot be read gives 0 here, unlike processAgeMs, which uses a negative value.
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double RunStats::threadCpuMs() {
  timespec t{};
  if (clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t) != 0) return 0.0;
  return double(t.tv_sec) * 1000.0 + double(t.tv_nsec) / 1e6;
}

double RunStats::processAgeMs() {
  // The 22nd field of /proc/self/stat is the start in clock ticks since boot; the fields after
  // the command name (which may hold spaces and parentheses) start after its last ')'.
  std::ifstream in("/proc/self/stat");
  const std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = stat.rfind(')');
  if (close == std::string::npos) return -1.0;
  std::istringstream fields(stat.substr(close + 1));
  std::string field;
  // What follows the last ')' starts with field 3, so i begins at 3 and the loop reads and passes
  // over fields until i is 22.
  for (int i = 3; i <= 22 && fields >> field; ++i) {
    if (i < 22) continue;
    timespec now{};
    const long ticks = sysconf(_SC_CLK_TCK);
    // CLOCK_BOOTTIME also counts time spent suspended, as the kernel's start ticks do, so the two
    // can be subtracted.
    if (ticks <= 0 || clock_gettime(CLOCK_BOOTTIME, &now) != 0) return -1.0;
    char* end = nullptr;
    const double startTicks = std::strtod(field.c_str(), &end);
    if (end == field.c_str() || *end != '\0') return -1.0;
    // At 100 ticks per second, a start of 12345 ticks is 123450 ms after boot; with the clock at
    // 125000 ms the age is 1550 ms.
    const double startMs = startTicks * 1000.0 / double(ticks);
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6 - startMs;
  }
  return -1.0;
}

}  // namespace fw
