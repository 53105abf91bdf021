/*
 * Plays one clip at a time on a game object and fires the clip's events as its clock passes them.
 * The start calls, by name or position, all lead to PlayIndex, which binds the rig, rewinds and
 * poses; AnimationStep then carries the clock on until a clip that does not loop reaches its end.
 * Event handlers may call back into the player in mid-step, so the step rechecks its state after
 * each one.
 */
#include "platform/anim/ClipPlayer.h"

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/TypeRegistry.h"

namespace platform {

FARM_REGISTER_COMPONENT(ClipPlayer);

void ClipPlayer::Describe(Schema<ClipPlayer>& s) {
  s.Field("Clips", &ClipPlayer::Clips)
      .Method("Play", &ClipPlayer::PlayByName)
      .Method("PlayFirst", &ClipPlayer::PlayFirstClip)
      .Method("PlayLast", &ClipPlayer::PlayLastClip)
      .Method("Stop", &ClipPlayer::StopPlayback);
}

namespace {
// CurrentClip returns a reference, so its empty result needs a string that outlives the call.
const std::string kNone;
}

void ClipPlayer::AddClip(std::shared_ptr<const AnimationClip> clip) {
  ClipRef ref;
  ref.Path = clip ? clip->File : std::string();
  ref.Asset = std::move(clip);
  Clips.push_back(std::move(ref));
}

bool ClipPlayer::Play(std::string_view name) {
  for (size_t i = 0; i < Clips.size(); ++i) {
    if (Clips[i].Asset && Clips[i].Asset->Name == name) return PlayIndex(static_cast<int>(i));
  }
  LogError("ClipPlayer of '{0}' has no clip '{1}'",
           GetGameObject() ? Owner().Path() : std::string("?"), name);
  return false;
}

bool ClipPlayer::PlayIndex(int index) {
  if (index < 0 || index >= static_cast<int>(Clips.size()) || !Clips[index].Asset) {
    LogError("ClipPlayer of '{0}' has no clip number {1}",
             GetGameObject() ? Owner().Path() : std::string("?"), index);
    return false;
  }
  if (!IsActiveAndEnabled()) return false;
  const AnimationClip& clip = *Clips[index].Asset;
  rig_.Bind(Owner(), clip);
  current_ = index;
  time_ = 0;
  playing_ = true;
  eventsFresh_ = true;
  // A new number for each start tells AnimationStep that a handler restarted playback, even with
  // the same clip.
  ++generation_;
  ApplyPose();
  return true;
}

void ClipPlayer::Stop() { playing_ = false; }

bool ClipPlayer::IsPlaying(std::string_view name) const {
  return playing_ && CurrentClip() == name;
}

const std::string& ClipPlayer::CurrentClip() const {
  if (current_ < 0 || current_ >= static_cast<int>(Clips.size()) || !Clips[current_].Asset) {
    return kNone;
  }
  return Clips[current_].Asset->Name;
}

void ClipPlayer::OnDisable() {
  // time_ and playing_ survive when only the component is disabled, so playback can go on from
  // there.
  if (GetGameObject() && !Owner().ActiveInHierarchy()) playing_ = false;
}

void ClipPlayer::ApplyPose() {
  if (current_ < 0 || current_ >= static_cast<int>(Clips.size()) || !Clips[current_].Asset) return;
  const AnimationClip& clip = *Clips[current_].Asset;
  pose_.assign(rig_.TargetCount(), TargetPose{});
  rig_.Sample(clip, ClipLocalTime(clip.Length, clip.Loop, time_), pose_);
  rig_.Apply(pose_);
}

void ClipPlayer::AnimationStep(float deltaTime) {
  if (!playing_ || current_ < 0 || current_ >= static_cast<int>(Clips.size())) return;
  // A shared reference keeps the clip alive while handlers run, even if one of them changes Clips.
  std::shared_ptr<const AnimationClip> clip = Clips[current_].Asset;
  if (!clip) return;
  const float t0 = time_;
  const float t1 = t0 + std::max(0.0f, deltaTime);
  time_ = t1;
  const uint64_t generation = generation_;
  if (t1 > t0) {
    events_.clear();
    CollectClipEvents(*clip, clip->Loop, t0, t1, eventsFresh_, events_);
    eventsFresh_ = false;
    for (const ClipEvent* e : events_) {
      FireClipEvent(Owner(), *clip, *e);
      if (!IsActiveAndEnabled() || generation_ != generation || !playing_) return;
    }
  }
  // With a length of 2, a step from 1.9 to 2.1 stops playback here, yet the pose below is still
  // applied.
  if (!clip->Loop && time_ >= clip->Length) playing_ = false;
  ApplyPose();
}

}  // namespace platform
