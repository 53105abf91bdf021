/*
 * Sends each log line to stderr, if enabled and at or above the minimum level, and to the
 * registered listeners whatever the level. One shared state holds the settings and the listeners,
 * and its mutex guards both.
 */
#include "platform/core/Log.h"

#include <cstdio>
#include <mutex>
#include <vector>

namespace platform {
namespace {
struct LogState {
  std::mutex mutex;
  std::vector<std::pair<int, LogListener>> listeners;
  int nextId = 1;
  bool toStderr = true;
  LogLevel minStderr = LogLevel::Info;
};
// Built on first use, so logging works even from the constructors of other static objects.
LogState& State() {
  static LogState state;
  return state;
}
}  // namespace

const char* LogLevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug:
      return "debug";
    case LogLevel::Info:
      return "info";
    case LogLevel::Warning:
      return "warning";
    case LogLevel::Error:
      return "error";
  }
  return "info";
}

void Log(LogLevel level, std::string_view text) {
  auto& s = State();
  std::vector<LogListener> listeners;
  {
    std::lock_guard lock(s.mutex);
    if (s.toStderr && level >= s.minStderr) {
      // The length is passed explicitly because a string_view need not end in a null character.
      std::fprintf(stderr, "[%s] %.*s\n", LogLevelName(level), static_cast<int>(text.size()),
                   text.data());
    }
    listeners.reserve(s.listeners.size());
    for (auto& [id, l] : s.listeners) listeners.push_back(l);
  }
  // Called on a copy with the mutex released, so a listener may log or remove itself without
  // deadlocking. One removed meanwhile by another thread can still get this line.
  for (auto& l : listeners) l(level, text);
}

int AddLogListener(LogListener listener) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  int id = s.nextId++;
  s.listeners.emplace_back(id, std::move(listener));
  return id;
}

void RemoveLogListener(int id) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  std::erase_if(s.listeners, [id](auto& p) { return p.first == id; });
}

void SetLogToStderr(bool enabled) {
  std::lock_guard lock(State().mutex);
  State().toStderr = enabled;
}

void SetMinStderrLevel(LogLevel level) {
  std::lock_guard lock(State().mutex);
  State().minStderr = level;
}

}  // namespace platform
