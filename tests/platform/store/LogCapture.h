/*
 * Collects log lines through a listener registered for the object's lifetime, with a mutex so that
 * one thread can log while another reads.
 */
#pragma once
#include <mutex>
#include <string>
#include <vector>

#include "platform/core/Log.h"

namespace platform::testing {

// Records every log line while alive.
class LogCapture {
 public:
  struct Line {
    LogLevel level;
    std::string text;
  };

  LogCapture() {
    id_ = AddLogListener([this](LogLevel level, std::string_view text) {
      std::lock_guard lock(mutex_);
      // The view need not outlive this call, so the text is copied.
      lines_.push_back({level, std::string(text)});
    });
  }
  ~LogCapture() { RemoveLogListener(id_); }
  // The listener captures this, and a copy's destructor would remove the original's registration.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<Line> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  std::vector<std::string> At(LogLevel level) const {
    std::vector<std::string> out;
    // Lines takes the lock itself and returns a copy; holding mutex_ here would lock it twice.
    for (auto& l : Lines()) {
      if (l.level == level) out.push_back(l.text);
    }
    return out;
  }
  void Clear() {
    std::lock_guard lock(mutex_);
    lines_.clear();
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int id_ = 0;
};

}  // namespace platform::testing
