#pragma once
// Messages from the renderer and the graphics context. They go to stderr unless a sink is set
// (the app routes them into its own log; tests capture them to check a warning was given once).
#include <functional>
#include <string>

namespace fw::render {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, const std::string&)>;

// Replaces the sink; an empty function restores the stderr default. Returns the previous sink.
LogSink setLogSink(LogSink sink);

void logInfo(const std::string& message);
void logWarning(const std::string& message);
void logError(const std::string& message);

}  // namespace fw::render
