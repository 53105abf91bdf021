#pragma once
#include <functional>

namespace platform {

// Actions queued from any thread, run on the main thread at the start of the next frame. While
// the queue is held (the app is paused under a full-screen ad) they wait, in order, for the first
// frame after it is released.
class MainThread {
 public:
  static void Enqueue(std::function<void()> action);
  // Runs what was queued before the call, unless the queue is held.
  static void RunQueued();
  static void SetHeld(bool held);
  static bool IsHeld();
  static size_t Pending();
  static bool IsMainThread();
  static void MarkMainThread();
};

}  // namespace platform
