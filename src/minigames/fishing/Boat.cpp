/*
 * Runs the pond's cycle of release, catch and delivery. A loop takes random fish out of the pool
 * and activates them; a tap goes on to the rod, and a fish that touches the hook comes in through
 * CatchFish. When the rod is home again it calls OnFishCatch, which flies the fish to the list,
 * adds its row, reports progress and puts the fish back into the pool. IsFishCatch and
 * _isBasketStage gate both taps and catches, so one catch is handled at a time.
 */
#include "minigames/fishing/Boat.h"

#include <algorithm>

#include "framework/BaseSceneManager.h"
#include "minigames/fishing/Fish.h"
#include "minigames/fishing/FishList.h"
#include "minigames/fishing/FishRodBehaviour.h"
#include "platform/core/Random.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/BoxCollider2D.h"
#include "shell/GameManager.h"
#include "toolkit/CurvesHolder.h"
#include "toolkit/MouseDownBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(Boat);

void Boat::Describe(Schema<Boat>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Boat::SceneManager).Required();
  s.Field("FishList", &Boat::FishList).Required().MinLength(1);
  s.Field("FishBoard", &Boat::FishBoard).Required();
  s.Field("FishRod", &Boat::FishRod).Required();
  s.Field("RodButton", &Boat::RodButton).Required();
  s.Field("IsFishCatch", &Boat::IsFishCatch);
  s.Method("OnFishCatch", &Boat::OnFishCatch);
  s.Method("OnBasketActivate", &Boat::OnBasketActivate);
  s.Method("ResetToDefault", &Boat::ResetToDefault);
}

Fish* Boat::CatchedFish() const { return _catchedFish.Get(); }

bool Boat::IsClickEnabled() const {
  const FishRodBehaviour* rod = FishRod.Get();
  return rod && !rod->IsMove && !rod->IsReturn && !IsFishCatch && !_isBasketStage;
}

void Boat::OnEnable() {
  // Listeners are cleared first, so enabling the boat again does not make one tap cast twice.
  RodButton->MouseDownWithData.RemoveAllListeners();
  RodButton->MouseDownWithData.AddListener([this](PointerEventData data) { OnClick(data); });
  _rotationCurve = CurvesHolder::GetCurve(CurveType::Move);
  FillPool();
  StartRoutine(EnableFish());
}

void Boat::FillPool() {
  _fishList.clear();
  for (auto& fish : FishList) {
    if (Fish* f = fish.Get()) {
      _fishList.push_back(fish);
      f->Boat = Handle<Boat>(this);
    }
  }
}

// The first fish comes after the first pause, so every level opens on the same empty pond.
Routine Boat::EnableFish() {
  while (true) {
    const float wait = Random::Range(MinReleaseTime, MaxReleaseTime);
    co_await Seconds(wait);
    if (!_fishList.empty()) {
      // The upper end has to be exclusive: with 3 waiting fish, i may be 0, 1 or 2. The fish
      // leaves the pool before it wakes, so it cannot be drawn again while it swims.
      int i = Random::Range(0, static_cast<int>(_fishList.size()));
      Handle<Fish> fish = _fishList[i];
      _fishList.erase(_fishList.begin() + i);
      if (Fish* f = fish.Get()) f->Owner().SetActive(true);
    }
  }
}

void Boat::OnClick(PointerEventData data) {
  if (!IsClickEnabled()) return;
  FishRod->OnClick(data);
}

void Boat::AddFish(Fish* fish) {
  if (!fish) return;
  for (auto& f : _fishList) {
    if (f.Get() == fish) return;
  }
  _fishList.emplace_back(fish);
}

void Boat::RemoveFish(Fish* fish) {
  std::erase_if(_fishList, [&](const Handle<Fish>& f) { return f.Get() == fish; });
}

void Boat::CatchFish(Fish* fish) {
  if (!fish) return;
  // One fish at a time, and none once the basket has come: it swims on.
  if (IsFishCatch || _isBasketStage) {
    // The fish turned its collider off before calling here; left off, it would pass the hook and
    // the respawn collider unnoticed.
    fish->BoxCollider2D->SetEnabled(true);
    return;
  }
  fish->OnCaught();
  FishRod->StopFishRod();
  // Must be set before the rod is home, because the rod then reads CatchedFish() to decide whether
  // to call OnFishCatch.
  _catchedFish = Handle<Fish>(fish);
  IsFishCatch = true;
  Transform& t = fish->GetTransform();
  t.SetParent(&FishRod->GetTransform(), true);
  Vector3 point = FishRod->FishPoint->Position();
  const float angle = fish->IsFlip ? 90.0f : -90.0f;
  StartRoutine(
      Rotate(Handle<platform::Transform>(&t), Quaternion::Euler(0, 0, angle), HangRotateTime));
  t.SetPosition({point.x, point.y, point.z - 1});
}

