/*
 * Collects actions from many threads and runs them in order when RunQueued is called. The mutex
 * guards the queue, while the held flag is atomic and is read without it.
 */
#include "platform/core/MainThread.h"

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/core/Engine.h"

namespace platform {
namespace {
std::mutex& Mutex() {
  static std::mutex m;
  return m;
}
std::vector<std::function<void()>>& Queue() {
  static std::vector<std::function<void()>> q;
  return q;
}
std::atomic<bool> held{false};
std::thread::id& MainId() {
  // The first thread to ask becomes the main one unless MarkMainThread is called, so mark it
  // before other threads check.
  static std::thread::id id = std::this_thread::get_id();
  return id;
}
}  // namespace

void MainThread::Enqueue(std::function<void()> action) {
  std::lock_guard lock(Mutex());
  Queue().push_back(std::move(action));
}

void MainThread::RunQueued() {
  if (held) return;
  std::vector<std::function<void()>> actions;
  {
    std::lock_guard lock(Mutex());
    // Takes the whole batch under the lock and runs it unlocked. An action may therefore enqueue
    // another, which waits for the next call.
    actions.swap(Queue());
  }
  for (auto& a : actions) Engine::Guard(nullptr, "queued action", a);
}

void MainThread::SetHeld(bool on) { held = on; }
bool MainThread::IsHeld() { return held; }

size_t MainThread::Pending() {
  std::lock_guard lock(Mutex());
  return Queue().size();
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == MainId(); }
void MainThread::MarkMainThread() { MainId() = std::this_thread::get_id(); }

}  // namespace platform
