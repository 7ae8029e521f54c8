#pragma once
// Messages from the renderer and the graphics context, through the engine's log with the
// renderer named in front.
#include <string>

#include "platform/core/log.h"

namespace fw::render {

using fw::LogLevel;
using fw::LogSink;
using fw::setLogSink;

inline void logInfo(const std::string& message) { fw::logInfo("[render] " + message); }
inline void logWarning(const std::string& message) { fw::logWarning("[render] " + message); }
inline void logError(const std::string& message) { fw::logError("[render] " + message); }

}  // namespace fw::render
