#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/Log.h"

namespace platform::testsupport {

// Records every log line while alive (thread-safe).
class LogRecorder {
 public:
  LogRecorder() {
    id_ = AddLogListener([this](LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex_);
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogRecorder() { RemoveLogListener(id_); }
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  // Lines of at least `level` that contain `part`.
  std::vector<std::string> Find(const std::string& part, LogLevel level = LogLevel::Info) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [l, t] : lines_) {
      if (l >= level && t.find(part) != std::string::npos) out.push_back(t);
    }
    return out;
  }
  bool Has(const std::string& part, LogLevel level = LogLevel::Info) const {
    return !Find(part, level).empty();
  }
  // Every line of exactly `level`.
  std::vector<std::string> At(LogLevel level) const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> out;
    for (auto& [l, t] : lines_) {
      if (l == level) out.push_back(t);
    }
    return out;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<LogLevel, std::string>> lines_;
  int id_ = 0;
};

}  // namespace platform::testsupport
