#pragma once
#include <vector>

#include "platform/render/SpriteRef.h"
#include "shell/SharedTypes.h"

namespace platform {
class SpriteRenderer;
}

namespace farm {

class AnimationBehaviour;
class Move;

// The cartoon hand that brings tools and items into a mini-game and takes them away again. It
// holds a copy of the item template in its grip while it is in; with auto-drop it lets go as soon
// as its enter clip ends, otherwise when the child taps or starts dragging the copy.
class HandController : public Component, public IResetable {
 public:
  Handle<platform::Transform> ItemPosition;
  // Optional: the hand's transform, its own when empty.
  Handle<platform::Transform> _transform;
  // Optional: without it the hand logs an error on showing and plays no clips.
  Handle<AnimationBehaviour> _animationBehaviour;
  Handle<platform::SpriteRenderer> _spriteRenderer;
  ReturnHandItemType ReturnType = ReturnHandItemType::Destroy;
  // Fired once a taken-back item has been dealt with.
  Event<> OnItemInHandEvent;

  static constexpr float ReturnWait = 1;

  void Awake() override;
  void OnEnable() override;

  void SetSkin(const SpriteRef& sprite);
  // Remembers the template, offset and auto-drop, then makes a copy in the grip.
  GameObject* SetItem(GameObject* item, Vector3 offset, bool isAutoDrop);
  // A new copy of the current template in the grip; null without a template.
  GameObject* SetNext();
  void Show();
  void Hide();
  // Takes `item` (or, when null, the current copy) back into the grip and then destroys,
  // deactivates or keeps it.
  void ReturnItem(ReturnHandItemType type, GameObject* item = nullptr);
  // Destroys the copies the hand made that are still its children; a scene object it carried
  // (taken back with Ignore or Disable) goes back under the parent it came from, keeping its
  // place; any other child and the grip point stay.
  void ClearChilds();
  void ResetToDefault() override;
  Transform& GetResetTransform() override { return GetTransform(); }

  bool IsShowing() const { return _isShowing; }
  GameObject* CurrentItem() const { return _currentItem.Get(); }
  GameObject* CloneItem() const { return _cloneItem.Get(); }
  // Where a copy stands: on the grip point, lifted by half the template's sprite height.
  Vector3 GripPosition() const;

  static void Describe(Schema<HandController>& s);

 private:
  platform::Transform& HandTransform();
  void DropClone();
  void OnReturnArrived();
  Routine ReturnRoutine();
  Routine DisposeReturned();
  Routine DropNextFrame();
  // Event-list forms.
  void SetSkinName(std::string sprite) { SetSkin(SpriteRef(std::move(sprite))); }
  void SetNextCall() { SetNext(); }
  void ReturnCurrentItem(ReturnHandItemType type) { ReturnItem(type); }

  // A scene object carried into the hand, and where it came from.
  struct Carried {
    Handle<GameObject> item;
    Handle<GameObject> home;  // null: a root of the scene
    int sibling = 0;
  };
  bool IsOwnCopy(const GameObject* g) const;
  void ForgetReturnListener();

  Handle<GameObject> _currentItem;
  Handle<GameObject> _cloneItem;
  Handle<GameObject> _returnItem;
  std::vector<Handle<GameObject>> copies_;
  std::vector<Carried> carried_;
  Handle<Move> returnMover_;
  int returnListener_ = -1;
  bool _isAutoDrop = false;
  Vector3 _offset{};
  bool _isShowing = false;
};

}  // namespace farm
