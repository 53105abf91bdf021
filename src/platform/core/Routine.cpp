#include "platform/core/Routine.h"

#include <algorithm>
#include <unordered_map>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"

namespace platform {

struct RoutineScheduler::Impl {
  std::vector<Routine::Handle> order;  // start order; empty slots are compacted away
  std::unordered_map<uint64_t, Routine::Handle> byId;
  std::vector<Routine::Handle> graveyard;  // frames to destroy once nothing runs
  uint64_t nextId = 1;
  int depth = 0;
  size_t holes = 0;
};

RoutineScheduler& RoutineScheduler::Instance() {
  static RoutineScheduler scheduler;
  return scheduler;
}

RoutineScheduler::Impl& RoutineScheduler::impl() const {
  static Impl state;
  return state;
}

// --- Routine -----------------------------------------------------------------------------------

Routine& Routine::operator=(Routine&& o) noexcept {
  if (this != &o) {
    if (handle_) handle_.destroy();
    handle_ = o.handle_;
    o.handle_ = {};
  }
  return *this;
}

Routine::~Routine() {
  if (handle_) handle_.destroy();
}

namespace {
// Takes a routine that ends without its final step (a fatal fault passing through it) off the
// books, and lets a routine awaiting it go on next frame.
void Abandon(Routine::Handle h) {
  auto& p = h.promise();
  p.done = true;
  RoutineScheduler::Instance().Finished(h);
  if (p.parent) {
    auto& pp = p.parent.promise();
    pp.child = {};
    if (!pp.cancelled && pp.wait == Routine::Wait::Child) {
      pp.wait = Routine::Wait::NextFrame;
      pp.waitFrame = Time::FrameCount();
    }
    p.parent = {};
  }
}
}  // namespace

// A fault of the routine's body ends the routine; the boundary reports it with the owner's path
// and type. A fatal fault goes on to whoever resumed the routine.
void Routine::promise_type::unhandled_exception() {
  try {
    Engine::ReportCurrent(owner, "routine");
  } catch (...) {
    Abandon(Handle::from_promise(*this));
    throw;
  }
}

std::coroutine_handle<> Routine::promise_type::FinalAwaiter::Next(Handle h) noexcept {
  auto& p = h.promise();
  p.done = true;
  RoutineScheduler::Instance().Finished(h);
  if (p.parent) {
    auto& pp = p.parent.promise();
    Handle parent = p.parent;
    p.parent = {};
    pp.child = {};
    if (!pp.cancelled && !pp.done && pp.wait == Wait::Child) {
      pp.wait = Wait::None;
      return parent;
    }
  }
  return std::noop_coroutine();
}

Routine::promise_type::ChildAwaiter Routine::promise_type::await_transform(Routine&& child) {
  return ChildAwaiter{this, child.Release()};
}

bool Routine::promise_type::ChildAwaiter::await_ready() {
  if (!child) return true;
  if (parent->cancelled) {
    // A stopped routine never resumes, so it starts nothing it would wait for.
    child.destroy();
    child = {};
    return false;
  }
  auto& sched = RoutineScheduler::Instance();
  sched.Register(child, parent->owner);
  sched.Run(child);
  if (parent->cancelled) return false;  // stopped by the child's first step
  return child.promise().done || child.promise().cancelled;
}

void Routine::promise_type::ChildAwaiter::await_suspend(Handle parentHandle) {
  parent->wait = Wait::Child;
  if (child && !child.promise().done && !child.promise().cancelled) {
    parent->child = child;
    child.promise().parent = parentHandle;
  }
}

bool RoutineHandle::IsRunning() const { return RoutineScheduler::Instance().IsRunning(id); }

// --- Awaiters ----------------------------------------------------------------------------------

void Seconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::Seconds;
  p.until = Time::TimeSinceStart() + seconds;
  p.waitFrame = Time::FrameCount();
}

void RealSeconds::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::RealSeconds;
  p.until = Time::RealtimeSinceStartup() + seconds;
  p.waitFrame = Time::FrameCount();
}

void NextFrameAwaiter::await_suspend(Routine::Handle h) const {
  h.promise().wait = Routine::Wait::NextFrame;
  h.promise().waitFrame = Time::FrameCount();
}

