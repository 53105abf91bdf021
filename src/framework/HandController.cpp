#include "framework/HandController.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/AnimationBehaviour.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/MouseDownBehaviour.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(HandController);

void HandController::Describe(Schema<HandController>& s) {
  using Self = HandController;
  s.Field("ItemPosition", &Self::ItemPosition)
      .Field("_transform", &Self::_transform)
      .Field("_animationBehaviour", &Self::_animationBehaviour)
      .Field("_spriteRenderer", &Self::_spriteRenderer)
      .Field("ReturnType", &Self::ReturnType)
      .Field("OnItemInHandEvent", &Self::OnItemInHandEvent)
      .Method("SetSkin", &Self::SetSkinName)
      .Method("SetNext", &Self::SetNextCall)
      .Method("Show", &Self::Show)
      .Method("Hide", &Self::Hide)
      .Method("ReturnItem", &Self::ReturnCurrentItem)
      .Method("ClearChilds", &Self::ClearChilds)
      .Method("ResetToDefault", &Self::ResetToDefault);
}

platform::Transform& HandController::HandTransform() {
  if (!_transform) _transform = &GetTransform();
  return *_transform.Get();
}

void HandController::Awake() { HandTransform(); }

void HandController::OnEnable() { Show(); }

void HandController::SetSkin(const SpriteRef& sprite) {
  if (platform::SpriteRenderer* renderer = _spriteRenderer.Get()) renderer->SetSprite(sprite);
}

Vector3 HandController::GripPosition() const {
  Vector3 grip = ItemPosition ? ItemPosition->Position() : GetTransform().Position();
  grip = grip + _offset;
  if (GameObject* item = _currentItem.Get()) {
    if (auto* renderer = item->GetComponent<platform::SpriteRenderer>()) {
      grip.y += renderer->SpriteExtents().y;
    }
  }
  return grip;
}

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
  _cloneItem = copy;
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
  _returnItem = item ? item : _cloneItem.Get();
  ReturnType = type;
  StartRoutine(ReturnRoutine());
}

Routine HandController::ReturnRoutine() {
  if (!_returnItem) co_return;
  _isAutoDrop = false;
  Show();
  co_await Seconds(ReturnWait);

  GameObject* item = _returnItem.Get();
  if (!item) co_return;
  Move* move = item->GetComponent<Move>();
  if (!move) {
    LogWarning("HandController: {0} has no Move to come back with", item->Name);
    co_return;
  }
  if (auto* drag = item->GetComponent<DragBehaviour>()) drag->SetEnabled(false);
  move->SetEnabled(true);
  platform::Transform* moved = move->Transform ? move->Transform.Get() : &item->GetTransform();
  moved->SetParent(&HandTransform(), true);
  Handle<HandController> self(this);
  Handle<Move> mover(move);
  move->OnMoveDone.AddListener([self, mover] {
    if (Move* m = mover.Get()) m->OnMoveDone.RemoveAllListeners();
    if (HandController* hand = self.Get()) hand->OnReturnArrived();
  });
  move->StartMove(GripPosition());
}

void HandController::OnReturnArrived() {
  Hide();
  StartRoutine(DisposeReturned());
}

Routine HandController::DisposeReturned() {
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

void HandController::ClearChilds() {
  platform::Transform& hand = HandTransform();
  for (auto& child : ChildSnapshot(hand.GetGameObject()->Children())) {
    GameObject* g = child.Get();
    if (!g || (ItemPosition && &g->GetTransform() == ItemPosition.Get())) continue;
    platform::Destroy(g);
  }
}

void HandController::ResetToDefault() {
  OnItemInHandEvent.RemoveAllListeners();
  _currentItem.Reset();
  if (GameObject* copy = _cloneItem.Get()) platform::Destroy(copy);
  _isShowing = false;
  Owner().SetActive(false);
  ClearChilds();
}

}  // namespace farm
