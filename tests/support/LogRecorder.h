#pragma once
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Log.h"

namespace platform::testing {

// Records every log line written while it is alive, from any thread, with its level and the game
// time it was written at.
//   Has / Find   lines that contain a part, at or above a level (Info by default)
//   HasLine / CountLine / TimeOf   lines equal to a whole text, at any level
class LogRecorder {
 public:
  struct Line {
    LogLevel level;
    std::string text;
    double time;  // Time::TimeSinceStart() when written
  };

  LogRecorder();
  ~LogRecorder();
  LogRecorder(const LogRecorder&) = delete;
  LogRecorder& operator=(const LogRecorder&) = delete;

  std::vector<Line> Lines() const;
  // Lines of at least `level` that contain `part`.
  std::vector<std::string> Find(std::string_view part, LogLevel level = LogLevel::Info) const;
  bool Has(std::string_view part, LogLevel level = LogLevel::Info) const;
  // Every line of exactly `level`.
  std::vector<std::string> At(LogLevel level) const;
  // Lines equal to `line`.
  int CountLine(std::string_view line) const;
  bool HasLine(std::string_view line) const { return CountLine(line) > 0; }
  // Game time of the first line equal to `line`, or -1.
  double TimeOf(std::string_view line) const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<Line> lines_;
  int id_ = 0;
};

}  // namespace platform::testing

// The older name.
namespace platform::testsupport {
using platform::testing::LogRecorder;
}  // namespace platform::testsupport
