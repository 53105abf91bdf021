/*
 * Checks that the shop offers just the produce whose mini-game the scene holder lists, and that
 * buying follows the same rule. The fixture puts five produce items on two pages; List fills the
 * holder's list, and the opened shop then hides the rest and moves the offered items together.
 * Each test calls List before it opens the shop, since the layout depends on it. Purchases are
 * checked from both ends: an item that is not offered costs nothing, and a listed game that fails
 * to load gives its price back.
 */
#include <string>
#include <tuple>
#include <vector>

#include "ShopFixture.h"
#include "hub/ShopNotifications.h"
#include "shell/Fade.h"
#include "shell/SceneHolder.h"

namespace farm {
namespace {

using testing::ShopTest;

// Produce pages as the hub lays them out: three items a row 0.46 apart on page 1, two on page 2
// (the last page), and a scene holder listing the mini-games of a case.
class ProduceOfferTest : public ShopTest {
 protected:
  ProduceOfferTest() {
    const std::vector<std::pair<ShopItemType, int>> produce = {{ShopItemType::Carrot, 1},
                                                               {ShopItemType::Apple, 1},
                                                               {ShopItemType::Tomatoes, 1},
                                                               {ShopItemType::Milk, 2},
                                                               {ShopItemType::Eggs, 2}};
    // Indexed by page number, so entry 0 stays unused: the produce starts on page 1.
    int onPage[3] = {0, 0, 0};
    for (auto [type, page] : produce) {
      ShopItem* item = MakeItem(ShopItemName(type), type, 0, 15, page);
      // Rows are centred on x = 0: three items stand at -0.46, 0 and 0.46, two at -0.23 and 0.23.
      const float x = page == 1 ? -0.46f + 0.46f * onPage[1] : -0.23f + 0.46f * onPage[2];
      item->GetTransform().SetLocalPosition({x, -0.1f, -0.1f});
      ++onPage[page];
      items.push_back(item);
    }
    // Left inactive, since its list of games is enough for the layouts; the test that really opens
    // a mini-game sets the managers and the fade and switches it on itself.
    GameObject* g = Make("SceneHolder", nullptr, false);
    holder = g->AddComponent<SceneHolder>();
    shop->SceneHolder = holder;
  }
  // Lists one mini-game per produce given (not loaded: only their scene files are known).
  void List(const std::vector<ShopItemType>& types) {
    for (ShopItemType type : types) {
      SceneHolderItem entry;
      entry.type = type;
      entry.game = ShopItemName(type);
      entry.file = "scenes/" + entry.game + "/" + entry.game + ".json";
      holder->Scenes.push_back(entry);
    }
  }
  // Gives null for a type outside the five made in the constructor.
  ShopItem* Item(ShopItemType type) {
    for (ShopItem* i : items) {
      if (i->Type == type) return i;
    }
    return nullptr;
  }

