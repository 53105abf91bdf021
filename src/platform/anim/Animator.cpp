/*
 * Plays a controller's layered state machine: a step advances the layer clocks, fires the clip
 * events passed, takes at most one transition per layer and writes the combined pose once at the
 * end. Runtime state and rig bindings are built on demand and remember the controller they were
 * made for, so entry points compare that before using them. Event handlers can change states in
 * the middle of a step, which the step detects through the generation counter. Layers share the
 * parameters, so a trigger consumed by one layer is already clear when the next is checked.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(Animator);

void Animator::Describe(Schema<Animator>& s) {
  s.Field("Controller", &Animator::Controller)
      .Field("Speed", &Animator::Speed)
      .Method("SetTrigger", &Animator::SetTriggerByName)
      .Method("ResetTrigger", &Animator::ResetTriggerByName)
      .Method("SetBoolTrue", &Animator::SetBoolTrue)
      .Method("SetBoolFalse", &Animator::SetBoolFalse)
      .Method("Play", &Animator::PlayState)
      .Method("SetSpeed", &Animator::SetSpeed);
}

namespace {
const std::string kEmpty;

// Exit-time thresholds e, e + 1, e + 2 ... at or below x, and strictly below x.
double CountAtOrBelow(double x, double e) { return x < e ? 0 : std::floor(x - e) + 1; }
// The two counts differ only when x sits exactly on a threshold: for e = 0.5 and x = 1.5,
// CountAtOrBelow gives 2 (0.5 and 1.5) and this gives 1.
double CountBelow(double x, double e) { return x <= e ? 0 : std::ceil(x - e); }

std::string PathOf(const Component& c) {
  return c.GetGameObject() ? c.GetGameObject()->Path() : std::string("?");
}
}  // namespace

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
  // File has to be read before the next line moves the pointer out of the parameter.
  Controller.Path = controller ? controller->File : std::string();
  Controller.Asset = std::move(controller);
  layers_.clear();
  parameters_.clear();
  ++generation_;
  // An inactive animator stops at the cleared state; OnEnable builds the rest when it is next
  // enabled.
  if (Controller.Asset && IsActiveAndEnabled()) {
    ResetRuntime();
    Bind();
    ApplyPose();
  }
}

void Animator::ResetRuntime() {
  layers_.clear();
  parameters_.clear();
  ++generation_;
  const AnimatorController* c = Controller.Asset.get();
  // Set even without a controller. The layers then stay empty, so HasRuntime still answers false.
  runtimeFor_ = Controller.Asset;
  if (!c) return;
  for (const AnimParameter& p : c->Parameters) parameters_.push_back(p.Default);
  for (const AnimLayer& def : c->Layers) {
    Layer layer;
    // The layer must be inside layers_ before EnterState runs, since EnterState works out the
    // layer's index from its address in that vector.
    layers_.push_back(layer);
    EnterState(layers_.back(), def.DefaultState, 0);
  }
}

// Binds the clips of every state, not just the current ones, so the rig's defaults cover each
// channel that a later state may drive. Without a controller or an object boundFor_ stays null.
void Animator::Bind() {
  const AnimatorController* c = Controller.Asset.get();
  rig_.Clear();
  boundFor_ = nullptr;
  if (!c || !GetGameObject()) return;
  for (const AnimLayer& layer : c->Layers) {
    for (const AnimState& state : layer.States) {
      if (state.Clip) rig_.Bind(Owner(), *state.Clip);
    }
  }
  boundFor_ = Controller.Asset;
}

void Animator::OnEnable() {
  if (!Controller.Asset) return;
  // After a plain disable the runtime is still there, so playback resumes in the same state at the
  // same time.
  if (!HasRuntime()) ResetRuntime();
  if (boundFor_ != Controller.Asset) Bind();
  ApplyPose();
}

void Animator::OnDisable() {
  // Deactivating the object starts the next activation fresh; disabling only freezes the pose.
  if (GetGameObject() && !Owner().ActiveInHierarchy()) ResetRuntime();
}

// Converts seconds to runs: 3 seconds in a 2 second state give 1.5. A state without length counts
// as finished once any time has passed, so exit times up to 1 can still be reached.
float Animator::Normalized(const AnimState& state, float time) const {
  float length = state.Length();
  if (length > 0) return time / length;
  return time > 0 ? 1.0f : 0.0f;
}

// Takes the start in runs and stores seconds: 0.25 in a 2 second state starts at 0.5. Negative
// starts become 0. The fade fields are left alone, so callers set or clear FadeFrom themselves.
void Animator::EnterState(Layer& layer, int state, float normalizedTime) {
  const AnimState& s = Controller.Asset->Layers[&layer - layers_.data()].States[state];
  layer.State = state;
  layer.Time = std::max(0.0f, normalizedTime) * s.Length();
  layer.EventsFresh = true;
  layer.Entered = true;
  ++generation_;
}

const AnimState* Animator::Current(int layer) const {
  const AnimatorController* c = Controller.Asset.get();
  if (!c || layer < 0 || layer >= static_cast<int>(c->Layers.size())) return nullptr;
  const AnimLayer& def = c->Layers[layer];
  // Before the runtime exists the default state is reported, so queries give an answer on an
  // animator that has not started.
  int state = HasRuntime() ? layers_[layer].State : def.DefaultState;
  return &def.States[state];
}

// Being disabled or having no controller fails silently; an unknown name or the wrong type also
// warns. After true, `index` fits parameters_ only once the runtime exists, which is why the
// setters build it before writing.
bool Animator::ParameterSettable(std::string_view name, AnimParameterType type, int& index) const {
  if (!IsActiveAndEnabled() || !Controller.Asset) return false;
  index = Controller.Asset->FindParameter(name);
  if (index < 0 || Controller.Asset->Parameters[index].Type != type) {
    LogWarning("Animator of '{0}' ({1}) has no {2} parameter '{3}'", PathOf(*this),
               Controller.Asset->File, type == AnimParameterType::Bool ? "bool" : "trigger", name);
    return false;
  }
  return true;
}

void Animator::SetBool(std::string_view name, bool value) {
  int i = -1;
  if (!ParameterSettable(name, AnimParameterType::Bool, i)) return;
  if (!HasRuntime()) ResetRuntime();
  parameters_[i] = value;
}

void Animator::SetTrigger(std::string_view name) {
  int i = -1;
  if (!ParameterSettable(name, AnimParameterType::Trigger, i)) return;
  if (!HasRuntime()) ResetRuntime();
  parameters_[i] = true;
}

void Animator::ResetTrigger(std::string_view name) {
  int i = -1;
  if (!ParameterSettable(name, AnimParameterType::Trigger, i)) return;
  if (!HasRuntime()) ResetRuntime();
  parameters_[i] = false;
}

bool Animator::GetBool(std::string_view name) const {
  const AnimatorController* c = Controller.Asset.get();
  int i = c ? c->FindParameter(name) : -1;
  if (i < 0 || c->Parameters[i].Type != AnimParameterType::Bool) {
    LogWarning("Animator of '{0}' has no bool parameter '{1}'", PathOf(*this), name);
    return false;
  }
  // Reading also works while disabled, and before the runtime exists it gives the controller's
  // default.
  return HasRuntime() ? static_cast<bool>(parameters_[i]) : c->Parameters[i].Default;
}

bool Animator::IsTriggerSet(std::string_view name) const {
  const AnimatorController* c = Controller.Asset.get();
  int i = c ? c->FindParameter(name) : -1;
  if (i < 0 || c->Parameters[i].Type != AnimParameterType::Trigger) return false;
  return HasRuntime() && parameters_[i];
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  const AnimatorController* c = Controller.Asset.get();
  if (!c) {
    LogWarning("Animator of '{0}' has no controller; Play(\"{1}\") ignored", PathOf(*this), state);
    return;
  }
  // Only the object has to be active here. On a disabled component the state still changes at
  // once, and OnEnable shows its pose later.
  if (!GetGameObject() || !Owner().ActiveInHierarchy()) {
    LogWarning("Animator of '{0}' is inactive; Play(\"{1}\") ignored", PathOf(*this), state);
    return;
  }
  if (layer < 0 || layer >= static_cast<int>(c->Layers.size())) {
    LogWarning("Animator of '{0}' ({1}) has no layer {2}; Play(\"{3}\") ignored", PathOf(*this),
               c->File, layer, state);
    return;
  }
  int index = c->Layers[layer].FindState(state);
  if (index < 0) {
    LogWarning("Animator of '{0}' ({1}) has no state '{2}'", PathOf(*this), c->File, state);
    return;
  }
  if (!HasRuntime()) ResetRuntime();
  // Play cuts straight to the state, so a cross-fade in progress is dropped.
  layers_[layer].FadeFrom = -1;
  EnterState(layers_[layer], index, normalizedTime);
  if (IsActiveAndEnabled()) {
    if (boundFor_ != Controller.Asset) Bind();
    ApplyPose();
  }
}

bool Animator::IsTag(std::string_view tag, int layer) const {
  const AnimState* s = Current(layer);
  return s && s->Tag == tag;
}

bool Animator::IsState(std::string_view name, int layer) const {
  const AnimState* s = Current(layer);
  return s && s->Name == name;
}

const std::string& Animator::CurrentStateName(int layer) const {
  const AnimState* s = Current(layer);
  return s ? s->Name : kEmpty;
}

const std::string& Animator::CurrentStateTag(int layer) const {
  const AnimState* s = Current(layer);
  return s ? s->Tag : kEmpty;
}

float Animator::NormalizedTime(int layer) const {
  const AnimState* s = Current(layer);
  if (!s || !HasRuntime()) return 0;
  return Normalized(*s, layers_[layer].Time);
}

bool Animator::IsInTransition(int layer) const {
  return Current(layer) && HasRuntime() && layers_[layer].FadeFrom >= 0;
}

int Animator::LayerCount() const {
  return Controller.Asset ? static_cast<int>(Controller.Asset->Layers.size()) : 0;
}

// Takes the first eligible transition for the step from n0 to n1, both in unwrapped runs.
// Any-state transitions are tried before those of the current state, each group in list order, so
// order decides when several are eligible.
bool Animator::CheckTransitions(size_t layerIndex, float n0, float n1) {
  const AnimLayer& def = Controller.Asset->Layers[layerIndex];
  Layer& layer = layers_[layerIndex];
  const AnimState& state = def.States[layer.State];
  const bool entered = layer.Entered;
  layer.Entered = false;
  auto eligible = [&](const AnimTransition& t) {
    if (t.HasExitTime) {
      if (!state.Loop) {
        // A state that does not loop stays eligible after its exit time, so a condition that
        // becomes true later can still fire.
        if (n1 < t.ExitTime) return false;
      } else {
        // A looping state passes its exit time once a run.
        double before = entered ? CountBelow(n0, t.ExitTime) : CountAtOrBelow(n0, t.ExitTime);
        // With exit time 0.75, a step from 0.7 to 0.8 or from 1.7 to 1.8 qualifies, but 0.8 to 0.9
        // does not. The first check after entering counts a threshold exactly at the start as
        // still ahead, so exit time 0 can fire at once; later checks exclude it because the
        // previous step covered it.
        if (CountAtOrBelow(n1, t.ExitTime) <= before) return false;
      }
    }
    for (const AnimCondition& c : t.Conditions) {
      bool value = parameters_[c.Parameter];
      if (Controller.Asset->Parameters[c.Parameter].Type == AnimParameterType::Trigger) {
        if (!value) return false;
      } else if (value != c.Value) {
        return false;
      }
    }
    return true;
  };
  const AnimTransition* chosen = nullptr;
  for (int i : def.AnyStateTransitions) {
    const AnimTransition& t = def.Transitions[i];
    // Otherwise a bool that stays true would restart the destination on every step.
    if (t.To == layer.State && !t.CanTransitionToSelf) continue;
    if (eligible(t)) {
      chosen = &t;
      break;
    }
  }
  if (!chosen) {
    for (int i : state.Transitions) {
      if (eligible(def.Transitions[i])) {
        chosen = &def.Transitions[i];
        break;
      }
    }
  }
  if (!chosen) return false;
  // Triggers are cleared only for the chosen transition, so a candidate that was turned down
  // leaves its triggers set.
  for (const AnimCondition& c : chosen->Conditions) {
    if (Controller.Asset->Parameters[c.Parameter].Type == AnimParameterType::Trigger) {
      parameters_[c.Parameter] = false;
    }
  }
  if (chosen->Duration > 0) {
    // Saved before EnterState overwrites State and Time. If a fade was already running its source
    // is replaced, so at most two states are blended.
    layer.FadeFrom = layer.State;
    layer.FadeFromTime = layer.Time;
    layer.FadeElapsed = 0;
    layer.FadeDuration = chosen->Duration;
  } else {
    layer.FadeFrom = -1;
  }
  EnterState(layer, chosen->To, chosen->Offset);
  return true;
}

void Animator::AnimationStep(float deltaTime) {
  // Held for the step: an event may replace the controller.
  std::shared_ptr<const AnimatorController> controller = Controller.Asset;
  if (!controller) return;
  if (!HasRuntime()) ResetRuntime();
  if (boundFor_ != Controller.Asset) Bind();
  const float step = std::max(0.0f, Speed) * deltaTime;
  for (size_t li = 0; li < layers_.size() && li < controller->Layers.size(); ++li) {
    const AnimLayer& def = controller->Layers[li];
    // If this differs after an event, the layer may have been re-entered or rebuilt, and `state`,
    // t0 and t1 no longer describe it.
    uint64_t generation = generation_;
    {
      // The reference ends with this block because an event may rebuild layers_; the code below
      // indexes the vector afresh.
      Layer& layer = layers_[li];
      if (layer.FadeFrom >= 0) {
        layer.FadeFromTime += step * def.States[layer.FadeFrom].Speed;
        // The fade follows the animator's Speed but not the state's: 0.25 seconds of fade take the
        // same time whatever rate the two states play at.
        layer.FadeElapsed += step;
        if (layer.FadeElapsed >= layer.FadeDuration) layer.FadeFrom = -1;
      }
    }
    const AnimState& state = def.States[layers_[li].State];
    const float t0 = layers_[li].Time;
    const float t1 = t0 + step * state.Speed;
    // Stored before events fire, so a handler sees the time at the end of the step, and a handler
    // that calls Play does not have its start time overwritten.
    layers_[li].Time = t1;
    // While paused no time passes, so an event exactly at the start stays due until playback
    // moves.
    if (state.Clip && t1 > t0) {
      events_.clear();
      CollectClipEvents(*state.Clip, state.Loop, t0, t1, layers_[li].EventsFresh, events_);
      layers_[li].EventsFresh = false;
      for (const ClipEvent* e : events_) {
        FireClipEvent(Owner(), *state.Clip, *e);
        // An event may stop this animator or play another state.
        if (!IsActiveAndEnabled() || Controller.Asset != controller) return;
        if (generation_ != generation) break;
      }
    }
    // Skips only this layer's transition check; the following layers are still stepped, each with
    // a newly read generation.
    if (generation_ != generation) continue;
    CheckTransitions(li, Normalized(state, t0), Normalized(state, t1));
  }
  ApplyPose();
}

void Animator::ApplyPose() {
  const AnimatorController* c = Controller.Asset.get();
  if (!c || !HasRuntime()) return;
  // Starting from the defaults keeps a channel driven by an earlier state from holding its last
  // value.
  rig_.Defaults(pose_);
  for (size_t li = 0; li < layers_.size() && li < c->Layers.size(); ++li) {
    const AnimLayer& def = c->Layers[li];
    const Layer& layer = layers_[li];
    const AnimState& state = def.States[layer.State];
    if (layer.FadeFrom >= 0 && layer.FadeDuration > 0) {
      const AnimState& from = def.States[layer.FadeFrom];
      // Both sides of the fade start from the pose of the layers before this one, so a channel
      // only one side animates blends against that value. At 0.1 seconds into a 0.4 second fade
      // the weight is 0.25, a quarter of the way to the new state.
      fadePose_ = pose_;
      if (from.Clip) {
        rig_.Sample(*from.Clip, ClipLocalTime(from.Length(), from.Loop, layer.FadeFromTime),
                    fadePose_);
      }
      if (state.Clip) {
        rig_.Sample(*state.Clip, ClipLocalTime(state.Length(), state.Loop, layer.Time), pose_);
      }
      float w = std::clamp(layer.FadeElapsed / layer.FadeDuration, 0.0f, 1.0f);
      AnimationRig::Blend(fadePose_, pose_, w);
    } else if (state.Clip) {
      rig_.Sample(*state.Clip, ClipLocalTime(state.Length(), state.Loop, layer.Time), pose_);
    }
  }
  rig_.Apply(pose_);
}

}  // namespace platform
