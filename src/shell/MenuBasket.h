#pragma once
#include <vector>

#include "shell/Reset.h"

namespace farm {

class Move;

// One produce picture of the hub basket.
struct BaksetItem {
  ShopItemType Type = ShopItemType::Carrot;
  Handle<GameObject> Content;

  void Activate(bool isActivate);
  static void Describe(Schema<BaksetItem>& s);
};

// The hub basket: shows the produce of the finished mini-game and walks next to the character.
class MenuBasket : public Reset {
 public:
  Handle<farm::Move> MoveScript;
  std::vector<BaksetItem> ContentItems;

  // Shows the entries of that type and hides the others.
  void SetItem(ShopItemType type);
  // Keeps the basket's world placement.
  void SetParent(platform::Transform* parent);
  void StartMove(float x, float y, float z);

  static void Describe(Schema<MenuBasket>& s);

 private:
  void StartMoveTo(Vector3 position) { StartMove(position.x, position.y, position.z); }
};

}  // namespace farm
