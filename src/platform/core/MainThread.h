#pragma once
#include <functional>

namespace platform {

// Actions queued from any thread, run on the main thread at the start of the next frame.
class MainThread {
 public:
  static void Enqueue(std::function<void()> action);
  static void RunQueued();
  static size_t Pending();
  static bool IsMainThread();
  static void MarkMainThread();
};

}  // namespace platform
