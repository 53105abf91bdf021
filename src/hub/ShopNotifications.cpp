/*
 * Compares the coin balance with the prices of the offered items and switches the shop icons to
 * match. ShowIfAvailable does the whole pass: it collects the affordable categories, stores the
 * outcome as a preference flag, then sets the hub icon, the hint and one category icon. Start
 * reads that flag back, and ShopManager::AddCoins repeats the pass after it has changed the
 * balance.
 */
#include "hub/ShopNotifications.h"

#include "hub/FarmManager.h"
#include "hub/ShopItem.h"
#include "platform/core/TypeRegistry.h"
#include "shell/PrefKeys.h"

namespace farm {

FARM_REGISTER_COMPONENT(ShopNotifications);

void ShopCategory::Describe(Schema<ShopCategory>& s) {
  using Self = ShopCategory;
  s.Field("name", &Self::name);
  s.Field("shopItems", &Self::shopItems).Required();
  s.Field("shopItemCategoryNotificationIcon", &Self::shopItemCategoryNotificationIcon).Required();
}

void ShopNotifications::Describe(Schema<ShopNotifications>& s) {
  using Self = ShopNotifications;
  s.Field("farmManager", &Self::farmManager).Required();
  s.Field("mainSceneShopNotificationIcon", &Self::mainSceneShopNotificationIcon).Required();
  s.Field("shopCategories", &Self::shopCategories);
  s.Field("firstPurchaseHint", &Self::firstPurchaseHint);
  s.Method("ShowIfAvailable", &Self::ShowIfAvailable);
  s.Method("DisableAllNotifications", &Self::DisableAllNotifications);
  s.Method("HideMainSceneShopNotification", &Self::HideMainSceneShopNotification);
  s.Method("HideAndReset", &Self::HideAndReset);
}

bool ShopNotifications::AreNotificationsEnabled() const {
  return PrefKeys::ReadFlag(SHOP_NOTIFICATIONS_STATE_SAVE_KEY);
}

void ShopNotifications::SetAreNotificationsEnabled(bool enabled) {
  PrefKeys::WriteFlag(SHOP_NOTIFICATIONS_STATE_SAVE_KEY, enabled);
}

// Icons go off first, so whatever the scene left active does not show. A set flag only leads to a
// fresh check: the category is drawn again, and the flag is cleared if nothing is affordable now.
void ShopNotifications::Start() {
  DisableAllNotifications();
  if (AreNotificationsEnabled()) ShowIfAvailable();
}

// The pointers aim into shopCategories, so they hold only while that vector is not resized.
std::vector<ShopCategory*> ShopNotifications::AffordableCategories() {
  std::vector<ShopCategory*> found;
  const int balance = farmManager->CurrentCoins;
  for (ShopCategory& category : shopCategories) {
    for (auto& handle : category.shopItems) {
      ShopItem* item = &*handle;
      // Produce the shop does not offer counts for nothing.
      if (!item->IsOffered()) continue;
      // Bought state comes from the store even for items never shown yet.
      item->LoadBoughtState();
      // A price equal to the balance counts: with 30 coins an item at 30 qualifies, one at 31 does
      // not. One hit is enough, and the break keeps a category from being listed twice.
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
      ShopItem* item = &*handle;
      if (item->ItemCost <= 0) continue;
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
  mainSceneShopNotificationIcon->SetActive(true);
  if (GameObject* hint = firstPurchaseHint.Get()) hint->SetActive(!AnyPurchase());
  ShopCategory* chosen = available[Random::Range(0, static_cast<int>(available.size()))];
  for (ShopCategory& category : shopCategories) {
    category.shopItemCategoryNotificationIcon->SetActive(&category == chosen);
  }
}

void ShopNotifications::DisableAllNotifications() {
  HideMainSceneShopNotification();
  for (ShopCategory& category : shopCategories) {
    category.shopItemCategoryNotificationIcon->SetActive(false);
  }
}

void ShopNotifications::HideMainSceneShopNotification() {
  mainSceneShopNotificationIcon->SetActive(false);
  if (GameObject* hint = firstPurchaseHint.Get()) hint->SetActive(false);
}

// Clearing the flag keeps the icons off at the next Start; DisableAllNotifications alone would let
// them return.
void ShopNotifications::HideAndReset() {
  SetAreNotificationsEnabled(false);
  DisableAllNotifications();
}

}  // namespace farm
