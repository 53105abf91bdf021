/*
 * SetItem stores a template and puts a copy of it in the grip; Show brings the hand in, and the
 * copy is let go either by DropClone or by the child's touch, both of which end in Hide.
 * ReturnItem runs the other way: show, wait, move the item into the grip, hide, wait, dispose of
 * it. The hand tracks its own copies and the scene objects it carries in separate lists, because
 * ClearChilds destroys the first and sends the second home.
 */
#include "framework/HandController.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/AnimationBehaviour.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/MouseDownBehaviour.h"
#include "toolkit/Move.h"
#include "toolkit/Shovel.h"

namespace farm {

FARM_REGISTER_COMPONENT(HandController);

void HandController::Describe(Schema<HandController>& s) {
  using Self = HandController;
  s.Field("ItemPosition", &Self::ItemPosition).Required();
  s.Field("_transform", &Self::_transform);
  s.Field("_animationBehaviour", &Self::_animationBehaviour);
  s.Field("_spriteRenderer", &Self::_spriteRenderer).Required();
  s.Field("ReturnType", &Self::ReturnType);
  s.Field("OnItemInHandEvent", &Self::OnItemInHandEvent);
  s.Method("SetSkin", &Self::SetSkinName);
  s.Method("SetNext", &Self::SetNextCall);
  s.Method("Show", &Self::Show);
  s.Method("Hide", &Self::Hide);
  s.Method("ReturnItem", &Self::ReturnCurrentItem);
  s.Method("ClearChilds", &Self::ClearChilds);
  s.Method("ResetToDefault", &Self::ResetToDefault);
}

platform::Transform& HandController::HandTransform() {
  // Filled on first use, so the hand can be given an item before its Awake has run.
  if (!_transform) _transform = &GetTransform();
  return *_transform.Get();
}

void HandController::Awake() { HandTransform(); }

void HandController::OnEnable() { Show(); }

void HandController::SetSkin(const SpriteRef& sprite) { _spriteRenderer->SetSprite(sprite); }

// The lift comes from the current template even when another item is being returned, and is left
// out when there is no template.
Vector3 HandController::GripPosition() const {
  Vector3 grip = ItemPosition->Position() + _offset;
  if (GameObject* item = _currentItem.Get()) {
    if (auto* renderer = item->GetComponent<platform::SpriteRenderer>()) {
      grip.y += renderer->SpriteExtents().y;
    }
  }
  return grip;
}

// Show reads _isAutoDrop when it starts, so call this before the hand is activated or shown.
GameObject* HandController::SetItem(GameObject* item, Vector3 offset, bool isAutoDrop) {
  _currentItem = item;
  _offset = offset;
  _isAutoDrop = isAutoDrop;
  return SetNext();
}

GameObject* HandController::SetNext() {
  GameObject* item = _currentItem.Get();
  Scene* scene = Owner().GetScene();
  if (!item || !scene) return nullptr;
  GameObject* copy = scene->Instantiate(*item, GripPosition(), item->GetTransform().Rotation(),
                                        HandTransform().GetGameObject());
  // Only the newest copy is remembered here; older ones remain in copies_.
  _cloneItem = copy;
  std::erase_if(copies_, [](const Handle<GameObject>& h) { return !h; });
  copies_.emplace_back(copy);
  copy->SetActive(true);
  Handle<HandController> self(this);
  auto leave = [self] {
    if (HandController* hand = self.Get()) hand->Hide();
  };
  if (auto* drag = copy->GetComponent<DragBehaviour>()) drag->OnBeginDragEvent.AddListener(leave);
  if (auto* tap = copy->GetComponent<MouseDownBehaviour>()) tap->MouseDown.AddListener(leave);
  return copy;
}

void HandController::Show() {
  // A repeated call while the hand is in neither restarts the clip nor schedules a second drop.
  if (_isShowing) return;
  _isShowing = true;
  AnimationBehaviour* animation = _animationBehaviour.Get();
  if (!animation) {
    LogError("HandController requires a ref to AnimationBehaviour");
  } else {
    animation->PlayFirst();
  }
  if (!_isAutoDrop) return;
  if (animation) {
    Handle<HandController> self(this);
    std::function<void()> drop = [self] {
      if (HandController* hand = self.Get()) hand->DropClone();
    };
    StartRoutine(animation->CheckAnimationDone(std::move(drop), 0));
  } else {
    StartRoutine(DropNextFrame());
  }
}

// Without clips there is nothing to wait for but the frame.
Routine HandController::DropNextFrame() {
  co_await NextFrame;
  DropClone();
}

// A draggable copy moves to its drag parent, or to the scene root without one; any other copy
// stays under the hand. _cloneItem still points to it afterwards, so a later ReturnItem without an
// item can fetch it back.
void HandController::DropClone() {
  if (GameObject* copy = _cloneItem.Get()) {
    if (auto* drag = copy->GetComponent<DragBehaviour>()) {
      platform::Transform* parent = drag->Parent.Get();
      copy->SetParent(parent ? parent->GetGameObject() : nullptr, true);
    }
  }
  Hide();
}

void HandController::Hide() {
  if (!_isShowing) return;
  _isShowing = false;
  if (AnimationBehaviour* animation = _animationBehaviour.Get()) animation->PlayLast();
}

void HandController::ReturnItem(ReturnHandItemType type, GameObject* item) {
  // If there is no copy either, ReturnRoutine ends at once and OnItemInHandEvent does not fire.
  _returnItem = item ? item : _cloneItem.Get();
  ReturnType = type;
  StartRoutine(ReturnRoutine());
}

Routine HandController::ReturnRoutine() {
  if (!_returnItem) co_return;
  // Cleared before Show, which would otherwise schedule DropClone and let the copy go again during
  // the return.
  _isAutoDrop = false;
  Show();
  co_await Seconds(ReturnWait);

  GameObject* item = _returnItem.Get();
  if (!item) co_return;
  // A shovel comes back with its return mover, whatever order its movers have in the file:
  // its leaving mover would carry it off the screen instead of into the grip.
  Move* move = nullptr;
  if (auto* shovel = item->GetComponent<Shovel>()) move = shovel->MoveScript.Get();
  if (!move) move = item->GetComponent<Move>();
  if (!move) {
    LogWarning("HandController: {0} has no Move to come back with", item->Name);
    co_return;
  }
  if (auto* drag = item->GetComponent<DragBehaviour>()) drag->SetEnabled(false);
  move->SetEnabled(true);
  // The mover may act on another transform than the item's. That one is carried into the grip,
  // while DisposeReturned still acts on the item itself.
  platform::Transform* moved = move->Transform ? move->Transform.Get() : &item->GetTransform();
  GameObject* movedObject = moved->GetGameObject();
  // A scene object (not a copy of the hand's) is only carried: remember where it belongs.
  if (!IsOwnCopy(movedObject) && moved->Parent() != &HandTransform()) {
    // Replaces an entry from an earlier trip, so each object has one home on record. Parent and
    // sibling index must be read before SetParent below changes them.
    std::erase_if(carried_,
                  [movedObject](const Carried& c) { return c.item.Get() == movedObject; });
    platform::Transform* home = moved->Parent();
    carried_.push_back({Handle<GameObject>(movedObject),
                        Handle<GameObject>(home ? home->GetGameObject() : nullptr),
                        movedObject->SiblingIndex()});
  }
  moved->SetParent(&HandTransform(), true);
  Handle<HandController> self(this);
  Handle<Move> mover(move);
  // Drops the listener of a return still under way, so its arrival cannot be taken for this one.
  ForgetReturnListener();
  returnMover_ = mover;
  returnListener_ = move->OnMoveDone.AddListener([self, mover] {
    // Clears every listener of the mover's OnMoveDone, not just this one; other code has to
    // subscribe again after a return.
    if (Move* m = mover.Get()) m->OnMoveDone.RemoveAllListeners();
    if (HandController* hand = self.Get()) {
      hand->returnListener_ = -1;
      hand->OnReturnArrived();
    }
  });
  move->StartMove(GripPosition());
}

void HandController::OnReturnArrived() {
  Hide();
  StartRoutine(DisposeReturned());
}

Routine HandController::DisposeReturned() {
  // Gives the hand a second to leave with the item before the item is dealt with. The event below
  // fires for all three types, and also if the item has vanished meanwhile.
  co_await Seconds(ReturnWait);
  if (GameObject* item = _returnItem.Get()) {
    switch (ReturnType) {
      case ReturnHandItemType::Disable:
        item->SetActive(false);
        break;
      case ReturnHandItemType::Destroy:
        platform::Destroy(item);
        break;
      case ReturnHandItemType::Ignore:
        break;
    }
  }
  OnItemInHandEvent.Invoke();
}

bool HandController::IsOwnCopy(const GameObject* g) const {
  for (const Handle<GameObject>& copy : copies_) {
    if (copy.Get() == g) return true;
  }
  return false;
}

void HandController::ForgetReturnListener() {
  if (Move* m = returnMover_.Get(); m && returnListener_ >= 0)
    m->OnMoveDone.RemoveListener(returnListener_);
  returnMover_.Reset();
  returnListener_ = -1;
}

void HandController::ClearChilds() {
  platform::Transform& hand = HandTransform();
  // Works on a snapshot because destroying and reparenting change the list of children.
  for (auto& child : ChildSnapshot(hand.GetGameObject()->Children())) {
    GameObject* g = child.Get();
    if (!g || &g->GetTransform() == ItemPosition.Get()) continue;
    if (IsOwnCopy(g)) {
      platform::Destroy(g);
      continue;
    }
    for (const Carried& c : carried_) {
      if (c.item.Get() != g) continue;
      GameObject* home = c.home.Get();
      // Parent first, since the sibling index counts within the new parent. If the old parent is
      // gone, home is null and the object goes to the scene root.
      g->SetParent(home, true);
      g->SetSiblingIndex(c.sibling);
      break;
    }
  }
  // Copies dropped into the scene stay listed, so they still count as the hand's own if they are
  // returned later.
  std::erase_if(copies_, [](const Handle<GameObject>& h) { return !h || h->IsDestroyed(); });
  // What went home needs no home any more; what is still carried keeps its entry.
  std::erase_if(carried_, [&hand](const Carried& c) {
    GameObject* g = c.item.Get();
    return !g || g->GetTransform().Parent() != &hand;
  });
}

// The return listener goes first, so a move that ends later cannot trigger Hide and the disposal.
// Subscribers of OnItemInHandEvent are removed too and must subscribe again.
void HandController::ResetToDefault() {
  ForgetReturnListener();
  OnItemInHandEvent.RemoveAllListeners();
  _currentItem.Reset();
  // Destroys the newest copy wherever it is, even if it was dropped into the scene; ClearChilds
  // reaches only what is under the hand.
  if (GameObject* copy = _cloneItem.Get()) platform::Destroy(copy);
  // Set directly instead of through Hide, so no leaving clip plays and the next OnEnable shows the
  // hand afresh.
  _isShowing = false;
  Owner().SetActive(false);
  ClearChilds();
}

}  // namespace farm
