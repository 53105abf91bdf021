/*
 * Animates one transform along a curve, frame by frame, in either direction. StartAnimate and
 * Revert record the direction, stop the active run and start Run with the end points in the
 * matching order. Run turns elapsed time into a curve value through CurvePercent, and Apply writes
 * the blended result to the transform.
 */
#include "toolkit/AnimationCurveBehaviour.h"

#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "toolkit/CurvesHolder.h"

namespace farm {

FARM_REGISTER_COMPONENT(AnimationCurveBehaviour);

void AnimationCurveBehaviour::Describe(Schema<AnimationCurveBehaviour>& s) {
  using Self = AnimationCurveBehaviour;
  s.Field("Type", &Self::Type)
      .Field("animationCurve", &Self::animationCurve)
      .Field("Origin", &Self::Origin)
      .Field("Target", &Self::Target)
      .Field("IsUseLocalSpace", &Self::IsUseLocalSpace)
      .Field("Duration", &Self::Duration)
      .Field("IsBlockInput", &Self::IsBlockInput)
      .Method("StartAnimate", &Self::StartAnimate)
      .Method("Revert", &Self::Revert)
      .Method("Move", &Self::Move);
}

void AnimationCurveBehaviour::Awake() { _transform = &GetTransform(); }

platform::Transform& AnimationCurveBehaviour::Animated() {
  // The handle is empty before Awake, so the component's own transform stands in for it.
  if (platform::Transform* t = _transform.Get()) return *t;
  return GetTransform();
}

void AnimationCurveBehaviour::StartAnimate() {
  if (!Owner().ActiveSelf()) return;
  _isRevert = false;
  StopAllRoutines();
  StartRoutine(Run(Origin, Target, Duration));
}

void AnimationCurveBehaviour::Revert() {
  if (!Owner().ActiveSelf()) return;
  _isRevert = true;
  StopAllRoutines();
  StartRoutine(Run(Target, Origin, Duration));
}

void AnimationCurveBehaviour::Move() {
  // Looks at the direction of the last run, finished or not. Both directions start from an end
  // point rather than the current place, so a call in mid-run jumps to the new run's start.
  if (_isRevert) {
    StartAnimate();
  } else {
    Revert();
  }
}

void AnimationCurveBehaviour::Apply(const Vector3& from, const Vector3& to, float percent) {
  platform::Transform& t = Animated();
  switch (Type) {
    case AnimationCurveType::Position: {
      Vector3 value = Vector3::Lerp(from, to, percent);
      if (IsUseLocalSpace) {
        t.SetLocalPosition(value);
      } else {
        t.SetPosition(value);
      }
      break;
    }
    case AnimationCurveType::Rotation:
      // The unclamped blend lets a curve value above 1, such as 1.1, turn past the end rotation.
      // IsUseLocalSpace has no effect on this case.
      t.SetRotation(
          Quaternion::LerpUnclamped(Quaternion::Euler(from), Quaternion::Euler(to), percent));
      break;
    case AnimationCurveType::Scale:
      t.SetLocalScale(Vector3::Lerp(from, to, percent));
      break;
    case AnimationCurveType::RectPosition:
      break;
  }
}

// The frame whose elapsed time first passes the duration applies the curve's end; the run ends
// one frame later, releasing the block whether or not it set it.
Routine AnimationCurveBehaviour::Run(Vector3 from, Vector3 to, float duration) {
  float elapsed = 0;
  if (IsBlockInput) GameManager::BlockInput();
  while (true) {
    // Tested before the frame's time is added: with a duration of 1 and frames of 0.4 seconds, the
    // curve is applied at 0.4, 0.8 and 1.2 (clamped to 1), and the fourth pass ends the run.
    if (elapsed > duration) {
      GameManager::UnblockInput();
      co_return;
    }
    elapsed += Time::DeltaTime();
    // The end points and duration are fixed for the run, while the curve, Type and IsUseLocalSpace
    // are read afresh each frame.
    Apply(from, to, CurvePercent(animationCurve, elapsed, duration));
    co_await NextFrame;
  }
}

}  // namespace farm
