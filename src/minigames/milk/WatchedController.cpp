/*
 * Checks in advance that an animator controller suits code which sets a trigger and then waits for
 * a state tagged Idle. CheckWatchedController gathers faults as text instead of stopping at the
 * first, so its callers can report them together. It checks parameters first, then the first
 * layer's default state and transitions, and last follows each watched trigger through
 * ReturnsToRest.
 */
#include "minigames/milk/WatchedController.h"

#include <set>

#include "platform/anim/AnimatorController.h"

namespace farm {

namespace {

using platform::AnimatorController;
using platform::AnimLayer;
using platform::AnimParameterType;

const char* TypeName(AnimParameterType t) {
  return t == AnimParameterType::Trigger ? "trigger" : "bool";
}

void CheckParameter(const AnimatorController& c, const std::string& name, AnimParameterType type,
                    std::vector<std::string>& out) {
  const int i = c.FindParameter(name);
  if (i < 0) {
    out.push_back(c.File + ": no " + TypeName(type) + " parameter '" + name + "'");
  } else if (c.Parameters[i].Type != type) {
    out.push_back(c.File + ": parameter '" + name + "' is not a " + TypeName(type));
  }
}

bool IsRest(const AnimLayer& layer, int state) {
  // An index out of range counts as not resting, which also keeps the lookup in bounds.
  return state >= 0 && state < static_cast<int>(layer.States.size()) &&
         layer.States[state].Tag == "Idle";
}

// Whether `state` gets back to a resting state by exit-time transitions alone.
bool ReturnsToRest(const AnimLayer& layer, int state) {
  std::set<int> seen;
  while (!IsRest(layer, state)) {
    // A state met twice means a loop that never rests: 1 to 2 and back to 1 gives false, while 1
    // to 2 to a resting 0 gives true.
    if (!seen.insert(state).second) return false;
    int next = -1;
    for (int t : layer.States[state].Transitions) {
      const auto& tr = layer.Transitions[t];
      // A transition with an exit time and no conditions fires without outside help; the first
      // such one in the state's list is followed.
      if (tr.HasExitTime && tr.Conditions.empty()) {
        next = tr.To;
        break;
      }
    }
    if (next < 0) return false;
    state = next;
  }
  return true;
}

}  // namespace

std::vector<std::string> CheckWatchedController(const AnimatorController& c,
                                                const std::vector<WatchedTrigger>& watched,
                                                const std::vector<std::string>& triggers,
                                                const std::vector<std::string>& bools) {
  std::vector<std::string> out;
  for (const auto& w : watched) CheckParameter(c, w.trigger, AnimParameterType::Trigger, out);
  for (const auto& t : triggers) CheckParameter(c, t, AnimParameterType::Trigger, out);
  for (const auto& b : bools) CheckParameter(c, b, AnimParameterType::Bool, out);
  // Everything below reads layer 0, so the check ends here, keeping the parameter faults found so
  // far.
  if (c.Layers.empty()) {
    out.push_back(c.File + ": no layer");
    return out;
  }
  const AnimLayer& layer = c.Layers[0];
  if (!IsRest(layer, layer.DefaultState)) {
    out.push_back(c.File + ": the default state is not a resting state (tag \"Idle\")");
  }
  for (const auto& tr : layer.Transitions) {
    if (tr.Duration != 0) {
      const std::string from = tr.From < 0 ? "any" : layer.States[tr.From].Name;
      out.push_back(c.File + ": the transition from '" + from + "' to '" +
                    layer.States[tr.To].Name + "' is not instant (duration " +
                    std::to_string(tr.Duration) + ")");
    }
  }
  for (const auto& w : watched) {
    const int p = c.FindParameter(w.trigger);
    // CheckParameter has already reported the missing trigger, so it isn't reported twice.
    if (p < 0) continue;
    bool found = false;
    for (const auto& tr : layer.Transitions) {
      bool tests = false;
      // The condition must want the parameter set; each matching transition is judged, not just
      // the first.
      for (const auto& cond : tr.Conditions) tests = tests || (cond.Parameter == p && cond.Value);
      if (!tests) continue;
      found = true;
      const std::string& to = layer.States[tr.To].Name;
      if (IsRest(layer, tr.To)) {
        out.push_back(c.File + ": trigger '" + w.trigger + "' leads to '" + to +
                      "', a resting state: its watch would end at once");
      } else if (!ReturnsToRest(layer, tr.To)) {
        out.push_back(c.File + ": trigger '" + w.trigger + "' leads to '" + to +
                      "', which never gets back to a resting state: its watch would never end");
      }
    }
    if (!found) out.push_back(c.File + ": no transition on trigger '" + w.trigger + "'");
  }
  return out;
}

}  // namespace farm
