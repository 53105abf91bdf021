#pragma once
#include <string>
#include <vector>

namespace platform {
struct AnimatorController;
}  // namespace platform

namespace farm {

// What a completion watch needs of an animator controller: it sets `trigger` and, a frame later,
// waits for layer 0 to rest in a state tagged "Idle" again.
struct WatchedTrigger {
  std::string trigger;
};

// The faults of `controller` that would make a watch end at once or never: a missing parameter,
// no resting state (tagged "Idle") as the default, a watched trigger that leads to a state tagged
// "Idle" or whose state never gets back to one by its exit time, a transition that is not
// instant. Each text names the controller's file. `bools` and `triggers` are the parameters the
// caller sets besides the watched ones.
std::vector<std::string> CheckWatchedController(const platform::AnimatorController& controller,
                                                const std::vector<WatchedTrigger>& watched,
                                                const std::vector<std::string>& triggers,
                                                const std::vector<std::string>& bools);

}  // namespace farm
