#pragma once
#include <optional>
#include <string>

#include "platform/core/PointerEventData.h"
#include "shell/SharedTypes.h"

namespace platform {
class TextRenderer;
class UiText;
}  // namespace platform

namespace farm {

class ShopManager;

// One item of a shop page. A tap buys it through its shop. Decorations are permanent: bought
// once, remembered under "Shop_<type>_<identifier>", free to choose again.
class ShopItem : public Component, public IPointerClickHandler {
 public:
  // Optional, each: the price label, and the two labels of coin offers.
  Handle<platform::TextRenderer> Text;
  Handle<platform::UiText> UiText;
  Handle<platform::TextRenderer> localizedPriceText;
  Handle<farm::ShopManager> ShopManager;
  bool IsPermanent = false;
  // Decorations: the farm slot's sprite index. The rewarded-ad coin offer: 1.
  int Identifier = 0;
  int ItemCost = 0;
  ShopItemType Type = ShopItemType::Coin;
  // Optional (coin offers have none): the buy button (price tag), hidden once bought.
  Handle<GameObject> Button;
  // Optional: shown instead of the button once bought.
  Handle<GameObject> BoughtSign;
  std::string Sign;
  bool IsBought = false;

  void OnClick();
  void OnPointerClick(PointerEventData& eventData) override;
  // Marks it bought, stores that and hides the button.
  void BuyPermanentItem();
  void UpdateText();
  // Reads the bought state once, whether or not the item has been shown yet.
  void LoadBoughtState();

  std::string PrefKey() const;
  // The farm slot a decoration goes on; none for produce and coins.
  std::optional<FarmItemType> FarmSlot() const;
  bool IsDecoration() const { return FarmSlot().has_value(); }
  // Carrot to Wool: opens the mini-game of that produce.
  bool IsProduce() const;
  // Whether the child is offered it: produce only while its mini-game is listed.
  bool IsOffered() const;

  void Start() override;

  static void Describe(Schema<ShopItem>& s);

 private:
  void ShowBought(bool bought);
  bool loaded_ = false;
};

}  // namespace farm
