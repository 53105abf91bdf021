/*
 * Moves an object with the pointer and settles what happens on release. OnBeginDrag saves the
 * start position and sets IsDragStarted, without which OnDrag and OnEndDrag do nothing. In
 * between, a drop zone may call OnSccessfullDrop or OnDropFailed, and OnEndDrag reads the outcome
 * to decide on the glide back. The drop has to come first, because OnEndDrag clears IsDragStarted
 * and a zone refuses an item without it.
 */
#include "toolkit/DragBehaviour.h"

#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "shell/GameManager.h"
#include "shell/GeneralSettings.h"

namespace farm {

FARM_REGISTER_COMPONENT(DragBehaviour);

void DragBehaviour::Describe(Schema<DragBehaviour>& s) {
  s.Field("Type", &DragBehaviour::Type)
      .Field("BlockX", &DragBehaviour::BlockX)
      .Field("BlockY", &DragBehaviour::BlockY)
      .Field("BlockByPosition", &DragBehaviour::BlockByPosition)
      .Field("TopRightPosition", &DragBehaviour::TopRightPosition)
      .Field("BottomLeftPosition", &DragBehaviour::BottomLeftPosition)
      .Field("ClearParent", &DragBehaviour::ClearParent)
      .Field("DisableCollider", &DragBehaviour::DisableCollider)
      .Field("IsReturnOnFail", &DragBehaviour::IsReturnOnFail)
      .Field("IsSetParent", &DragBehaviour::IsSetParent)
      .Field("BlockDrag", &DragBehaviour::BlockDrag)
      .Field("Parent", &DragBehaviour::Parent)
      .Field("DragOffset", &DragBehaviour::DragOffset)
      .Field("OnBeginDragEvent", &DragBehaviour::OnBeginDragEvent)
      .Field("OnEndDragEvent", &DragBehaviour::OnEndDragEvent)
      .Field("OnSccessfullDropEvent", &DragBehaviour::OnSccessfullDropEvent)
      .Field("OnDropFailedEvent", &DragBehaviour::OnDropFailedEvent)
      .Method("OnSccessfullDrop", &DragBehaviour::OnSccessfullDrop)
      .Method("OnDropFailed", &DragBehaviour::OnDropFailed)
      .Method("Return", &DragBehaviour::Return);
}

void DragBehaviour::Awake() { Transform = &GetTransform(); }

void DragBehaviour::Start() {
  Transform = &GetTransform();
  _camera = Camera::Main();
  _collider2D = Owner().GetComponent<Collider2D>();
  _dragPosition = GetTransform().Position();
}

void DragBehaviour::OnDisable() {
  StopAllRoutines();
  // A drag cut short (its end refused under the input block, then the object put away) is over:
  // the collider it turned off comes back with the object.
  if (IsDragStarted && DisableCollider) SetColliderEnabled(true);
  // Fires on each disable, even with no drag under way, so listeners must accept an end without a
  // begin.
  OnEndDragEvent.Invoke();
  IsDragStarted = false;
}

void DragBehaviour::SetColliderEnabled(bool enabled) {
  if (Collider2D* c = _collider2D.Get()) c->SetEnabled(enabled);
}

void DragBehaviour::OnBeginDrag(PointerEventData& /*eventData*/) {
  // Cleared before the block test, so even a refused begin forgets the last drop's success.
  _isSuccessfullDrop = false;
  if (GeneralSettings::IsBlockInput) return;
  platform::Transform& t = GetTransform();
  if (ClearParent) t.SetParent(nullptr, true);
  // With both flags set, the parent is cleared first and Parent then wins.
  if (IsSetParent) t.SetParent(Parent.Get(), true);
  if (DisableCollider) SetColliderEnabled(false);
  // Saved before the event, so listeners can already read DragPosition(). Return and OnDropFailed
  // go back to this place, and its z sets the depth for the whole drag.
  _dragPosition = t.Position();
  OnBeginDragEvent.Invoke();
  // Set after the event, so listeners of OnBeginDragEvent still see the old value.
  IsDragStarted = true;
}

void DragBehaviour::OnDrag(PointerEventData& eventData) {
  if (!IsDragStarted) return;
  if (BlockDrag) return;
  // The camera may have been absent at Start or lost since. If there is still none, the item stays
  // where it is.
  if (!_camera) _camera = Camera::Main();
  Camera* camera = _camera.Get();
  if (!camera) return;
  platform::Transform& t = GetTransform();
  Vector3 current = t.Position();
  Vector3 w = camera->ScreenToWorldPoint(eventData.Position);
  float x = w.x + DragOffset.x;
  // Inside the bottom strip the item keeps its height but still follows sideways. Row 25 belongs
  // to the strip, row 26 does not.
  float y = eventData.Position.y > BottomStripPixels ? w.y + DragOffset.y : current.y;
  // The limits apply after DragOffset is added: with x limits of -3 and 3, a target of 4 becomes
  // 3.
  if (BlockByPosition) {
    if (x > TopRightPosition.x) x = TopRightPosition.x;
    if (x < BottomLeftPosition.x) x = BottomLeftPosition.x;
    if (y < BottomLeftPosition.y) {
      y = BottomLeftPosition.y;
    } else if (y > TopRightPosition.y) {
      y = TopRightPosition.y;
    }
  }
  // The axis locks come after the limits, so a locked axis keeps its present value even outside
  // them.
  if (BlockX) x = current.x;
  if (BlockY) y = current.y;
  // Depth is worked out from the drag's start, not from the current position, so the offset does
  // not add up with each move.
  t.SetPosition({x, y, _dragPosition.z + DragOffset.z});
}

void DragBehaviour::OnEndDrag(PointerEventData& /*eventData*/) {
  // Under the input block the drag is left unfinished: an item a zone has taken (the basket) is
  // meant to stay put, its collider off.
  if (GeneralSettings::IsBlockInput || !IsDragStarted) return;
  IsDragStarted = false;
  if (!_isSuccessfullDrop && IsReturnOnFail) {
    // Pairs with the UnblockInput call that ends ReturnRoutine; change the two together.
    GameManager::BlockInput();
    Return();
  }
  // Runs whatever DisableCollider says, and without waiting for a glide back to finish.
  SetColliderEnabled(true);
  OnEndDragEvent.Invoke();
}

void DragBehaviour::OnSccessfullDrop() {
  if (GeneralSettings::IsBlockInput) return;
  // Keeps OnEndDrag from sending the item back.
  _isSuccessfullDrop = true;
  OnSccessfullDropEvent.Invoke();
}

void DragBehaviour::OnDropFailed() {
  _isSuccessfullDrop = false;
  if (!GeneralSettings::IsBlockInput && IsDragStarted) {
    // Jumps back at once but leaves IsDragStarted set, so OnEndDrag still finishes the drag. Its
    // glide then usually starts at the goal and ends on its first pass.
    if (IsReturnOnFail) GetTransform().SetPosition(_dragPosition);
    OnDropFailedEvent.Invoke();
  } else {
    // With the flag cleared, the OnEndDrag that follows returns early and starts no glide.
    IsDragStarted = false;
  }
}

void DragBehaviour::Return() { StartRoutine(ReturnRoutine()); }

Routine DragBehaviour::ReturnRoutine() {
  while (true) {
    platform::Transform& t = GetTransform();
    Vector3 p = t.Position();
    t.SetPosition(Vector3::MoveTowards(p, _dragPosition, ReturnSpeed * Time::DeltaTime()));
    // Tests the distance from before this pass's move. At speed 10 and frames of 0.02 seconds a
    // move is 0.2, so from 0.45 away the tested distances are 0.45, 0.25 and 0.05, and the third
    // pass snaps to the goal.
    if (Vector3::Distance(p, _dragPosition) < ReturnArrival) {
      t.SetPosition(_dragPosition);
      GameManager::UnblockInput();
      co_return;
    }
    const float step = Time::DeltaTime();
    co_await Seconds(step);
  }
}

}  // namespace farm
