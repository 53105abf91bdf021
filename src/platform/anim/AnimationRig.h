#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/anim/AnimationClip.h"
#include "platform/core/GameObject.h"

namespace platform {

// The values one step of playback gives each object a component animates. A channel that is not
// driven is left as it is.
struct TargetPose {
  std::array<float, kAnimChannelCount> Values{};
  uint16_t Driven = 0;                  // bit per AnimChannel
  const std::string* Sprite = nullptr;  // a clip's sprite name
  bool SpriteIsDefault = false;         // the target's sprite when it was bound
  int8_t Active = -1;                   // -1: not driven
};
using Pose = std::vector<TargetPose>;

// The objects the clips of one component animate, found by path from its object once, with the
// values they had then (the defaults an animator writes for channels its state leaves alone).
class AnimationRig {
 public:
  void Clear();
  // Finds the targets of `clip` (once per clip).
  void Bind(GameObject& root, const AnimationClip& clip);

  // Every channel any bound clip animates, at its default.
  void Defaults(Pose& pose) const;
  // Only what `clip` animates, at `localTime` seconds.
  void Sample(const AnimationClip& clip, float localTime, Pose& pose) const;
  // `to` becomes `from` blended towards `to` by `weight` (0..1).
  static void Blend(const Pose& from, Pose& to, float weight);
  void Apply(const Pose& pose);

  size_t TargetCount() const { return targets_.size(); }

 private:
  struct Target {
    Handle<GameObject> Object;
    std::string Path;
    uint16_t Channels = 0;
    bool Sprite = false;
    bool Active = false;
    std::array<float, kAnimChannelCount> Default{};
    Vector3 DefaultEuler;
    std::string DefaultSprite;
    bool HasDefaultSprite = false;
    bool DefaultActive = true;
  };
  int TargetFor(GameObject& root, const std::string& path, const AnimationClip& clip);
  void Capture(Target& t, uint16_t newChannels, bool sprite, bool active);

  std::vector<Target> targets_;
  std::unordered_map<const AnimationClip*, std::vector<int>> clips_;  // track -> target, -1 none
};

// Events of `clip` passed while playback goes from `t0` to `t1` seconds (unwrapped: a looping
// clip's time keeps growing). `includeStart` also takes an event exactly at `t0`.
void CollectClipEvents(const AnimationClip& clip, bool loop, float t0, float t1, bool includeStart,
                       std::vector<const ClipEvent*>& out);

// Calls the event's method on every component of `object` that has it (by name, through the type
// registry). Logs when nothing receives it or the argument does not fit.
void FireClipEvent(GameObject& object, const AnimationClip& clip, const ClipEvent& event);

// Playback time mapped into a clip of `length` seconds.
float ClipLocalTime(float length, bool loop, float time);

}  // namespace platform
