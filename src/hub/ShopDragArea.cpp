/*
 * Passes the three drag events on to the ShopScroll unchanged and keeps no drag state; Scroll is a
 * required field because the handlers use it without a check.
 */
#include "hub/ShopDragArea.h"

#include "hub/ShopScroll.h"
#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(ShopDragArea);

void ShopDragArea::Describe(Schema<ShopDragArea>& s) {
  s.Field("Scroll", &ShopDragArea::Scroll).Required();
}

void ShopDragArea::OnBeginDrag(PointerEventData& data) { Scroll->OnBeginDrag(data); }

void ShopDragArea::OnDrag(PointerEventData& data) { Scroll->OnDrag(data); }

void ShopDragArea::OnEndDrag(PointerEventData& data) { Scroll->OnEndDrag(data); }

}  // namespace farm
