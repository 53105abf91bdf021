#pragma once
#include <functional>
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Value.h"

namespace platform {

struct MethodInfo;

// A design-time entry of an event list: call `Method` on `Target`, with `Argument` if given,
// else with the event's own argument, `Delay` scaled seconds later.
struct EventEntry {
  Handle<Object> Target;
  std::string Method;
  Value Argument;
  bool HasArgument = false;
  float Delay = 0;
  const MethodInfo* Resolved = nullptr;
  // Kept until the method (and so the argument's type) is known; null when the file gives none.
  std::shared_ptr<const nlohmann::json> RawArgument;
};

namespace detail {
void InvokeEntry(const EventEntry& entry, const Value& eventArg);
template <typename A>
Value ToValue(const A& a) {
  using D = std::decay_t<A>;
  if constexpr (std::is_same_v<D, bool>)
    return a;
  else if constexpr (std::is_enum_v<D>)
    return static_cast<int>(a);
  else if constexpr (std::is_integral_v<D>)
    return static_cast<int>(a);
  else if constexpr (std::is_floating_point_v<D>)
    return static_cast<float>(a);
  else if constexpr (std::is_convertible_v<D, std::string>)
    return std::string(a);
  else if constexpr (std::is_same_v<D, Vector3>)
    return a;
  else if constexpr (std::is_same_v<D, PointerEventData>)
    return a;
  else if constexpr (std::is_pointer_v<D>)
    return Handle<Object>(static_cast<Object*>(a));
  else
    return std::monostate{};
}
}  // namespace detail

// An ordered callback list: design-time entries from the scene file, then run-time listeners.
// Invoked over a snapshot, so callbacks may change the list while it runs.
template <typename... Args>
class Event {
 public:
  std::vector<EventEntry> Entries;

  int AddListener(std::function<void(Args...)> listener) {
    int id = nextId_++;
    listeners_.emplace_back(id, std::move(listener));
    return id;
  }
  void RemoveListener(int id) {
    std::erase_if(listeners_, [id](auto& p) { return p.first == id; });
  }
  // Run-time listeners only; design-time entries stay.
  void RemoveAllListeners() { listeners_.clear(); }
  size_t ListenerCount() const { return listeners_.size(); }
  bool Empty() const { return Entries.empty() && listeners_.empty(); }

  void Invoke(Args... args) {
    Value eventArg = std::monostate{};
    if constexpr (sizeof...(Args) > 0) eventArg = FirstToValue(args...);
    std::vector<EventEntry> entries = Entries;
    auto listeners = listeners_;
    for (const auto& e : entries) detail::InvokeEntry(e, eventArg);
    for (auto& entry : listeners) {
      auto& listener = entry.second;
      Engine::Guard(nullptr, "event listener", [&] { listener(args...); });
    }
  }

 private:
  template <typename A, typename... Rest>
  static Value FirstToValue(const A& a, const Rest&...) {
    return detail::ToValue(a);
  }
  std::vector<std::pair<int, std::function<void(Args...)>>> listeners_;
  int nextId_ = 1;
};

using PlainEvent = Event<>;
using SceneObjectEvent = Event<GameObject*>;
using Vector3Event = Event<Vector3>;
using MouseDownWithData = Event<PointerEventData>;

}  // namespace platform
