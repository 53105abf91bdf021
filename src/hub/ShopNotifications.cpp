#include "hub/ShopNotifications.h"

#include "hub/FarmManager.h"
#include "hub/ShopItem.h"
#include "platform/core/TypeRegistry.h"
#include "shell/PrefKeys.h"

namespace farm {

FARM_REGISTER_COMPONENT(ShopNotifications);

void ShopCategory::Describe(Schema<ShopCategory>& s) {
  s.Field("name", &ShopCategory::name)
      .Field("shopItems", &ShopCategory::shopItems)
      .Field("shopItemCategoryNotificationIcon", &ShopCategory::shopItemCategoryNotificationIcon);
}

void ShopNotifications::Describe(Schema<ShopNotifications>& s) {
  s.Field("farmManager", &ShopNotifications::farmManager)
      .Field("mainSceneShopNotificationIcon", &ShopNotifications::mainSceneShopNotificationIcon)
      .Field("shopCategories", &ShopNotifications::shopCategories)
      .Field("firstPurchaseHint", &ShopNotifications::firstPurchaseHint)
      .Method("ShowIfAvailable", &ShopNotifications::ShowIfAvailable)
      .Method("DisableAllNotifications", &ShopNotifications::DisableAllNotifications)
      .Method("HideMainSceneShopNotification", &ShopNotifications::HideMainSceneShopNotification)
      .Method("HideAndReset", &ShopNotifications::HideAndReset);
}

bool ShopNotifications::AreNotificationsEnabled() const {
  return PrefKeys::ReadFlag(SHOP_NOTIFICATIONS_STATE_SAVE_KEY);
}

void ShopNotifications::SetAreNotificationsEnabled(bool enabled) {
  PrefKeys::WriteFlag(SHOP_NOTIFICATIONS_STATE_SAVE_KEY, enabled);
}

void ShopNotifications::Start() {
  DisableAllNotifications();
  if (AreNotificationsEnabled()) ShowIfAvailable();
}

std::vector<ShopCategory*> ShopNotifications::AffordableCategories() {
  std::vector<ShopCategory*> found;
  FarmManager* farm = farmManager.Get();
  const int balance = farm ? farm->CurrentCoins : 0;
  for (ShopCategory& category : shopCategories) {
    for (auto& handle : category.shopItems) {
      ShopItem* item = handle.Get();
      if (!item) continue;
      // Bought state comes from the store even for items never shown yet.
      item->LoadBoughtState();
      if (!item->IsBought && item->ItemCost <= balance) {
        found.push_back(&category);
        break;
      }
    }
  }
  return found;
}

bool ShopNotifications::AnyPurchase() {
  for (ShopCategory& category : shopCategories) {
    for (auto& handle : category.shopItems) {
      ShopItem* item = handle.Get();
      if (!item || item->ItemCost <= 0) continue;
      item->LoadBoughtState();
      if (item->IsBought) return true;
    }
  }
  return false;
}

void ShopNotifications::ShowIfAvailable() {
  std::vector<ShopCategory*> available = AffordableCategories();
  if (available.empty()) {
    SetAreNotificationsEnabled(false);
    DisableAllNotifications();
    return;
  }
  SetAreNotificationsEnabled(true);
  if (GameObject* icon = mainSceneShopNotificationIcon.Get()) icon->SetActive(true);
  if (GameObject* hint = firstPurchaseHint.Get()) hint->SetActive(!AnyPurchase());
  ShopCategory* chosen = available[Random::Range(0, static_cast<int>(available.size()))];
  for (ShopCategory& category : shopCategories) {
    if (GameObject* icon = category.ShopItemCategoryNotificationIcon()) {
      icon->SetActive(&category == chosen);
    }
  }
}

void ShopNotifications::DisableAllNotifications() {
  HideMainSceneShopNotification();
  for (ShopCategory& category : shopCategories) {
    if (GameObject* icon = category.ShopItemCategoryNotificationIcon()) icon->SetActive(false);
  }
}

void ShopNotifications::HideMainSceneShopNotification() {
  if (GameObject* icon = mainSceneShopNotificationIcon.Get()) icon->SetActive(false);
  if (GameObject* hint = firstPurchaseHint.Get()) hint->SetActive(false);
}

void ShopNotifications::HideAndReset() {
  SetAreNotificationsEnabled(false);
  DisableAllNotifications();
}

}  // namespace farm
