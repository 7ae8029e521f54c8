/*
 * Passes each message to one process-wide sink, or to stderr with a level tag when that sink is
 * empty. One mutex guards both replacing and copying the sink.
 */
#include "platform/core/log.h"

#include <cstdio>
#include <mutex>

namespace fw {
namespace {

std::mutex& logSinkMutex() {
  static std::mutex m;
  return m;
}
LogSink& logSinkRef() {
  static LogSink sink;
  return sink;
}

void emitLog(LogLevel level, const std::string& message) {
  // The sink runs from a copy after the lock is released, so a sink that logs or calls setLogSink
  // does not deadlock.
  LogSink sink;
  {
    std::lock_guard<std::mutex> lock(logSinkMutex());
    sink = logSinkRef();
  }
  if (sink) {
    sink(level, message);
    return;
  }
  const char* tag = level == LogLevel::Error ? "error: " : level == LogLevel::Warning ? "warning: " : "";
  std::fprintf(stderr, "%s%s\n", tag, message.c_str());
}

}  // namespace

LogSink setLogSink(LogSink sink) {
  std::lock_guard<std::mutex> lock(logSinkMutex());
  LogSink previous = std::move(logSinkRef());
  logSinkRef() = std::move(sink);
  return previous;
}

void logInfo(const std::string& message) { emitLog(LogLevel::Info, message); }
void logWarning(const std::string& message) { emitLog(LogLevel::Warning, message); }
void logError(const std::string& message) { emitLog(LogLevel::Error, message); }

}  // namespace fw
