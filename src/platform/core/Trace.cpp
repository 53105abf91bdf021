/*
 * Writes JSON lines to one process-wide file, whose state the methods reach through State() and
 * touch only under its mutex. Open replaces a file that is already open and restarts the wall
 * clock; Write does nothing until then or after Close.
 */
#include "platform/core/Trace.h"

#include <chrono>
#include <cstdio>
#include <mutex>

#include "platform/core/Time.h"

namespace platform {
namespace {
struct TraceState {
  std::mutex mutex;
  FILE* file = nullptr;
  std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};
TraceState& State() {
  static TraceState s;
  return s;
}
}  // namespace

bool Trace::Open(const std::string& path) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = std::fopen(path.c_str(), "w");
  s.start = std::chrono::steady_clock::now();
  return s.file != nullptr;
}

void Trace::Close() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

bool Trace::IsOpen() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.file != nullptr;
}

void Trace::Write(std::string_view kind, nlohmann::json fields) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  if (!s.file) return;
  nlohmann::json line = nlohmann::json::object();
  line["t"] = Time::TimeSinceStart();
  line["frame"] = Time::FrameCount();
  line["wall"] = std::chrono::duration<double>(std::chrono::steady_clock::now() - s.start).count();
  line["kind"] = kind;
  if (fields.is_object()) {
    // Caller fields go in last, so one named "kind" or "t" replaces the built-in value.
    for (auto& [k, v] : fields.items()) line[k] = v;
  }
  // Invalid UTF-8 in a string is replaced; the default strict handler would throw here.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
  text += '\n';
  std::fwrite(text.data(), 1, text.size(), s.file);
  // Flushed line by line so that a crash loses no finished line.
  std::fflush(s.file);
}

}  // namespace platform
