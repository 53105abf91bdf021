#pragma once
#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>

namespace platform {

class Component;

// A timed routine: a C++20 coroutine started on a component with StartRoutine, or awaited from
// another routine with co_await (it then starts at once, owned by the awaiting routine's
// component, and the awaiting routine goes on when it has finished).
//
//   Routine Hole::Hit() { co_await Seconds(0.25f); Mole->SetActive(false); }
//
// Never write a coroutine lambda with captures, and name awaited values before co_await.
class Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  enum class Wait : uint8_t {
    None,
    Seconds,
    RealSeconds,
    NextFrame,
    EndOfFrame,
    Until,
    Child,
    External
  };

  struct promise_type {
    Component* owner = nullptr;
    uint64_t id = 0;
    size_t slot = 0;
    Wait wait = Wait::None;
    double until = 0;
    uint64_t waitFrame = 0;
    std::function<bool()> predicate;
    Handle parent;  // routine awaiting this one
    Handle child;   // routine this one awaits
    bool done = false;
    bool cancelled = false;
    bool registered = false;

    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
      bool await_ready() noexcept { return false; }
#if defined(__wasm__) && !defined(__wasm_tail_call__)
      // WebAssembly without tail calls: the awaiting routine resumes from here, one call
      // deeper (the finished frame waits in the graveyard, so it outlives that).
      void await_suspend(Handle h) noexcept { Next(h).resume(); }
#else
      std::coroutine_handle<> await_suspend(Handle h) noexcept { return Next(h); }
#endif
      void await_resume() noexcept {}
      // Marks `h` finished; the routine awaiting it, if that goes on now.
      static std::coroutine_handle<> Next(Handle h) noexcept;
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception();

    struct ChildAwaiter {
      promise_type* parent;
      Handle child;
      bool await_ready();
      void await_suspend(Handle parentHandle);
      void await_resume() const noexcept {}
    };
    ChildAwaiter await_transform(Routine&& child);
    template <typename A>
    A&& await_transform(A&& awaitable) noexcept {
      return static_cast<A&&>(awaitable);
    }
  };

  Routine() = default;
  explicit Routine(Handle h) : handle_(h) {}
  Routine(Routine&& o) noexcept : handle_(o.handle_) { o.handle_ = {}; }
  Routine& operator=(Routine&& o) noexcept;
  Routine(const Routine&) = delete;
  ~Routine();

  bool Valid() const { return static_cast<bool>(handle_); }
  Handle Release() {
    Handle h = handle_;
    handle_ = {};
    return h;
  }

 private:
  Handle handle_;
};

// A started routine, for stopping it or asking whether it still runs.
struct RoutineHandle {
  uint64_t id = 0;
  explicit operator bool() const { return id != 0; }
  bool IsRunning() const;
};

// Waits, in scaled game seconds. A wait of 0 still lasts until the next frame.
struct Seconds {
  double seconds;
  explicit Seconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct RealSeconds {
  double seconds;
  explicit RealSeconds(double s) : seconds(s) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

struct NextFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline constexpr NextFrameAwaiter NextFrame{};

struct EndOfFrameAwaiter {
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};
inline constexpr EndOfFrameAwaiter EndOfFrame{};

// Checked once a frame, from the next frame on. A condition that throws is a fault of the routine:
// reported at the engine boundary, and the routine ends there.
struct Until {
  std::function<bool()> predicate;
  explicit Until(std::function<bool()> p) : predicate(std::move(p)) {}
  bool await_ready() const noexcept { return false; }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// Waits until a routine started elsewhere has ended.
struct WaitFor {
  RoutineHandle routine;
  explicit WaitFor(RoutineHandle r) : routine(r) {}
  bool await_ready() const noexcept { return !routine.IsRunning(); }
  void await_suspend(Routine::Handle h) const;
  void await_resume() const noexcept {}
};

// Something outside the frame loop (an HTTP request, a decode) the routine waits for. `ready` is
// polled on the main thread each frame (a `ready` that throws ends the routine, as in Until);
// until it is, a headless run waits for it instead of advancing the clock.
struct ExternalWait {
  std::function<bool()> ready;
  bool await_ready() const { return ready && ready(); }
  void await_suspend(Routine::Handle h);
  void await_resume() const noexcept {}
};

// The routine machinery: start order, per-frame resumption, cancellation.
class RoutineScheduler {
 public:
  static RoutineScheduler& Instance();

  RoutineHandle Start(Component& owner, Routine routine);
  void Stop(uint64_t id);
  void StopAll(Component& owner);
  bool IsRunning(uint64_t id) const;
  // Resumes every routine whose wait is over (phase "routines" of a frame).
  void ResumeReady();
  void ResumeEndOfFrame();
  // True while a routine waits on something external (used by the headless clock).
  bool HasExternalWaits() const;
  size_t Count() const;
  // Frees routines that were stopped while running. Called at safe points.
  void Collect();
  void Clear();

  // Internal.
  void Register(Routine::Handle h, Component* owner);
  void Run(Routine::Handle h);
  void Finished(Routine::Handle h);

 private:
  RoutineScheduler() = default;
  struct Impl;
  Impl& impl() const;
};

}  // namespace platform
