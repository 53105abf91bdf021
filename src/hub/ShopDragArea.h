#pragma once
#include "platform/core/PointerEventData.h"
#include "shell/SharedTypes.h"

namespace farm {

class ShopScroll;

// The part of the shop's window between the items that takes drags: it stays over the window
// while the pages move under it and hands its drags to the pages' scroll. (An area that moved
// with the pages would have to span every page, far past the window, over other screens too.)
class ShopDragArea : public Component,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  Handle<farm::ShopScroll> Scroll;

  void OnBeginDrag(PointerEventData& data) override;
  void OnDrag(PointerEventData& data) override;
  void OnEndDrag(PointerEventData& data) override;

  static void Describe(Schema<ShopDragArea>& s);
};

}  // namespace farm
