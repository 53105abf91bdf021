#pragma once
#include "platform/core/Handle.h"
#include "platform/core/Math.h"

namespace platform {

class GameObject;

// The pointer record handed to pointer handlers. Positions are window pixels with a bottom-left
// origin.
struct PointerEventData {
  int PointerId = 0;
  Vector2 Position{};
  Vector2 PressPosition{};
  Vector2 Delta{};
  Vector3 WorldPosition{};  // Position on the z = 0 plane, through the main camera
  bool Dragging = false;
  Handle<GameObject> PointerPress;    // object that got the press
  Handle<GameObject> PointerDrag;     // object that gets the drag events
  Handle<GameObject> PointerCurrent;  // object under the pointer now
  bool operator==(const PointerEventData& o) const {
    return PointerId == o.PointerId && Position == o.Position;
  }
};

struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& data) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& data) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& data) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& data) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& data) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& data) = 0;
};
struct IDropHandler {
  virtual ~IDropHandler() = default;
  virtual void OnDrop(PointerEventData& data) = 0;
};

}  // namespace platform