  std::vector<ShopItem*> items;
  SceneHolder* holder = nullptr;
};

struct OfferCase {
  const char* name;
  std::vector<ShopItemType> listed;
  // The offered items in order, with the page and local x each ends on.
  std::vector<std::tuple<ShopItemType, int, float>> shown;
  // Pages left in the shop, counting page 0, which holds no produce.
  size_t pages;
};

class ProduceOfferCases : public ProduceOfferTest,
                          public ::testing::WithParamInterface<OfferCase> {};

TEST_P(ProduceOfferCases, OnlyListedProduceIsOfferedClosedUpOnItsPages) {
  const OfferCase& c = GetParam();
  List(c.listed);
  OpenShop(1);
  for (ShopItem* item : items) {
    // Stays false for an item the case does not name; that item must then be both inactive and not
    // offered, and its position no longer matters.
    bool shown = false;
    for (auto& [type, page, x] : c.shown) {
      if (type != item->Type) continue;
      shown = true;
      EXPECT_EQ(item->Owner().Parent(), shop->Contents[page]->GetGameObject())
          << item->Owner().Name;
      EXPECT_NEAR(item->GetTransform().LocalPosition().x, x, 1e-4f) << item->Owner().Name;
      EXPECT_NEAR(item->GetTransform().LocalPosition().y, -0.1f, 1e-4f);
    }
    EXPECT_EQ(item->Owner().ActiveSelf(), shown) << item->Owner().Name;
    EXPECT_EQ(item->IsOffered(), shown) << item->Owner().Name;
  }
  EXPECT_EQ(shop->Contents.size(), c.pages) << "a produce page left empty at the end goes";
}

INSTANTIATE_TEST_SUITE_P(
    Lists, ProduceOfferCases,
    ::testing::Values(
        OfferCase{"carrots_alone", {ShopItemType::Carrot}, {{ShopItemType::Carrot, 1, 0}}, 2},
        OfferCase{"two_games",
                  {ShopItemType::Carrot, ShopItemType::Milk},
                  {{ShopItemType::Carrot, 1, -0.23f}, {ShopItemType::Milk, 1, 0.23f}},
                  2},
        OfferCase{
            "four_games_fill_the_first_page_first",
            {ShopItemType::Carrot, ShopItemType::Apple, ShopItemType::Tomatoes, ShopItemType::Eggs},
            {{ShopItemType::Carrot, 1, -0.46f},
             {ShopItemType::Apple, 1, 0},
             {ShopItemType::Tomatoes, 1, 0.46f},
             {ShopItemType::Eggs, 2, 0}},
            3},
        OfferCase{"every_game",
                  {ShopItemType::Carrot, ShopItemType::Apple, ShopItemType::Tomatoes,
                   ShopItemType::Milk, ShopItemType::Eggs},
                  {{ShopItemType::Carrot, 1, -0.46f},
                   {ShopItemType::Apple, 1, 0},
                   {ShopItemType::Tomatoes, 1, 0.46f},
                   {ShopItemType::Milk, 2, -0.23f},
                   {ShopItemType::Eggs, 2, 0.23f}},
                  3},
        OfferCase{"no_game", {}, {}, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ProduceOfferTest, ProduceThatIsNotOfferedTakesNoCoinAndCountsForNoBadge) {
  List({ShopItemType::Carrot});
  GameObject* n = Make("Notifications");
  auto* notifications = n->AddComponent<ShopNotifications>();
  notifications->farmManager = farm;
  notifications->mainSceneShopNotificationIcon = Make("Icon", n, false);
  ShopCategory produce;
  produce.name = "Produce";
  produce.shopItems = {Item(ShopItemType::Apple), Item(ShopItemType::Milk)};
  produce.shopItemCategoryNotificationIcon = Make("ProduceIcon", n, false);
  notifications->shopCategories.push_back(produce);
  // Enough for either item at 15, so the empty list of categories comes from what is offered and
  // not from the balance.
  farm->CurrentCoins = 100;
  EXPECT_TRUE(notifications->AffordableCategories().empty())
      << "produce the shop does not offer is nothing to buy";
  OpenShop(1);
  shop->BuyItem(Item(ShopItemType::Apple));
  EXPECT_EQ(farm->CurrentCoins, 100);
  EXPECT_EQ(Pref("Coins"), 100);
  EXPECT_FALSE(holder->blockSceneChange) << "nothing opens";
}

// A listed game whose scene file cannot be loaded when the purchase opens it: the child stays in
// the hub and keeps the coins.
TEST_F(ProduceOfferTest, ThePriceComesBackWhenTheGameCannotBeLoaded) {
  List({ShopItemType::Carrot});
  holder->ShopManager = shop;
  holder->FarmManager = farm;
  auto* fade = Make("Fade")->AddComponent<Fade>();
  fade->FadeSpeed = 0.8f;
  fade->RaycastBlock = Make("Blocker", fade->GetGameObject(), false);
  holder->Fade = fade;
  // Switched on last, once the managers and the fade it works with are in place.
  holder->Owner().SetActive(true);
  RunFor(1.3);
  farm->CurrentCoins = 100;
  OpenShop(1);
  // Recording starts after the setup, so the error found below belongs to this purchase.
  testing::LogRecorder log;
  shop->BuyItem(Item(ShopItemType::Carrot));
  // The price goes at once, 100 - 15 = 85, and the failed load shows up later. It has to return
  // the 15 to the balance and to the store, and also lift the block on scene changes, because
  // produce cannot open its game while that block is on.
  EXPECT_EQ(farm->CurrentCoins, 85) << "paid when the opening starts";
  RunFor(3);
  EXPECT_EQ(farm->CurrentCoins, 100);
  EXPECT_EQ(Pref("Coins"), 100);
  EXPECT_FALSE(holder->blockSceneChange);
  EXPECT_TRUE(log.Has("scenes/Carrot/Carrot.json", LogLevel::Error));
}

}  // namespace
}  // namespace farm