void EndOfFrameAwaiter::await_suspend(Routine::Handle h) const {
  h.promise().wait = Routine::Wait::EndOfFrame;
  h.promise().waitFrame = Time::FrameCount();
}

void Until::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = Routine::Wait::Until;
  p.predicate = std::move(predicate);
  p.waitFrame = Time::FrameCount();
}

void WaitFor::await_suspend(Routine::Handle h) const {
  auto& p = h.promise();
  p.wait = Routine::Wait::Until;
  RoutineHandle r = routine;
  p.predicate = [r] { return !r.IsRunning(); };
  p.waitFrame = Time::FrameCount();
}

void ExternalWait::await_suspend(Routine::Handle h) {
  auto& p = h.promise();
  p.wait = Routine::Wait::External;
  p.predicate = std::move(ready);
  p.waitFrame = Time::FrameCount();
}

// --- Scheduler ---------------------------------------------------------------------------------

void RoutineScheduler::Register(Routine::Handle h, Component* owner) {
  auto& s = impl();
  auto& p = h.promise();
  p.owner = owner;
  p.id = s.nextId++;
  p.registered = true;
  p.slot = s.order.size();
  s.order.push_back(h);
  s.byId.emplace(p.id, h);
  if (owner) owner->routines_.push_back(p.id);
}

void RoutineScheduler::Run(Routine::Handle h) {
  struct Depth {
    int& depth;
    explicit Depth(int& d) : depth(d) { ++depth; }
    ~Depth() { --depth; }
  } running(impl().depth);  // a fatal fault leaves through resume()
  h.resume();
}

void RoutineScheduler::Finished(Routine::Handle h) {
  auto& s = impl();
  auto& p = h.promise();
  if (p.cancelled) return;  // already queued for destruction
  if (p.owner) std::erase(p.owner->routines_, p.id);
  s.byId.erase(p.id);
  p.cancelled = true;
  s.graveyard.push_back(h);
}

RoutineHandle RoutineScheduler::Start(Component& owner, Routine routine) {
  if (!routine.Valid()) return {};
  GameObject* go = owner.GetGameObject();
  if (!go || !go->ActiveInHierarchy()) {
    LogWarning("Routine couldn't be started because the game object '{0}' is inactive",
               go ? go->Path() : std::string("?"));
    return {};
  }
  Routine::Handle h = routine.Release();
  Register(h, &owner);
  uint64_t id = h.promise().id;
  Run(h);
  Collect();
  return {id};
}

namespace {
// Cuts the links of a routine being stopped to the routine it awaits (which goes on alone) and
// to the routine awaiting it, so neither later touches a destroyed frame.
void Unlink(Routine::promise_type& p) {
  if (p.child) {
    p.child.promise().parent = {};
    p.child = {};
  }
  if (p.parent) {
    auto& pp = p.parent.promise();
    pp.child = {};
    // A stopped child lets its parent go on next frame rather than wait forever.
    if (!pp.cancelled && pp.wait == Routine::Wait::Child) {
      pp.wait = Routine::Wait::NextFrame;
      pp.waitFrame = Time::FrameCount();
    }
    p.parent = {};
  }
}
}  // namespace

void RoutineScheduler::Stop(uint64_t id) {
  auto& s = impl();
  auto it = s.byId.find(id);
  if (it == s.byId.end()) return;
  Routine::Handle h = it->second;
  auto& p = h.promise();
  s.byId.erase(it);
  if (p.owner) std::erase(p.owner->routines_, id);
  p.cancelled = true;
  Unlink(p);
  s.graveyard.push_back(h);
  Collect();
}

void RoutineScheduler::StopAll(Component& owner) {
  if (owner.routines_.empty()) return;
  std::vector<uint64_t> ids = std::move(owner.routines_);
  owner.routines_.clear();
  auto& s = impl();
  for (uint64_t id : ids) {
    auto it = s.byId.find(id);
    if (it == s.byId.end()) continue;
    Routine::Handle h = it->second;
    s.byId.erase(it);
    h.promise().cancelled = true;
    h.promise().owner = nullptr;
    Unlink(h.promise());
    s.graveyard.push_back(h);
  }
  Collect();
}

