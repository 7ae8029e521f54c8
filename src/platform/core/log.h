#pragma once
// The engine's one path for messages: data that cannot be used, files that cannot be read or
// written, features that fall back. They go to stderr unless a sink is set (the app adds its
// name; tests capture them to check a message was given).
#include <functional>
#include <string>

namespace fw {

enum class LogLevel { Info, Warning, Error };

using LogSink = std::function<void(LogLevel, const std::string&)>;

// Replaces the sink; an empty function restores the stderr default. Returns the previous sink.
// Safe from any thread.
LogSink setLogSink(LogSink sink);

void logInfo(const std::string& message);
void logWarning(const std::string& message);
void logError(const std::string& message);

}  // namespace fw
