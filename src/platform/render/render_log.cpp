/*
 * Sends each message to one process-wide sink, or to stderr while none is set.
 */
#include "platform/render/render_log.h"

#include <cstdio>
#include <mutex>

namespace fw::render {
namespace {

std::mutex& sinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& sinkRef() {
  static LogSink sink;
  return sink;
}

// The sink is copied under the lock and called after it is released, so a sink may itself log or
// call setLogSink() without deadlock.
void emit(LogLevel level, const std::string& message) {
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(sinkMutex());
    sink = sinkRef();
  }
  if (sink) {
    sink(level, message);
    return;
  }
  const char* tag = level == LogLevel::Error ? "error" : level == LogLevel::Warning ? "warning" : "info";
  std::fprintf(stderr, "[render] %s: %s\n", tag, message.c_str());
}

}  // namespace

// Returns the old sink so a caller can restore it; another thread may still be calling its copy.
LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(sinkMutex());
  LogSink previous = std::move(sinkRef());
  sinkRef() = std::move(sink);
  return previous;
}

void logInfo(const std::string& message) { emit(LogLevel::Info, message); }
void logWarning(const std::string& message) { emit(LogLevel::Warning, message); }
void logError(const std::string& message) { emit(LogLevel::Error, message); }

}  // namespace fw::render
