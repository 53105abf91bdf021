#pragma once
#include "platform/core/PointerEventData.h"
#include "shell/SharedTypes.h"

namespace platform {
class Camera;
}

namespace farm {

// Drag scrolling of the shop's pages: the drag moves this object sideways; the end of the drag
// runs OnEndDragEvent (the shop snaps to a page).
class ShopScroll : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  float Speed = 1;
  Event<> OnEndDragEvent;
  Handle<platform::Transform> Transform;

  void Start() override;
  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

  static void Describe(Schema<ShopScroll>& s);

 private:
  Vector3 WorldPointer(const PointerEventData& data) const;

  Handle<platform::Camera> _camera;
  Vector3 _lastDragPosition{};
};

}  // namespace farm
