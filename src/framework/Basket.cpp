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
  s.Field("Arrow", &Basket::Arrow)
      .Field("Items", &Basket::Items)
      .Field("Dropzone", &Basket::Dropzone)
      .Field("Reset", &Basket::Reset)
      .Field("SceneManager", &Basket::SceneManager)
      .Field("MovePosition", &Basket::MovePosition)
      .Method("ActivateArrow", &Basket::ActivateArrow)
      .Method("DeactivateArrow", &Basket::DeactivateArrow)
      .Method("ResetToDefault", &Basket::ResetToDefault)
      .Method("OnDrop", &Basket::OnDrop);
}

void Basket::Start() {
  // Without a shared curve the item moves at an even pace.
  _moveCurve = CurvesHolder::GetCurve(CurveType::Move).value_or(AnimationCurve());
  _rotationCurve = CurvesHolder::GetCurve(CurveType::Rotation).value_or(AnimationCurve());
  Handle<Basket> self(this);
  if (farm::Dropzone* zone = Dropzone.Get()) {
    zone->OnDropEvent.AddListener([self] {
      if (Basket* b = self.Get()) b->OnDrop();
    });
  }
  if (farm::Reset* reset = Reset.Get()) {
    reset->OnReset.AddListener([self] {
      if (Basket* b = self.Get()) b->ResetToDefault();
    });
  }
  ResetToDefault();
}

void Basket::ActivateArrow() {
  if (GameObject* arrow = Arrow.Get()) arrow->SetActive(true);
}

void Basket::DeactivateArrow() {
  if (GameObject* arrow = Arrow.Get()) arrow->SetActive(false);
}

void Basket::ResetToDefault() {
  DeactivateArrow();
  _items.clear();
  for (auto& place : Items) {
    if (farm::Reset* r = place.Get()) _items.push_back(&r->GetTransform());
  }
  _isMove = false;
}

void Basket::OnDrop() {
  if (GeneralSettings::IsBlockInput || _isMove) return;
  DeactivateArrow();
  farm::Dropzone* zone = Dropzone.Get();
  DragBehaviour* item = zone ? zone->DragItem.Get() : nullptr;
  if (!item) {
    LogWarning("DragItem is null");
    return;
  }
  if (_items.empty()) return;
  Handle<platform::Transform> place = _items.front();
  if (_items.size() >= 2) _items.erase(_items.begin());
  GameManager::BlockInput();
  _isMove = true;
  // The item's own success step comes next and ignores the drop under the block.
  item->OnSccessfullDropEvent.Invoke();
  StartRoutine(Arrival(&item->GetTransform(), place));
}

Routine Basket::Arrival(Handle<platform::Transform> item, Handle<platform::Transform> place) {
  platform::Transform* via = MovePosition.Get();
  if (via && item) {
    Routine leg = CurveMove(item, via->Position(), false, Quaternion(), _moveCurve);
    co_await std::move(leg);
  }
  if (platform::Transform* target = place.Get(); target && item) {
    Routine leg = CurveMove(item, target->Position(), true, target->Rotation(), _rotationCurve);
    co_await std::move(leg);
  }
  GameManager::UnblockInput();
  if (BaseSceneManager* manager = SceneManager.Get()) manager->UpdateProgress();
  _isMove = false;
}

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
