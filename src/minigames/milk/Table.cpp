/*
 * Bottles the milk one fill at a time and finishes by moving the basket. FillBottle blocks input
 * and triggers the animation, Watch waits for it to rest, OnFillEnd creates the full bottle,
 * MoveCan and MoveCanToPosition slide it to the next free place, and ResetBottle returns input and
 * offers a new empty one. OnBottlePlaced then leads to UpdateProgress, and the resulting count
 * comes back through OnUpdateProgress, which starts MoveBasket. Free places are used up in order
 * and refilled on enabling.
 */
#include "minigames/milk/Table.h"

#include <algorithm>
#include <stdexcept>

#include "framework/BaseSceneManager.h"
#include "minigames/milk/WatchedController.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "toolkit/CurvesHolder.h"
#include "toolkit/Dropzone.h"

namespace farm {

FARM_REGISTER_COMPONENT(Table);

void Table::Describe(Schema<Table>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Table::SceneManager).Required();
  s.Field("EmptyBottle", &Table::EmptyBottle).Required();
  s.Field("FullBottleTemplate", &Table::FullBottleTemplate).Required();
  s.Field("TableCans", &Table::TableCans).Required();
  s.Field("FullBottlePositions", &Table::FullBottlePositions)
      .Required()
      .MinLength(BottlesBeforeBasket);
  s.Field("BottleAnimator", &Table::BottleAnimator).Required();
  s.Field("BouttleSpeed", &Table::BouttleSpeed);
  s.Field("Basket", &Table::Basket).Required();
  s.Field("OnBottlePlaced", &Table::OnBottlePlaced);
  s.Method("FillBottle", &Table::FillBottle);
  s.Method("UpdateProgress", &Table::UpdateProgress);
  s.Method("ResetToDefault", &Table::ResetToDefault);
}

float Table::GetCurvePercent(float journey, float duration, const AnimationCurve& curve) {
  // A zero duration counts as finished rather than dividing by zero. For example, 0.25 of 0.5
  // gives 0.5, and 0.6 of 0.5 is held at 1.
  const float t = duration > 0 ? std::clamp(journey / duration, 0.0f, 1.0f) : 1.0f;
  return curve.Evaluate(t);
}

void Table::OnLoaded() {
  Reset::OnLoaded();
  const platform::AnimatorController* controller = BottleAnimator->GetController();
  if (!controller) throw std::runtime_error("the bottle's animator has no controller");
  auto faults = CheckWatchedController(*controller, {{"IsFill"}}, {}, {});
  if (faults.empty()) return;
  std::string text;
  for (auto& f : faults) text += (text.empty() ? "" : "; ") + f;
  throw std::runtime_error(text);
}

void Table::OnEnable() {
  // Enabling can happen more than once; without the test the table would be listed twice and could
  // start the basket's move twice.
  if (!SceneManager->UpdateProgressList.Contains(this)) SceneManager->UpdateProgressList.Add(this);
  _fullBottlePositions = FullBottlePositions;
  GameManager::Instance().PlaySoundWithDelay(SoundType::Farm, "SoundTopBottleOnTableMetal", 1, 4);
}

void Table::FillBottle() {
  GameManager::BlockInput();
  BottleAnimator->SetTrigger("IsFill");
  GameManager& game = GameManager::Instance();
  game.PlaySoundWithDelay(SoundType::Farm, "FlowingMilk", 0, 0.35f);
  game.PlaySoundWithDelay(SoundType::Farm, "CloseTopBottleMetal", 2, 2);
  game.PlaySoundWithDelay(SoundType::Farm, "MagicShort", 1, 1.5f);
  StartRoutine(Watch(0));
}

Routine Table::Watch(float delay) {
  while (true) {
    // The animator is looked at every half second, so the end of the filling may be noticed up to
    // about 0.5 seconds late.
    co_await Seconds(WatchStep);
    // A trigger the animator has not taken yet means the bottle has not started filling.
    if (!BottleAnimator->IsTriggerSet("IsFill") && BottleAnimator->IsTag("Idle")) break;
  }
  if (delay > 0) co_await Seconds(delay);
  OnFillEnd();
}

void Table::OnFillEnd() {
  Transform& at = FullBottleTemplate->GetTransform();
  Vector3 position = at.Position();
  position.y -= BottleDrop;
  GameObject* bottle = Owner().GetScene()->Instantiate(*FullBottleTemplate, position,
                                                       Quaternion::Identity(), &Owner());
  _fullBottles.emplace_back(bottle);
  bottle->SetActive(true);
  EmptyBottle->Owner().SetActive(false);
  StartRoutine(MoveCan(bottle));
}