bool RoutineScheduler::IsRunning(uint64_t id) const {
  auto& s = impl();
  auto it = s.byId.find(id);
  return it != s.byId.end() && !it->second.promise().done && !it->second.promise().cancelled;
}

void RoutineScheduler::Collect() {
  auto& s = impl();
  if (s.depth > 0 || s.graveyard.empty()) return;
  std::vector<Routine::Handle> dead;
  dead.swap(s.graveyard);
  for (Routine::Handle h : dead) {
    size_t slot = h.promise().slot;
    if (h.promise().registered && slot < s.order.size() && s.order[slot] == h) {
      s.order[slot] = {};
      ++s.holes;
    }
  }
  for (Routine::Handle h : dead) h.destroy();
}

namespace {
// Whether a routine's wait condition holds. A condition that throws is a fault of its routine,
// never a wait that is over: the routine is stopped (it never resumes) and the fault reported at
// the boundary with its owner's path and type.
bool ConditionHolds(Routine::Handle h) {
  auto& p = h.promise();
  if (!p.predicate) return true;
  try {
    return p.predicate();
  } catch (...) {
    Component* owner = p.owner;
    RoutineScheduler::Instance().Stop(p.id);  // frees the frame
    Engine::ReportCurrent(owner, "wait condition");
    return false;
  }
}
}  // namespace

void RoutineScheduler::ResumeReady() {
  auto& s = impl();
  const uint64_t frame = Time::FrameCount();
  const double now = Time::TimeSinceStart();
  const double real = Time::RealtimeSinceStartup();
  size_t n = s.order.size();
  for (size_t i = 0; i < n; ++i) {
    Routine::Handle h = s.order[i];
    if (!h) continue;
    auto& p = h.promise();
    if (p.cancelled || p.done) continue;
    bool ready = false;
    switch (p.wait) {
      case Routine::Wait::Seconds:
        ready = frame > p.waitFrame && now >= p.until - 1e-9;
        break;
      case Routine::Wait::RealSeconds:
        ready = frame > p.waitFrame && real >= p.until - 1e-9;
        break;
      case Routine::Wait::NextFrame:
        ready = frame > p.waitFrame;
        break;
      case Routine::Wait::Until:
        ready = frame > p.waitFrame && ConditionHolds(h);
        break;
      case Routine::Wait::External:
        ready = ConditionHolds(h);
        break;
      default:
        break;
    }
    if (!ready) continue;
    p.wait = Routine::Wait::None;
    p.predicate = nullptr;
    Run(h);
    Collect();
  }
  // Compact when a good share of slots is empty.
  if (s.holes > 64 && s.holes * 4 > s.order.size()) {
    std::erase_if(s.order, [](Routine::Handle h) { return !h; });
    for (size_t i = 0; i < s.order.size(); ++i) s.order[i].promise().slot = i;
    s.holes = 0;
  }
}

void RoutineScheduler::ResumeEndOfFrame() {
  auto& s = impl();
  size_t n = s.order.size();
  for (size_t i = 0; i < n; ++i) {
    Routine::Handle h = s.order[i];
    if (!h) continue;
    auto& p = h.promise();
    if (p.cancelled || p.done || p.wait != Routine::Wait::EndOfFrame) continue;
    p.wait = Routine::Wait::None;
    Run(h);
    Collect();
  }
}

bool RoutineScheduler::HasExternalWaits() const {
  auto& s = impl();
  for (size_t i = 0; i < s.order.size(); ++i) {
    Routine::Handle h = s.order[i];
    if (!h || h.promise().cancelled || h.promise().done ||
        h.promise().wait != Routine::Wait::External) {
      continue;
    }
    // A condition that faulted has stopped its routine, which waits no more.
    if (!ConditionHolds(h) && s.order[i] == h && !h.promise().cancelled) return true;
  }
  return false;
}

size_t RoutineScheduler::Count() const { return impl().byId.size(); }

void RoutineScheduler::Clear() {
  auto& s = impl();
  for (auto& [id, h] : s.byId) {
    h.promise().cancelled = true;
    if (h.promise().owner) h.promise().owner->routines_.clear();
    s.graveyard.push_back(h);
  }
  s.byId.clear();
  int depth = s.depth;
  s.depth = 0;
  Collect();
  s.depth = depth;
  s.order.clear();
  s.holes = 0;
}

}  // namespace platform
