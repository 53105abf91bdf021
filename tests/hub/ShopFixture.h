#pragma once
#include "HubFixture.h"

namespace farm::testing {

// A shop with three pages over a farm manager, as the hub scene builds it: the shop manager on
// an object that stays active, its Parent shown only while the shop is open.
class ShopTest : public HubTest {
 protected:
  ShopTest() {
    GameObject* farmObject = Make("FarmManager");
    farm = farmObject->AddComponent<FarmManager>();
    farm->MainSceneCoinsText = MakeText("HubCoins");

    GameObject* root = Make("Shop");
    shop = root->AddComponent<ShopManager>();
    shop->farmManager = farm;
    farm->ShopManager = shop;
    parent = Make("Parent", root, false);
    shop->Parent = &parent->GetTransform();
    shop->Background = MakeDim("Dim", parent);
    shop->Shop = MakePanel("Panel", parent, {0, 0, 0}, {0, -3, 0});
    shop->BuyCoinsScreenBackground = MakeDim("CoinsDim", parent, false);
    shop->BuyCoinsScreen = MakePanel("CoinsPanel", parent, {0, 0, 0}, {0, 3, 0});
    GameObject* container = Make("Container", shop->Shop->GetGameObject());
    shop->Container = &container->GetTransform();
    for (int i = 0; i < 3; ++i) {
      GameObject* page = Make("Page" + std::to_string(i), container, false);
      page->GetTransform().SetLocalPosition({2.5f * i, 0, 0});
      shop->Contents.push_back(&page->GetTransform());
    }
    // Notifications without categories: nothing to show.
    auto* notes = Make("Notifications")->AddComponent<ShopNotifications>();
    notes->farmManager = farm;
    notes->mainSceneShopNotificationIcon = Make("NotificationIcon", nullptr, false);
    shop->shopNotifications = notes;
    farm->shopNotifications = notes;
    Frame();
  }

  // An item of `type` on page `page`, with a price tag as its button.
  ShopItem* MakeItem(const std::string& name, ShopItemType type, int identifier, int cost,
                     int page = 0) {
    GameObject* g = Make(name, shop->Contents[page]->GetGameObject());
    auto* item = g->AddComponent<ShopItem>();
    item->ShopManager = shop;
    item->Type = type;
    item->Identifier = identifier;
    item->ItemCost = cost;
    item->IsPermanent = item->IsDecoration();
    item->Button = Make(name + "Price", g);
    return item;
  }

  // Opens the shop on `page` and waits until the opening is over.
  void OpenShop(int page = 0) {
    shop->ChangeContent(page);
    RunFor(2.05);
  }
  bool Shown() const { return parent->ActiveSelf(); }
  bool PageActive(int i) const { return shop->Contents[i]->Owner().ActiveSelf(); }

  FarmManager* farm = nullptr;
  ShopManager* shop = nullptr;
  GameObject* parent = nullptr;
};

}  // namespace farm::testing
