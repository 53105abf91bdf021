#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/input/DrawKey.h"

namespace platform {

// A UI element the pointer can hit. A UI component inherits it beside its component base
// (`class Button : public Renderable, public UiHitTarget`). The pointer tries UI before 2D
// colliders: of the elements that are active and enabled, block raycasts and contain the point,
// the topmost gets the event (or its nearest ancestor that handles it); when nothing there handles
// it the event is swallowed, so a blocking image over the screen stops every touch.
class UiHitTarget {
 public:
  UiHitTarget();
  virtual ~UiHitTarget();
  UiHitTarget(const UiHitTarget&) = delete;
  UiHitTarget& operator=(const UiHitTarget&) = delete;

  // False: the pointer passes through this element as if it were not there.
  bool BlocksRaycasts = true;

  // Whether a window point (pixels, top-left origin) lies on the element.
  virtual bool HitTest(Vector2 windowPixelsTopLeft) const = 0;
  // The element's place in the UI draw order; the topmost hit wins.
  virtual DrawKey HitOrder() const = 0;

  // Every element that exists, active or not, in creation order.
  static const std::vector<UiHitTarget*>& All();
};

}  // namespace platform
