#pragma once
#include "platform/core/PointerEventData.h"
#include "shell/SharedTypes.h"

namespace platform {
class Camera;
class Collider2D;
}  // namespace platform

namespace farm {

// An item the child drags with a finger. It follows the pointer in the world plane; the drop
// zone under the finger decides on release (the drop arrives before the drag end); a refused or
// missed drop can bring the item back to where the drag began.
class DragBehaviour : public Component,
                      public IBeginDragHandler,
                      public IDragHandler,
                      public IEndDragHandler {
 public:
  // Pointer rows (window pixels from the bottom) the item does not follow the finger into.
  static constexpr float BottomStripPixels = 25;
  static constexpr float ReturnSpeed = 10;
  static constexpr float ReturnArrival = 0.1f;

  DropzoneType Type = DropzoneType::Any;
  bool BlockX = false;
  bool BlockY = false;
  bool BlockByPosition = false;
  Vector3 TopRightPosition{};
  Vector3 BottomLeftPosition{};
  bool ClearParent = true;
  bool DisableCollider = true;
  bool IsReturnOnFail = false;
  bool IsSetParent = false;
  bool BlockDrag = false;
  // Optional: the parent for IsSetParent (and for the hand's drop); empty is the scene's top.
  Handle<platform::Transform> Parent;
  Vector3 DragOffset{};
  Event<> OnBeginDragEvent;
  Event<> OnEndDragEvent;
  Event<> OnSccessfullDropEvent;
  Event<> OnDropFailedEvent;

  // Own transform (taken when the object wakes and on the first frame).
  Handle<platform::Transform> Transform;
  bool IsDragStarted = false;

  void Awake() override;
  void Start() override;
  void OnDisable() override;

  void OnBeginDrag(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;
  void OnEndDrag(PointerEventData& eventData) override;

  void OnSccessfullDrop();
  void OnDropFailed();
  // Glides back to where the last drag began, then releases the input block.
  void Return();

  Vector3 DragPosition() const { return _dragPosition; }
  bool IsSuccessfullDrop() const { return _isSuccessfullDrop; }

  static void Describe(Schema<DragBehaviour>& s);

 private:
  Routine ReturnRoutine();
  void SetColliderEnabled(bool enabled);

  Handle<platform::Camera> _camera;
  Handle<platform::Collider2D> _collider2D;
  Vector3 _dragPosition{};
  bool _isSuccessfullDrop = false;
};

}  // namespace farm
