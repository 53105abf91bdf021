#pragma once
#include <string>
#include <vector>

#include "shell/PrefKeys.h"
#include "shell/SharedTypes.h"

namespace farm {

class FarmManager;
class ShopItem;

// One shop category with its notification icon.
struct ShopCategory {
  std::string name;
  std::vector<Handle<ShopItem>> shopItems;
  Handle<GameObject> shopItemCategoryNotificationIcon;

  const std::vector<Handle<ShopItem>>& ShopItems() const { return shopItems; }
  GameObject* ShopItemCategoryNotificationIcon() const {
    return shopItemCategoryNotificationIcon.Get();
  }

  static void Describe(Schema<ShopCategory>& s);
};

// After coins are earned: an icon on the hub's shop button and on one category that holds
// something the child can now afford. The state survives restarts.
class ShopNotifications : public Component {
 public:
  static constexpr const char* SHOP_NOTIFICATIONS_STATE_SAVE_KEY = PrefKeys::ShopNotificationsState;

  Handle<FarmManager> farmManager;
  Handle<GameObject> mainSceneShopNotificationIcon;
  std::vector<ShopCategory> shopCategories;
  // Optional: a hand pointing at the shop button, shown with the notifications until the
  // first purchase.
  Handle<GameObject> firstPurchaseHint;

  bool AreNotificationsEnabled() const;
  void SetAreNotificationsEnabled(bool enabled);

  // Shows the icons when something not bought is affordable (one category at random), else
  // turns notifications off.
  void ShowIfAvailable();
  void DisableAllNotifications();
  void HideMainSceneShopNotification();
  void HideAndReset();

  // The categories with an affordable item not bought yet, in order.
  std::vector<ShopCategory*> AffordableCategories();
  // Something with a price has been bought.
  bool AnyPurchase();

  void Start() override;

  static void Describe(Schema<ShopNotifications>& s);
};

}  // namespace farm
