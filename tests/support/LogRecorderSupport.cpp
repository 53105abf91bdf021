/*
 * Collects log lines through a listener registered for the object's lifetime, then answers queries
 * by scanning the list in the order written. One mutex guards the list, since a line may arrive on
 * another thread during a query. Queries hand back copies, so a result stays valid after later
 * lines or Clear.
 */
#include "support/LogRecorder.h"

#include "platform/core/Time.h"

namespace platform::testing {

LogRecorder::LogRecorder() {
  id_ = AddLogListener([this](LogLevel level, std::string_view text) {
    std::lock_guard lock(mutex_);
    lines_.push_back({level, std::string(text), Time::TimeSinceStart()});
  });
}

// The listener captures `this`, so it is removed before the members it writes to are destroyed.
LogRecorder::~LogRecorder() { RemoveLogListener(id_); }

std::vector<LogRecorder::Line> LogRecorder::Lines() const {
  std::lock_guard lock(mutex_);
  return lines_;
}

std::vector<std::string> LogRecorder::Find(std::string_view part, LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& l : lines_) {
    if (l.level >= level && l.text.find(part) != std::string::npos) out.push_back(l.text);
  }
  return out;
}

bool LogRecorder::Has(std::string_view part, LogLevel level) const {
  // Takes no lock here: Find locks the mutex, which is not recursive.
  return !Find(part, level).empty();
}

std::vector<std::string> LogRecorder::At(LogLevel level) const {
  std::lock_guard lock(mutex_);
  std::vector<std::string> out;
  for (auto& l : lines_) {
    if (l.level == level) out.push_back(l.text);
  }
  return out;
}

int LogRecorder::CountLine(std::string_view line) const {
  std::lock_guard lock(mutex_);
  int n = 0;
  for (auto& l : lines_) n += l.text == line ? 1 : 0;
  return n;
}

double LogRecorder::TimeOf(std::string_view line) const {
  std::lock_guard lock(mutex_);
  for (auto& l : lines_) {
    if (l.text == line) return l.time;
  }
  return -1;
}

void LogRecorder::Clear() {
  std::lock_guard lock(mutex_);
  lines_.clear();
}

}  // namespace platform::testing
