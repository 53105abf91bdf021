/*
 * Checks which shop icons light up for a given coin balance, set of owned items and stored on/off
 * state. The notifications object starts inactive, so a test can store purchases or the state
 * before Wake runs the first frame, which reads that state. Afterwards ShowIfAvailable, coin
 * grants, a purchase or a page request changes the icons, and Icons and CategoriesShown read them
 * back. The balance itself lives in the farm, which the notifications object is linked to.
 */
#include "ShopFixture.h"

namespace farm {
namespace {

using testing::ShopTest;

// Three categories of two decorations each (prices 10 and 30), and the hub icon.
class NotificationsTest : public ShopTest {
 protected:
  NotificationsTest() {
    GameObject* g = Make("ShopNotifications", nullptr, false);
    notes = g->AddComponent<ShopNotifications>();
    notes->farmManager = farm;
    // Starts active, so a test that expects it hidden proves that the code turned it off.
    hubIcon = Make("HubIcon", nullptr, true);
    notes->mainSceneShopNotificationIcon = hubIcon;
    // Tests rely on this order: Icons lists the hub first, then Fence, House and Road, and
    // shopCategories[2] is Road.
    const ShopItemType types[] = {ShopItemType::Fence, ShopItemType::House, ShopItemType::Road};
    for (int c = 0; c < 3; ++c) {
      ShopCategory category;
      category.name = ShopItemName(types[c]);
      for (int i = 0; i < 2; ++i) {
        // On pages that have never been shown: their first frame has not run.
        ShopItem* item =
            MakeItem(category.name + std::to_string(i), types[c], i + 1, i == 0 ? 10 : 30, c);
        category.shopItems.push_back(item);
      }
      category.shopItemCategoryNotificationIcon = Make(category.name + "Icon");
      notes->shopCategories.push_back(category);
    }
    shop->shopNotifications = notes;
  }
  void Wake() {
    notes->Owner().SetActive(true);
    Frame();
  }
  std::vector<bool> Icons() const {
    std::vector<bool> out{hubIcon->ActiveSelf()};
    for (auto& c : notes->shopCategories)
      out.push_back(c.ShopItemCategoryNotificationIcon()->ActiveSelf());
    return out;
  }
  // Adds each flag as 0 or 1 and leaves out the hub icon, so a test can require one lit category
  // without knowing which was chosen.
  int CategoriesShown() const {
    int n = 0;
    for (auto& c : notes->shopCategories) n += c.ShopItemCategoryNotificationIcon()->ActiveSelf();
    return n;
  }

  ShopNotifications* notes = nullptr;
  GameObject* hubIcon = nullptr;
};

TEST_F(NotificationsTest, OwnedItemsStoredBeforeTheShopWasShownNeverCount) {
  // Fence and house bought in an earlier run: only the road is left at this price.
  PrefStore::Instance().SetInt("Shop_Fence_One", 1);
  PrefStore::Instance().SetInt("Shop_House_One", 1);
  Wake();
  farm->CurrentCoins = 10;
  // Repeated because the chosen category may change from call to call; a single pass could land on
  // Road by luck even if owned items were counted.
  for (int i = 0; i < 10; ++i) {
    notes->ShowIfAvailable();
    EXPECT_EQ(Icons(), (std::vector<bool>{true, false, false, true}));
  }
  EXPECT_EQ(Pref("shop_notifications_state"), 1);
}

TEST_F(NotificationsTest, TheFirstPurchaseHintShowsWithTheIconsUntilSomethingIsBought) {
  GameObject* hint = Make("Hint", nullptr, false);
  notes->firstPurchaseHint = hint;
  Wake();
  farm->CurrentCoins = 10;
  notes->ShowIfAvailable();
  EXPECT_TRUE(hint->ActiveSelf());
  notes->HideMainSceneShopNotification();
  EXPECT_FALSE(hint->ActiveSelf()) << "it goes with the shop button's icon";

  // Makes the item owned but leaves the balance alone: the hub icon lights up again below, which
  // still takes the 10 coins for Fence or House.
  notes->shopCategories[2].shopItems[0]->BuyPermanentItem();
  notes->ShowIfAvailable();
  EXPECT_TRUE(hubIcon->ActiveSelf());
  EXPECT_FALSE(hint->ActiveSelf()) << "only until the first purchase";
}

TEST_F(NotificationsTest, NothingAffordableTurnsNotificationsOffAndHidesEveryIcon) {
  Wake();
  // Switched on first, so that the 0 checked at the end comes from ShowIfAvailable; 9 coins is one
  // short of the cheapest price.
  notes->SetAreNotificationsEnabled(true);
  farm->CurrentCoins = 9;
  notes->ShowIfAvailable();
  EXPECT_EQ(Icons(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(Pref("shop_notifications_state"), 0);
}

TEST_F(NotificationsTest, ExactlyEnoughCoinsShowOneCategoryAndEachGrantMayMoveIt) {
  Wake();
  farm->CurrentCoins = 10;
  std::vector<bool> seen(3, false);
  // Enough rounds for each category to turn up: with an even draw among three, a given one is
  // missed 40 times in a row with chance (2/3)^40, about 1 in 11 million.
  for (int i = 0; i < 40; ++i) {
    notes->ShowIfAvailable();
    EXPECT_TRUE(hubIcon->ActiveSelf());
    ASSERT_EQ(CategoriesShown(), 1);
    for (int c = 0; c < 3; ++c)
      seen[c] =
          seen[c] || notes->shopCategories[c].ShopItemCategoryNotificationIcon()->ActiveSelf();
  }
  EXPECT_EQ(seen, (std::vector<bool>{true, true, true}));
}

TEST_F(NotificationsTest, TheStoredStateRebuildsTheIconsAtStart) {
  farm->CurrentCoins = 30;
  // Has to be stored before Wake, since the state is read in the first frame.
  PrefStore::Instance().SetInt("shop_notifications_state", 1);
  Wake();
  EXPECT_TRUE(hubIcon->ActiveSelf());
  EXPECT_EQ(CategoriesShown(), 1);
}

TEST_F(NotificationsTest, WithTheStateOffTheStartHidesEveryIcon) {
  // Enough for every item, so the icons stay hidden because of the unset state and not for lack of
  // coins.
  farm->CurrentCoins = 30;
  Wake();
  EXPECT_EQ(Icons(), (std::vector<bool>{false, false, false, false}));
}

TEST_F(NotificationsTest, EveryCoinGrantOfTheShopRecomputesTheIcons) {
  Wake();
  shop->AddCoins(10);
  EXPECT_TRUE(hubIcon->ActiveSelf());
  shop->Get100Coins();
  Frame();
  EXPECT_EQ(farm->CurrentCoins, 110);
  EXPECT_TRUE(hubIcon->ActiveSelf());
}

TEST_F(NotificationsTest, RequestingAShopPageTurnsThemOff) {
  Wake();
  // The page request goes through the farm and not the shop, so the farm needs its own link to the
  // notifications.
  farm->shopNotifications = notes;
  shop->AddCoins(30);
  farm->OnRewardShopClick(1);
  EXPECT_EQ(Icons(), (std::vector<bool>{false, false, false, false}));
  EXPECT_EQ(Pref("shop_notifications_state"), 0);
}

}  // namespace
}  // namespace farm
