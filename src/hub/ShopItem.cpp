/*
 * Represents one entry of the shop: shows its price and whether it is bought, and hands clicks to
 * the ShopManager. A permanent item's purchase is stored as 1 in the preferences, under a key made
 * from its type and identifier. LoadBoughtState brings that state back and BuyPermanentItem
 * records it; both then switch between the button and the bought sign.
 */
#include "hub/ShopItem.h"

#include "hub/ShopManager.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/TextRenderer.h"
#include "platform/store/PrefStore.h"
#include "platform/ui/UiText.h"
#include "shell/PrefKeys.h"

namespace farm {

FARM_REGISTER_COMPONENT(ShopItem);

void ShopItem::Describe(Schema<ShopItem>& s) {
  using Self = ShopItem;
  s.Field("Text", &Self::Text);
  s.Field("UiText", &Self::UiText);
  s.Field("localizedPriceText", &Self::localizedPriceText);
  s.Field("ShopManager", &Self::ShopManager).Required();
  s.Field("IsPermanent", &Self::IsPermanent);
  s.Field("Identifier", &Self::Identifier);
  s.Field("ItemCost", &Self::ItemCost);
  s.Field("Type", &Self::Type);
  s.Field("Button", &Self::Button);
  s.Field("BoughtSign", &Self::BoughtSign);
  s.Field("Sign", &Self::Sign);
  s.Field("IsBought", &Self::IsBought);
  s.Method("OnClick", &Self::OnClick);
  s.Method("UpdateText", &Self::UpdateText);
}

std::string ShopItem::PrefKey() const { return PrefKeys::ShopItem(Type, Identifier); }

// Only these five types have a place on the farm; for the rest the result is empty, so callers
// must test it.
std::optional<FarmItemType> ShopItem::FarmSlot() const {
  switch (Type) {
    case ShopItemType::Fence:
      return FarmItemType::Fence;
    case ShopItemType::FarmHay:
      return FarmItemType::Hay;
    case ShopItemType::House:
      return FarmItemType::House;
    case ShopItemType::Road:
      return FarmItemType::Road;
    case ShopItemType::Background:
      return FarmItemType::Background;
    default:
      return std::nullopt;
  }
}

// Relies on the enum's order: a type counts as produce when its value lies from Carrot to Wool,
// both included, so a new produce type has to be added between them.
bool ShopItem::IsProduce() const {
  const int t = static_cast<int>(Type);
  return t >= static_cast<int>(ShopItemType::Carrot) && t <= static_cast<int>(ShopItemType::Wool);
}

bool ShopItem::IsOffered() const {
  if (!IsProduce()) return true;
  farm::ShopManager* shop = ShopManager.Get();
  // Produce with no shop to ask counts as not offered.
  return shop && shop->IsProduceListed(Type);
}

void ShopItem::Start() {
  LoadBoughtState();
  UpdateText();
}

void ShopItem::LoadBoughtState() {
  // The state is loaded once; if a caller did it before Start, the call in Start changes nothing.
  if (loaded_) return;
  loaded_ = true;
  if (!IsPermanent) return;
  // An item already marked as bought in its own data is written to the store as bought, without
  // looking at what was stored.
  if (IsBought) {
    BuyPermanentItem();
  } else {
    IsBought = PrefStore::Instance().GetInt(PrefKey(), 0) == 1;
    ShowBought(IsBought);
  }
}

void ShopItem::ShowBought(bool bought) {
  if (GameObject* button = Button.Get()) button->SetActive(!bought);
  if (GameObject* sign = BoughtSign.Get()) sign->SetActive(bought);
}

void ShopItem::BuyPermanentItem() {
  // Marks the state as loaded, so that a later LoadBoughtState does not read the store again.
  loaded_ = true;
  IsBought = true;
  PrefStore::Instance().SetInt(PrefKey(), 1);
  ShowBought(true);
}

void ShopItem::UpdateText() {
  if (platform::TextRenderer* text = Text.Get()) {
    // For a cost of 100, a coin item reads "Buy 100 coins" here and "100 " plus Sign in the UiText
    // below; any other type reads "100" here and leaves the UiText alone.
    text->SetText(Type == ShopItemType::Coin ? "Buy " + std::to_string(ItemCost) + " coins"
                                             : std::to_string(ItemCost));
  }
  if (platform::UiText* ui = UiText.Get()) {
    if (Type == ShopItemType::Coin) ui->SetText(std::to_string(ItemCost) + " " + Sign);
  }
  if (platform::TextRenderer* price = localizedPriceText.Get()) {
    // Only identifier 1 gets this label; other items keep the text they have.
    if (Identifier == 1) price->SetText("Watch Ad");
  }
}

void ShopItem::OnClick() { ShopManager->BuyItem(this); }

void ShopItem::OnPointerClick(PointerEventData&) { OnClick(); }

}  // namespace farm