Routine Table::MoveCan(Handle<GameObject> bottle) {
  if (_fullBottlePositions.empty()) {
    // With no place left, input is released but no empty bottle is shown and OnBottlePlaced
    // doesn't fire, so no step is counted. The new bottle stays where it was made.
    ResetBottle(false);
    co_return;
  }
  Handle<platform::Transform> place = _fullBottlePositions.front();
  _fullBottlePositions.erase(_fullBottlePositions.begin());
  Routine move = MoveCanToPosition(bottle, place);
  co_await std::move(move);
}

Routine Table::MoveCanToPosition(Handle<GameObject> bottle, Handle<platform::Transform> place) {
  // If the bottle or its place is destroyed during a wait, the loop ends without parenting, and
  // ResetBottle(true) still runs, so input isn't left blocked.
  while (GameObject* g = bottle.Get()) {
    platform::Transform* target = place.Get();
    if (!target) break;
    Transform& t = g->GetTransform();
    const Vector3 p = t.Position();
    const Vector3 destination = target->Position();
    if (Vector3::Distance(p, destination) < Arrival) {
      // The bottle stays in its place, and goes with the basket.
      t.SetParent(target, true);
      break;
    }
    t.SetPosition(Vector3::MoveTowards(p, destination, BouttleSpeed * Time::DeltaTime()));
    const float step = Time::DeltaTime();
    co_await Seconds(step);
  }
  ResetBottle(true);
}

void Table::ResetBottle(bool isActive) {
  if (isActive) {
    GameManager::Instance().PlaySoundWithDelay(SoundType::Farm, "SoundTopBottleOnTableMetal", 1,
                                               1.3f);
  }
  // Released before OnBottlePlaced fires: after the third bottle that event can lead to
  // MoveBasket, whose own block must not be lifted by this call.
  GameManager::UnblockInput();
  EmptyBottle->Owner().SetActive(isActive);
  EmptyBottle->Reset();
  if (isActive) OnBottlePlaced.Invoke();
}

void Table::UpdateProgress() {
  GameManager::UnblockInput();
  SceneManager->UpdateProgress();
}

void Table::OnUpdateProgress(int currentStage, int progress) {
  if (static_cast<StageType>(currentStage) != StageType::Stage4) return;
  // Equality makes the move start once: the bottles bring the count to 3, and the move's own step
  // makes it 4, which doesn't match.
  if (progress == BottlesBeforeBasket) StartRoutine(MoveBasket());
}

Routine Table::MoveBasket() {
  platform::Transform& basket = *Basket;
  const Vector3 startPosition = basket.LocalPosition();
  const Vector3 startScale = basket.LocalScale();
  const AnimationCurve curve = CurvesHolder::GetCurve(CurveType::Move).value_or(AnimationCurve());
  GameManager::BlockInput();
  GameManager::Instance().PlayFarmSound("BasketLeft", 0);
  float elapsed = 0;
  while (elapsed <= BasketDuration) {
    // Time is added before the curve is read, so the last pass goes beyond the duration and is
    // clamped to the curve's end. With frames of 0.2 seconds, elapsed runs 0.2, 0.4, 0.6 and the
    // curve is read at 0.4, 0.8 and 1.
    elapsed += Time::DeltaTime();
    const float a = GetCurvePercent(elapsed, BasketDuration, curve);
    if (platform::Transform* t = Basket.Get()) {
      t->SetLocalPosition(startPosition + (BasketEndPosition() - startPosition) * a);
      t->SetLocalScale(startScale + (BasketEndScale() - startScale) * a);
    }
    co_await NextFrame;
  }
  SceneManager->UpdateProgress();
}

void Table::ResetToDefault() {
  Reset::ResetToDefault();
  for (auto& can : TableCans) can->ResetToDefault();
  // Full bottles are created during play, so a reset destroys them; those already gone are passed
  // over.
  for (auto& bottle : _fullBottles) {
    if (GameObject* g = bottle.Get()) platform::Destroy(g);
  }
  _fullBottles.clear();
  // A level left mid-fill must not leave the next one without its bottle.
  EmptyBottle->Owner().SetActive(true);
  EmptyBottle->Reset();
}

}  // namespace farm
