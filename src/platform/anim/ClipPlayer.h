#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationRig.h"
#include "platform/anim/AnimationSystem.h"
#include "platform/anim/AnimatorController.h"

namespace platform {

// Plays one of its clips at a time, by name. A clip that does not loop plays once and keeps its
// last pose; only the channels it animates are touched. Deactivating the object stops playback;
// disabling the component pauses it.
class ClipPlayer : public AnimatedComponent {
 public:
  std::vector<ClipRef> Clips;

  // Starts the clip named `name` from its beginning (a clip's name is its "name" or its file
  // name without the extension) and shows its first pose. False, with an error logged, when
  // there is no such clip; false when the player is inactive or disabled.
  bool Play(std::string_view name);
  bool PlayIndex(int index);
  bool PlayFirst() { return PlayIndex(0); }
  bool PlayLast() { return PlayIndex(static_cast<int>(Clips.size()) - 1); }
  // Stops where it is; the pose stays.
  void Stop();
  bool IsPlaying() const { return playing_; }
  bool IsPlaying(std::string_view name) const;
  // The clip playing or played last; empty when none.
  const std::string& CurrentClip() const;
  // Seconds since the current clip started.
  float Time() const { return time_; }

  // Adds a clip made in code (tests, tools).
  void AddClip(std::shared_ptr<const AnimationClip> clip);

  void OnDisable() override;
  void AnimationStep(float deltaTime) override;
  static void Describe(Schema<ClipPlayer>& s);

 private:
  void PlayByName(std::string name) { Play(name); }
  void StopPlayback() { Stop(); }
  void PlayFirstClip() { PlayFirst(); }
  void PlayLastClip() { PlayLast(); }
  void ApplyPose();

  AnimationRig rig_;
  int current_ = -1;
  float time_ = 0;
  bool playing_ = false;
  bool eventsFresh_ = false;
  uint64_t generation_ = 0;
  Pose pose_;
  std::vector<const ClipEvent*> events_;
};

}  // namespace platform
