/*
 * Turns pointer drags into sideways movement of this object in world space, then fires
 * OnEndDragEvent, on which ShopManager moves to the nearest page.
 */
#include "hub/ShopScroll.h"

#include "platform/core/TypeRegistry.h"
#include "platform/render/Camera.h"

namespace farm {

FARM_REGISTER_COMPONENT(ShopScroll);

void ShopScroll::Describe(Schema<ShopScroll>& s) {
  s.Field("Speed", &ShopScroll::Speed).Field("OnEndDragEvent", &ShopScroll::OnEndDragEvent);
}

void ShopScroll::Start() {
  _camera = platform::Camera::Main();
  Transform = &GetTransform();
}

Vector3 ShopScroll::WorldPointer(const PointerEventData& data) const {
  if (platform::Camera* camera = _camera.Get()) return camera->ScreenToWorldPoint(data.Position);
  return data.WorldPosition;
}

void ShopScroll::OnBeginDrag(PointerEventData& data) { _lastDragPosition = WorldPointer(data); }

void ShopScroll::OnDrag(PointerEventData& data) {
  Vector3 now = WorldPointer(data);
  platform::Transform& t = GetTransform();
  Vector3 p = t.Position();
  // Only the step since the previous event is added: a pointer going from x 1 to 1.5 at Speed 2
  // moves the object by 1.
  p.x += (now.x - _lastDragPosition.x) * Speed;
  t.SetPosition(p);
  _lastDragPosition = now;
}

void ShopScroll::OnEndDrag(PointerEventData&) {
  _lastDragPosition = Vector3{};
  OnEndDragEvent.Invoke();
}

}  // namespace farm
