/*
 * Start subscribes the basket to its drop zone and its reset. An accepted drop takes the front
 * place from _items, blocks input and starts Arrival, which moves the item in two legs through
 * CurveMove and then reports one step to the scene manager. The input block and _isMove together
 * keep a second drop out while an item is on its way.
 */
#include "framework/Basket.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"
#include "shell/Reset.h"
#include "toolkit/CurvesHolder.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"

namespace farm {

FARM_REGISTER_COMPONENT(Basket);

void Basket::Describe(Schema<Basket>& s) {
  s.Field("Arrow", &Basket::Arrow).Required();
  s.Field("Items", &Basket::Items).Required();
  s.Field("Dropzone", &Basket::Dropzone).Required();
  s.Field("Reset", &Basket::Reset).Required();
  s.Field("SceneManager", &Basket::SceneManager).Required();
  s.Field("MovePosition", &Basket::MovePosition).Required();
  s.Method("ActivateArrow", &Basket::ActivateArrow);
  s.Method("DeactivateArrow", &Basket::DeactivateArrow);
  s.Method("ResetToDefault", &Basket::ResetToDefault);
  s.Method("OnDrop", &Basket::OnDrop);
}

void Basket::Start() {
  // Without a shared curve the item moves at an even pace.
  _moveCurve = CurvesHolder::GetCurve(CurveType::Move).value_or(AnimationCurve());
  _rotationCurve = CurvesHolder::GetCurve(CurveType::Rotation).value_or(AnimationCurve());
  Handle<Basket> self(this);
  Dropzone->OnDropEvent.AddListener([self] {
    if (Basket* b = self.Get()) b->OnDrop();
  });
  Reset->OnReset.AddListener([self] {
    if (Basket* b = self.Get()) b->ResetToDefault();
  });
  // Fills _items for the first time; OnDrop turns items away while that list is empty.
  ResetToDefault();
}

void Basket::ActivateArrow() { Arrow->SetActive(true); }

void Basket::DeactivateArrow() { Arrow->SetActive(false); }

void Basket::ResetToDefault() {
  DeactivateArrow();
  _items.clear();
  // Places are handed out in the order of Items.
  for (auto& place : Items) _items.push_back(&place->GetTransform());
  _isMove = false;
}

void Basket::OnDrop() {
  if (GeneralSettings::IsBlockInput || _isMove) return;
  DeactivateArrow();
  DragBehaviour* item = Dropzone->DragItem.Get();
  if (!item) {
    LogWarning("DragItem is null");
    return;
  }
  if (_items.empty()) return;
  Handle<platform::Transform> place = _items.front();
  // The last place is never removed: with 3 places PlacesLeft goes 3, 2, 1 and then stays at 1.
  if (_items.size() >= 2) _items.erase(_items.begin());
  GameManager::BlockInput();
  _isMove = true;
  // The item's own success step comes next and ignores the drop under the block.
  item->OnSccessfullDropEvent.Invoke();
  StartRoutine(Arrival(&item->GetTransform(), place));
}

Routine Basket::Arrival(Handle<platform::Transform> item, Handle<platform::Transform> place) {
  // The item may be destroyed on its way.
  if (item) {
    Routine leg = CurveMove(item, MovePosition->Position(), false, Quaternion(), _moveCurve);
    co_await std::move(leg);
  }
  if (item) {
    Routine leg = CurveMove(item, place->Position(), true, place->Rotation(), _rotationCurve);
    co_await std::move(leg);
  }
  // Input is freed before the report, so a block set during the report is not undone here. _isMove
  // is cleared after it, so IsMoving is still true for the progress listeners. The step counts
  // even if the item was destroyed on its way.
  GameManager::UnblockInput();
  SceneManager->UpdateProgress();
  _isMove = false;
}

// The curve is held by reference across frames, so it must outlive the routine, as the basket's
// own members do.
Routine Basket::CurveMove(Handle<platform::Transform> item, Vector3 end, bool turn,
                          Quaternion endRotation, const AnimationCurve& curve) {
  platform::Transform* t = item.Get();
  if (!t) co_return;
  const Vector3 start = t->Position();
  const Quaternion from = Quaternion::Euler(t->EulerAngles());
  const Quaternion to = Quaternion::Euler(endRotation.EulerAngles());
  const float duration = LegDuration;
  float elapsed = 0;
  while (elapsed <= duration) {
    // Time is added before it is used, so the last pass can run past the duration: frames of 0.125
    // seconds give 0.125, 0.25 and 0.375 against 0.3. Where the item ends therefore rests on what
    // CurvePercent returns for a time beyond the end.
    elapsed += Time::DeltaTime();
    float p = CurvePercent(curve, elapsed, duration);
    t = item.Get();
    if (!t) co_return;
    t->SetPosition(start + (end - start) * p);
    if (turn) t->SetRotation(Quaternion::SlerpUnclamped(from, to, p));
    co_await NextFrame;
  }
}

}  // namespace farm
