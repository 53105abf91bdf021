#pragma once
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Handle.h"
#include "platform/core/PointerEventData.h"

namespace platform {

class UiGraphic;

// A tap target that runs OnClick (bound to methods by name in scene files). It is hit through a
// graphic with RaycastTarget on its object or below it (or a 2D collider on its object). While
// held it shrinks to PressedScale about its pivot and its graphic takes PressedTint; both undo
// on release, when the button is disabled or deactivated, and when it stops being interactable.
// A button that is not Interactable ignores the pointer.
class Button : public Component,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
 public:
  Event<> OnClick;
  bool Interactable = true;
  float PressedScale = 0.92f;
  platform::Color PressedTint{0.8f, 0.8f, 0.8f, 1};
  // The graphic that is tinted; the first graphic on the button's object when not set.
  Handle<UiGraphic> TargetGraphic;

  bool Pressed() const { return pressed_; }
  void SetInteractable(bool interactable);

  void OnPointerDown(PointerEventData& data) override;
  void OnPointerUp(PointerEventData& data) override;
  void OnPointerClick(PointerEventData& data) override;
  void OnDisable() override;

  static void Describe(Schema<Button>& s);

 private:
  void Press();
  void Unpress();
  UiGraphic* Graphic() const;

  bool pressed_ = false;
  bool scaledTransform_ = false;
  Vector3 restoreScale_{1, 1, 1};
  Handle<UiGraphic> tinted_;
};

}  // namespace platform
