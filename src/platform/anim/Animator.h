#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationRig.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorController.h"

namespace platform {

// Plays a controller's state machine on its object: each layer has a current state whose clip
// plays; bool and trigger parameters and exit times move it along transitions.
//
// - Play applies at once: the state is current before Play returns.
// - A transition that starts makes its destination current at once (a cross-fade only blends the
//   pose).
// - A trigger stays set until a transition that tests it fires, ResetTrigger clears it, or the
//   object is deactivated.
// - Deactivating the object resets states and parameters: the next activation starts fresh from
//   the default states. Disabling the component freezes the pose.
// - Setting parameters while disabled or inactive is ignored.
// - Channels some clip of the controller animates take their design-time value while the current
//   state does not animate them.
class Animator : public AnimatedComponent {
 public:
  ControllerRef Controller;
  // Playback rate of every layer; 0 pauses. Less than 0 counts as 0.
  float Speed = 1;

  // Replaces the controller (code-built animators, tests); starts fresh.
  void SetController(std::shared_ptr<const AnimatorController> controller);
  const AnimatorController* GetController() const { return Controller.Asset.get(); }

  void SetBool(std::string_view name, bool value);
  bool GetBool(std::string_view name) const;
  void SetTrigger(std::string_view name);
  void ResetTrigger(std::string_view name);
  // Whether a trigger is set and not yet consumed.
  bool IsTriggerSet(std::string_view name) const;

  // Makes `state` current at `normalizedTime` (0 = its start) and shows its pose. Ignored, with a
  // warning, when the object is inactive or the state is unknown.
  void Play(std::string_view state, int layer = 0, float normalizedTime = 0);
  void SetSpeed(float speed) { Speed = speed; }

  bool IsTag(std::string_view tag, int layer = 0) const;
  bool IsState(std::string_view name, int layer = 0) const;
  // Empty without a controller.
  const std::string& CurrentStateName(int layer = 0) const;
  const std::string& CurrentStateTag(int layer = 0) const;
  // Runs done in the current state: 0 at its start, 1 at the end of one run, more when looping.
  float NormalizedTime(int layer = 0) const;
  bool IsInTransition(int layer = 0) const;
  int LayerCount() const;

  void OnEnable() override;
  void OnDisable() override;
  void AnimationStep(float deltaTime) override;
  static void Describe(Schema<Animator>& s);

 private:
  struct Layer {
    int State = 0;
    float Time = 0;           // seconds since the state began (from its offset), unwrapped
    bool EventsFresh = true;  // events exactly at the start time still due
    bool Entered = true;      // no transition check since the state began
    int FadeFrom = -1;        // state cross-faded from, or -1
    float FadeFromTime = 0;
    float FadeElapsed = 0;
    float FadeDuration = 0;
  };

  void ResetRuntime();
  bool HasRuntime() const { return !layers_.empty() && runtimeFor_ == Controller.Asset; }
  void Bind();
  void EnterState(Layer& layer, int state, float normalizedTime);
  bool CheckTransitions(size_t layerIndex, float n0, float n1);
  void ApplyPose();
  bool ParameterSettable(std::string_view name, AnimParameterType type, int& index) const;
  float Normalized(const AnimState& state, float time) const;
  const AnimState* Current(int layer) const;

  // For event lists (one argument each).
  void PlayState(std::string state) { Play(state); }
  void SetTriggerByName(std::string name) { SetTrigger(name); }
  void ResetTriggerByName(std::string name) { ResetTrigger(name); }
  void SetBoolTrue(std::string name) { SetBool(name, true); }
  void SetBoolFalse(std::string name) { SetBool(name, false); }

  std::vector<Layer> layers_;
  std::vector<bool> parameters_;
  AnimationRig rig_;
  // What the runtime state and the bindings were made for: the Controller field may be replaced
  // directly.
  std::shared_ptr<const AnimatorController> runtimeFor_;
  std::shared_ptr<const AnimatorController> boundFor_;
  uint64_t generation_ = 0;  // changes whenever a state is entered or everything resets
  Pose pose_, fadePose_;
  std::vector<const ClipEvent*> events_;
};

}  // namespace platform
