/*
 * Switches the basket's produce pictures and hands its walking to the Move component, with
 * event-list access registered in Describe.
 */
#include "shell/MenuBasket.h"

#include "platform/core/TypeRegistry.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(MenuBasket);

void BaksetItem::Describe(Schema<BaksetItem>& s) {
  s.Field("Type", &BaksetItem::Type);
  s.Field("Content", &BaksetItem::Content).Required();
}

void BaksetItem::Activate(bool isActivate) { Content->SetActive(isActivate); }

void MenuBasket::Describe(Schema<MenuBasket>& s) {
  s.Base<Reset>("Reset");
  s.Field("MoveScript", &MenuBasket::MoveScript).Required();
  s.Field("ContentItems", &MenuBasket::ContentItems);
  s.Method("SetItem", &MenuBasket::SetItem);
  s.Method("SetParent", &MenuBasket::SetParent);
  s.Method("StartMove", &MenuBasket::StartMoveTo);
}

void MenuBasket::SetItem(ShopItemType type) {
  // Every entry is set, so no earlier picture stays on. Entries sharing the type all show, and a
  // type without an entry leaves the basket empty.
  for (BaksetItem& item : ContentItems) item.Activate(item.Type == type);
}

void MenuBasket::SetParent(platform::Transform* parent) { GetTransform().SetParent(parent, true); }

void MenuBasket::StartMove(float x, float y, float z) { MoveScript->StartMove(Vector3(x, y, z)); }

}  // namespace farm
