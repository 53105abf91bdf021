/*
 * Plays clips from a list by index on a clip player and can wait for that player to fall silent.
 * The public play methods check the index first and then share PlayClip, which quietly does
 * nothing when the player or the clip's asset is absent. The waiting routine stands apart from
 * playing: it watches the player as a whole, not one clip.
 */
#include "toolkit/AnimationBehaviour.h"

#include "platform/anim/ClipPlayer.h"
#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(AnimationBehaviour);

void AnimationBehaviour::Describe(Schema<AnimationBehaviour>& s) {
  s.Field("Animations", &AnimationBehaviour::Animations)
      .Field("_animation", &AnimationBehaviour::_animation)
      .Method("PlayFirst", &AnimationBehaviour::PlayFirst)
      .Method("PlayLast", &AnimationBehaviour::PlayLast)
      .Method("Play", &AnimationBehaviour::Play);
}

bool AnimationBehaviour::IsValid(int index) const {
  // On an empty list PlayLast asks for -1, which is refused here. With three clips, 0 to 2 pass.
  if (Animations.empty() || index < 0 || index >= static_cast<int>(Animations.size())) {
    LogInfo("Please set Animations in {0}", Owner().Name);
    return false;
  }
  return true;
}

// The player is given the clip if it does not hold it yet, then plays it by name.
void AnimationBehaviour::PlayClip(int index) {
  platform::ClipPlayer* player = _animation.Get();
  const auto& clip = Animations[index].Asset;
  if (!player || !clip) return;
  bool held = false;
  for (const ClipRef& ref : player->Clips) held = held || ref.Asset == clip;
  // Adding only when absent keeps a replay from adding the same asset again.
  if (!held) player->AddClip(clip);
  player->Play(clip->Name);
}

void AnimationBehaviour::PlayFirst() {
  if (!IsValid(0) || !_animation) return;
  PlayClip(0);
}

void AnimationBehaviour::PlayLast() {
  const int last = static_cast<int>(Animations.size()) - 1;
  if (IsValid(last)) PlayClip(last);
}

void AnimationBehaviour::Play(int identifier) {
  if (IsValid(identifier)) PlayClip(identifier);
}

namespace {
// Checks once a frame time, in one routine however long the clip plays.
Routine WaitForClips(Handle<platform::ClipPlayer> player, std::function<void()> action,
                     float delayInvoke) {
  while (true) {
    const float pause = Time::DeltaTime();
    // Sleeps before the first test, so even an idle player costs one pause.
    co_await Seconds(pause);
    // Looked up again after each pause, since the player may be gone by then. A lost player ends
    // the wait like a finished clip, and the action still runs.
    platform::ClipPlayer* p = player.Get();
    if (!p || !p->IsPlaying()) break;
  }
  co_await Seconds(delayInvoke);
  if (action) action();
}
}  // namespace

Routine AnimationBehaviour::CheckAnimationDone(std::function<void()> action, float delayInvoke) {
  // The routine gets its own handle, callback and delay, so it does not read this component while
  // it waits.
  return WaitForClips(_animation, std::move(action), delayInvoke);
}

}  // namespace farm
