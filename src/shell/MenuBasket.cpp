#include "shell/MenuBasket.h"

#include "platform/core/TypeRegistry.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(MenuBasket);

void BaksetItem::Describe(Schema<BaksetItem>& s) {
  s.Field("Type", &BaksetItem::Type).Field("Content", &BaksetItem::Content);
}

void BaksetItem::Activate(bool isActivate) {
  if (GameObject* content = Content.Get()) content->SetActive(isActivate);
}

void MenuBasket::Describe(Schema<MenuBasket>& s) {
  s.Base<Reset>("Reset")
      .Field("MoveScript", &MenuBasket::MoveScript)
      .Field("ContentItems", &MenuBasket::ContentItems)
      .Method("SetItem", &MenuBasket::SetItem)
      .Method("SetParent", &MenuBasket::SetParent)
      .Method("StartMove", &MenuBasket::StartMoveTo);
}

void MenuBasket::SetItem(ShopItemType type) {
  for (BaksetItem& item : ContentItems) item.Activate(item.Type == type);
}

void MenuBasket::SetParent(platform::Transform* parent) { GetTransform().SetParent(parent, true); }

void MenuBasket::StartMove(float x, float y, float z) {
  if (farm::Move* mover = MoveScript.Get()) mover->StartMove(Vector3(x, y, z));
}

}  // namespace farm
