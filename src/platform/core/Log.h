#pragma once
#include <functional>
#include <string>
#include <string_view>

#include "platform/core/Format.h"

namespace platform {

// Debug lines reach the listeners but not stderr unless SetMinStderrLevel(Debug).
enum class LogLevel { Debug, Info, Warning, Error };

const char* LogLevelName(LogLevel level);

// Every log line goes to stderr (unless quiet) and to each registered listener (the trace, tests).
void Log(LogLevel level, std::string_view text);
inline void LogDebug(std::string_view text) { Log(LogLevel::Debug, text); }
inline void LogInfo(std::string_view text) { Log(LogLevel::Info, text); }
inline void LogWarning(std::string_view text) { Log(LogLevel::Warning, text); }
inline void LogError(std::string_view text) { Log(LogLevel::Error, text); }

// Positional formatting: LogInfo("currentProgress {0}", 3).
template <typename... Args>
void LogDebug(std::string_view pattern, const Args&... args) {
  Log(LogLevel::Debug, Format(pattern, args...));
}
template <typename... Args>
void LogInfo(std::string_view pattern, const Args&... args) {
  Log(LogLevel::Info, Format(pattern, args...));
}
template <typename... Args>
void LogWarning(std::string_view pattern, const Args&... args) {
  Log(LogLevel::Warning, Format(pattern, args...));
}
template <typename... Args>
void LogError(std::string_view pattern, const Args&... args) {
  Log(LogLevel::Error, Format(pattern, args...));
}

using LogListener = std::function<void(LogLevel, std::string_view)>;
// Returns an id for RemoveLogListener.
int AddLogListener(LogListener listener);
void RemoveLogListener(int id);
void SetLogToStderr(bool enabled);
void SetMinStderrLevel(LogLevel level);

}  // namespace platform