// Without a curve progress is linear: 0.25 s of 0.5 s gives 0.5. A zero duration gives 1 instead
// of a division by zero.
float Boat::CurveAt(float elapsed, float duration) const {
  if (_rotationCurve) return CurvePercent(*_rotationCurve, elapsed, duration);
  return duration > 0 ? std::clamp(elapsed / duration, 0.0f, 1.0f) : 1.0f;
}

// Runs until elapsed has passed duration: with 0.25 s frames and a duration of 0.5 s, the linear
// fallback yields 0.5, 1 and 1. The handle is tested again on each step because the object may go
// away between frames.
Routine Boat::Rotate(Handle<platform::Transform> moved, Quaternion target, float duration) {
  if (!moved) co_return;
  const Quaternion from = moved->Rotation();
  float elapsed = 0;
  while (elapsed <= duration) {
    elapsed += Time::DeltaTime();
    const float a = CurveAt(elapsed, duration);
    if (!moved) co_return;
    moved->SetRotation(Quaternion::SlerpUnclamped(from, target, a));
    co_await NextFrame;
  }
}

Routine Boat::AnimateMoveAndRotation(Handle<platform::Transform> moved,
                                     Handle<platform::Transform> target, float duration) {
  if (!moved || !target) co_return;
  const Vector3 fromPosition = moved->Position();
  const Quaternion fromRotation = moved->Rotation();
  const Vector3 fromScale = moved->LocalScale();
  const Vector3 toPosition = target->Position();
  const Quaternion toRotation = target->Rotation();
  const Vector3 toScale = target->LocalScale();
  float elapsed = 0;
  while (elapsed <= duration) {
    elapsed += Time::DeltaTime();
    const float a = CurveAt(elapsed, duration);
    if (!moved) co_return;
    moved->SetRotation(Quaternion::SlerpUnclamped(fromRotation, toRotation, a));
    moved->SetPosition(Vector3::Lerp(fromPosition, toPosition, a));
    moved->SetLocalScale(Vector3::Lerp(fromScale, toScale, a));
    co_await NextFrame;
  }
  GameManager::Instance().PlayFarmSound("FishSplashes", 3);
}

void Boat::OnFishCatch() {
  Handle<Fish> fish = _catchedFish;
  StartRoutine(MoveToBoard(fish));
}

Routine Boat::MoveToBoard(Handle<Fish> fish) {
  if (!fish) {
    // Without a fish the flag still has to clear, or every later tap would be refused.
    IsFishCatch = false;
    co_return;
  }
  farm::FishList& list = *FishBoard;
  Handle<platform::Transform> target = fish->IsFlip ? list.FishFlipPoint : list.FishPoint;
  RoutineHandle flight = StartRoutine(AnimateMoveAndRotation(
      Handle<platform::Transform>(&fish->GetTransform()), target, ToListTime));
  // The older rows slide down during the flight, which frees the top place for the row added after
  // it.
  list.MoveDown();
  co_await Seconds(ToListTime);
  // The flight's last frame may come after the wait: the fish is put back only once it is over,
  // or the flight would carry the reset fish off its place in the pond.
  if (flight.IsRunning()) co_await WaitFor(flight);
  if (Fish* f = fish.Get()) {
    FishBoard->Add(f->Type);
    f->ResetToDefault();
    SceneManager->UpdateProgress();
    AddFish(f);
  }
  _catchedFish.Reset();
  IsFishCatch = false;
}

void Boat::OnBasketActivate() {
  RodButton->Owner().SetActive(false);
  // Fish already in the water can still touch the hook; this flag makes CatchFish turn them away.
  _isBasketStage = true;
  StopAllRoutines();
}

void Boat::ResetToDefault() {
  // Routines stop first, so no flight or release is left to move a fish after its reset.
  StopAllRoutines();
  FishBoard->Clear();
  RodButton->Owner().SetActive(true);
  FillPool();
  _catchedFish.Reset();
  _isBasketStage = false;
  IsFishCatch = false;
  FishRod->ResetToDefault();
  for (auto& fish : FishList) {
    if (Fish* f = fish.Get()) f->ResetToDefault();
  }
  Reset::ResetToDefault();
}

}  // namespace farm
