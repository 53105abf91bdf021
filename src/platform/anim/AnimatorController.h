#pragma once
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/anim/AnimationRefs.h"

namespace platform {

enum class AnimParameterType : uint8_t { Bool, Trigger };

struct AnimParameter {
  std::string Name;
  AnimParameterType Type = AnimParameterType::Bool;
  bool Default = false;
};

// A bool equal to `Value`, or a trigger that is set (`Value` true).
struct AnimCondition {
  int Parameter = -1;
  bool Value = true;
};

struct AnimTransition {
  int From = -1;  // -1: from any state
  int To = -1;
  std::vector<AnimCondition> Conditions;
  bool HasExitTime = false;
  float ExitTime = 1;  // normalized time of the source state
  float Duration = 0;  // seconds of cross-fade; the destination is current from the start
  float Offset = 0;    // normalized time the destination starts at
  bool CanTransitionToSelf = false;  // for transitions from any state
};

struct AnimState {
  std::string Name;
  std::string Tag;
  std::shared_ptr<const AnimationClip> Clip;  // may be null: a state that animates nothing
  float Speed = 1;
  bool Loop = false;             // the clip's own loop flag unless the state sets one
  std::vector<int> Transitions;  // indices into the layer's transitions, in file order

  // Seconds of one run; 0 for a state without a clip.
  float Length() const { return Clip ? Clip->Length : 0; }
};

struct AnimLayer {
  std::string Name;
  int DefaultState = 0;
  std::vector<AnimState> States;
  std::vector<AnimTransition> Transitions;
  std::vector<int> AnyStateTransitions;

  int FindState(std::string_view name) const;
};

// A state machine description read from a controller file; shared by every animator using it.
struct AnimatorController {
  std::string File;
  std::vector<AnimParameter> Parameters;
  std::vector<AnimLayer> Layers;

  int FindParameter(std::string_view name) const;
};

// Reads a controller (see docs/animation.md). Clips named by path are read through the library.
std::shared_ptr<AnimatorController> ParseController(const std::string& text,
                                                    const std::string& fileName,
                                                    std::vector<LoadError>& errors);

// Clips and controllers by asset path, each read once and shared; null (with errors appended)
// when a file cannot be loaded. Failures are not remembered.
class AnimationLibrary {
 public:
  static std::shared_ptr<const AnimationClip> Clip(const std::string& path,
                                                   std::vector<LoadError>& errors);
  static std::shared_ptr<const AnimatorController> Controller(const std::string& path,
                                                              std::vector<LoadError>& errors);
  // Forgets everything read (tests, a changed asset root).
  static void Clear();
};

}  // namespace platform
