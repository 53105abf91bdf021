#pragma once
#include <functional>
#include <vector>

#include "platform/anim/AnimationRefs.h"
#include "shell/SharedTypes.h"

namespace platform {
class ClipPlayer;
}

namespace farm {

// Plays its object's clips on a clip player, the first as the enter clip and the last as the
// exit clip, and waits for them to end.
class AnimationBehaviour : public Component {
 public:
  std::vector<ClipRef> Animations;
  // Optional: the clip player; without it nothing plays.
  Handle<platform::ClipPlayer> _animation;

  void PlayFirst();
  void PlayLast();
  void Play(int identifier);
  // For the caller to start: waits until no clip plays, then `delayInvoke` seconds, then calls
  // `action` (if any).
  Routine CheckAnimationDone(std::function<void()> action, float delayInvoke);

  static void Describe(Schema<AnimationBehaviour>& s);

 private:
  // Logs and returns false for a missing or too short clip list.
  bool IsValid(int index) const;
  void PlayClip(int index);
};

}  // namespace farm
