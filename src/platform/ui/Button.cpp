/*
 * Turns pointer events into a held look and a click action. A press goes through Press, which
 * shrinks the object and tints its graphic; release, disabling and SetInteractable(false) all end
 * in Unpress, which undoes both. Press keeps the saved scale and the tinted graphic for Unpress to
 * use.
 */
#include "platform/ui/Button.h"

#include "platform/core/GameObject.h"
#include "platform/core/TypeRegistry.h"
#include "platform/ui/UiGraphic.h"
#include "platform/ui/UiRect.h"

namespace platform {

FARM_REGISTER_COMPONENT(Button);

void Button::Describe(Schema<Button>& s) {
  s.Field("OnClick", &Button::OnClick)
      .Field("Interactable", &Button::Interactable)
      .Field("PressedScale", &Button::PressedScale)
      .Field("PressedTint", &Button::PressedTint)
      .Field("TargetGraphic", &Button::TargetGraphic)
      .Method("SetInteractable", &Button::SetInteractable);
}

UiGraphic* Button::Graphic() const {
  if (UiGraphic* g = TargetGraphic.Get()) return g;
  return Owner().GetComponent<UiGraphic>();
}

void Button::SetInteractable(bool interactable) {
  Interactable = interactable;
  if (!interactable) Unpress();
}

void Button::OnPointerDown(PointerEventData&) {
  if (Interactable) Press();
}

void Button::OnPointerUp(PointerEventData&) { Unpress(); }

void Button::OnPointerClick(PointerEventData&) {
  if (Interactable && IsActiveAndEnabled()) OnClick.Invoke();
}

void Button::OnDisable() { Unpress(); }

void Button::Press() {
  // A second press while held must not save the scale again: it would store the shrunk 0.92 as the
  // one to restore instead of 1.
  if (pressed_) return;
  pressed_ = true;
  if (auto* rect = Owner().GetComponent<UiRect>()) {
    rect->SetFeedbackScale(PressedScale);
  } else {
    restoreScale_ = GetTransform().LocalScale();
    GetTransform().SetLocalScale(restoreScale_ * PressedScale);
    scaledTransform_ = true;
  }
  if (UiGraphic* g = Graphic()) {
    g->SetTint(PressedTint);
    // Kept so that release clears the tint on this graphic even if TargetGraphic has changed
    // meanwhile.
    tinted_ = g;
  }
}

void Button::Unpress() {
  if (!pressed_) return;
  pressed_ = false;
  if (auto* rect = Owner().GetComponent<UiRect>()) rect->SetFeedbackScale(1);
  if (scaledTransform_) GetTransform().SetLocalScale(restoreScale_);
  scaledTransform_ = false;
  if (UiGraphic* g = tinted_.Get()) g->SetTint({1, 1, 1, 1});
  tinted_.Reset();
}

}  // namespace platform
