/*
 * Buys items through the shop manager and calls its reward handlers, then follows the effect
 * through the balance, the stored values, the farm, the sounds, the analytics and the mini-games.
 * Decorations are paid once and kept, produce is paid for each time and opens a mini-game, and the
 * coin offer shows a rewarded ad whose grant waits for the next frame. The fixture has a fence at
 * 20 and hay and carrots at 15. Tests that buy produce call MakeSceneHolder first, which also sets
 * 100 coins and opens the shop on the produce page.
 */
#include <climits>

#include "ShopFixture.h"
#include "analytics/AnalyticsController.h"
#include "shell/Character.h"
#include "shell/Fade.h"
#include "shell/SceneHolder.h"

namespace farm {
namespace {

using testing::FakeAds;
using testing::ShopTest;

// Records the names of the events it is given.
class EventSink : public AnalyticsEvents {
 public:
  std::vector<std::string> names;
  bool Ready() const override { return true; }
  void Initialize() override {}
  void LogEvent(const std::string& eventName, const AnalyticsParameters*) override {
    names.push_back(eventName);
  }
};

class PurchaseTest : public ShopTest {
 protected:
  PurchaseTest() {
    for (FarmItemType type : {FarmItemType::Fence, FarmItemType::House}) {
      FarmItem slot;
      slot.Type = type;
      slot.SpriteRenderer = Make(FarmItemName(type))->AddComponent<SpriteRenderer>();
      // The picture's number is the item's identifier, so the fence with identifier 2 shows v2
      // once bought.
      for (int i = 0; i < 4; ++i) slot.Sprites.push_back(SpriteRef("v" + std::to_string(i)));
      farm->FarmItems.push_back(slot);
    }
    // push_back stored copies, so the slots are initialised by reference where they stand in the
    // list, after the last one is in.
    for (FarmItem& slot : farm->FarmItems) slot.Initialize();
    fence = MakeItem("Fence2", ShopItemType::Fence, 2, 20, 1);
    hay = MakeItem("Hay", ShopItemType::Hay, 0, 15, 2);
    carrot = MakeItem("Carrot", ShopItemType::Carrot, 0, 15, 2);
    Frame();
    GameObject* analytics = Make("Analytics");
    events = analytics->AddComponent<EventSink>();
    analytics->AddComponent<AnalyticsController>()->analyticsEvents.push_back(events);
  }

  // A scene holder with the carrots mini-game and one other, each with a hub character; the
  // other one is chosen and waits in the hub.
  SceneHolder* MakeSceneHolder() {
    GameObject* g = Make("SceneHolder", nullptr, false);
    holder = g->AddComponent<SceneHolder>();
    holder->ShopManager = shop;
    holder->FarmManager = farm;
    for (ShopItemType type : {ShopItemType::Carrot, ShopItemType::Apple}) {
      SceneHolderItem entry;
      entry.type = type;
      entry.scene = Make(ShopItemName(type) + "Game", nullptr, false);
      entry.character = MakeCharacter(ShopItemName(type) + "Character");
      holder->Scenes.push_back(entry);
    }
    shop->SceneHolder = holder;
    WireSceneHolder(holder);
    g->SetActive(true);
    // The apple game is chosen because the tests buy carrots: a switch of the current scene, or
    // its absence, can then be seen.
    SceneHolderItem apple = holder->Scenes[1];
    holder->SetCurrentScene(apple);
    farm->CurrentCoins = 100;
    OpenShop(2);
    return holder;
  }
  int Coins() const { return farm->CurrentCoins; }

  ShopItem* fence = nullptr;
  ShopItem* hay = nullptr;
  ShopItem* carrot = nullptr;
  EventSink* events = nullptr;
  SceneHolder* holder = nullptr;
};

TEST_F(PurchaseTest, ADecorationIsPaidOnceKeptAndPutOnTheFarm) {
  farm->CurrentCoins = 50;
  OpenShop(1);
  shop->BuyItem(fence);
  EXPECT_EQ(Coins(), 30);
  EXPECT_EQ(Pref("Coins"), 30);
  // The shop closes with its sound at once; the purchase sound goes on beside it.
  EXPECT_EQ(OnUi0(), "CloseMenuSound");
  EXPECT_EQ(OnUi4(), "WhenBuyCouns_MainSound");
  EXPECT_TRUE(sounds->AudioSources[4]->IsPlaying());
  EXPECT_TRUE(fence->IsBought);
  EXPECT_EQ(Pref("Shop_Fence_Two"), 1);
  EXPECT_FALSE(fence->Button->ActiveSelf());
  EXPECT_EQ(farm->Slot(FarmItemType::Fence)->SpriteRenderer->Sprite.Name(), "v2");
  EXPECT_EQ(Pref("Fence"), 2);
  EXPECT_EQ(events->names, (std::vector<std::string>{"Fence_2"}));

  RunFor(1.5);
  // Stopped by hand, so the purchase sound of the first buy cannot be taken for one of the second.
  sounds->AudioSources[4]->Stop();
  OpenShop(1);
  shop->BuyItem(fence);
  EXPECT_EQ(Coins(), 30) << "chosen again for free";
  EXPECT_NE(OnUi4(), "WhenBuyCouns_MainSound");
  // Choosing an owned decoration again costs nothing but is still reported, with the same event
  // name.
  EXPECT_EQ(events->names, (std::vector<std::string>{"Fence_2", "Fence_2"}));
}

// The game writes what a frame changed in one file at the frame's end: a purchase and the
// coins it costs are never written apart, so a kill can lose neither one alone.
struct OneWriteCase {
  const char* name;
  bool decoration;  // else produce
  int coins;
};

class PurchaseWriteTest : public PurchaseTest, public ::testing::WithParamInterface<OneWriteCase> {
 protected:
  // The store is shared between tests, so the mode is put back here, where it happens even if an
  // ASSERT ends the test early.
  ~PurchaseWriteTest() override { PrefStore::Instance().SetDeferred(false); }
};

TEST_P(PurchaseWriteTest, APurchaseAndItsPaymentReachTheDiskInOneWrite) {
  const OneWriteCase& c = GetParam();
  PrefStore& prefs = PrefStore::Instance();
  prefs.SetDeferred(true);
  MakeSceneHolder();
  // Flushes what the setup changed. The count taken below then starts from a store with nothing
  // waiting, and the purchase alone accounts for the next write.
  prefs.Commit();
  ASSERT_TRUE(prefs.WaitForWrites());
  const uint64_t writes = prefs.Stats().writes;

  shop->BuyItem(c.decoration ? fence : carrot);
  EXPECT_EQ(Coins(), c.coins);
  EXPECT_EQ(prefs.Stats().writes, writes) << "nothing is written before the frame's end";
  prefs.Commit();
  ASSERT_TRUE(prefs.WaitForWrites());
  EXPECT_EQ(prefs.Stats().writes, writes + 1);
  // A second store opened on the same folder reads what is really on disk, while the shared one
  // also knows values not yet written. The defaults differ from the expected values, so a missing
  // key fails the test.
  PrefStore disk;
  ASSERT_TRUE(disk.Open(platform::testing::TestDataFolder()));
  EXPECT_EQ(disk.GetInt("Coins", -1), c.coins);
  if (c.decoration) {
    EXPECT_EQ(disk.GetInt("Shop_Fence_Two", 0), 1);
    EXPECT_EQ(disk.GetInt("Fence", -1), 2);
  }
}

// Both start from the 100 coins of MakeSceneHolder: 100 - 20 = 80 for the fence, 100 - 15 = 85 for
// the carrots. The fence sits on page 1 while page 2 is open, which does not keep BuyItem from
// selling it.
INSTANTIATE_TEST_SUITE_P(Purchases, PurchaseWriteTest,
                         ::testing::Values(OneWriteCase{"decoration", true, 80},
                                           OneWriteCase{"produce", false, 85}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseTest, TooFewCoinsOpenTheCoinsPanelAndChangeNothingElse) {
  // One coin short of the fence's price of 20.
  farm->CurrentCoins = 19;
  OpenShop(1);
  shop->BuyItem(fence);
  EXPECT_TRUE(shop->IsBuyCoinsScreenOpen());
  EXPECT_EQ(Coins(), 19);
  EXPECT_FALSE(fence->IsBought);
  EXPECT_FALSE(PrefStore::Instance().HasKey("Shop_Fence_Two"));
  EXPECT_TRUE(events->names.empty());
}

TEST_F(PurchaseTest, ADecorationBoughtWhileInputIsBlockedIsNeitherPaidNorMarked) {
  farm->CurrentCoins = 50;
  OpenShop(1);
  // 50 coins cover the price of 20, so the block alone stands in the way. Payment, mark, stored
  // key and farm picture have to be refused together, or the child would lose coins for nothing or
  // get a fence for free.
  GameManager::BlockInput();
  shop->BuyItem(fence);
  EXPECT_EQ(Coins(), 50);
  EXPECT_FALSE(fence->IsBought);
  EXPECT_FALSE(PrefStore::Instance().HasKey("Shop_Fence_Two"));
  EXPECT_EQ(farm->Slot(FarmItemType::Fence)->SpriteRenderer->Sprite.Name(), "v0");
}

TEST_F(PurchaseTest, ProduceOpensItsMiniGameAndCostsItsPriceEveryTime) {
  MakeSceneHolder();
  shop->BuyItem(carrot);
  EXPECT_EQ(Coins(), 85);
  EXPECT_TRUE(holder->blockSceneChange);
  EXPECT_EQ(holder->CurrentScene().Type(), ShopItemType::Carrot);
  RunFor(1.3);
  EXPECT_TRUE(holder->Scenes[0].Scene()->ActiveSelf()) << "behind the fade";
  EXPECT_FALSE(carrot->IsBought);

  RunFor(1.3);
  // The game is not played to its end here; both locks are lifted by hand so that the shop can
  // open and sell again.
  holder->blockSceneChange = false;
  GameManager::UnblockInput();
  OpenShop(2);
  shop->BuyItem(carrot);
  EXPECT_EQ(Coins(), 70) << "produce is never kept";
}

struct NoGameCase {
  const char* name;
  bool sceneChangeBlocked;
  bool hay;  // produce without a mini-game
};

class ProduceWithoutGameTest : public PurchaseTest,
                               public ::testing::WithParamInterface<NoGameCase> {};

// The carrots have a game but the holder is busy; the hay has no game at all. Either way the 100
// coins stay, no purchase sound plays and the apple game remains the chosen one.
TEST_P(ProduceWithoutGameTest, CostsNothingAndLeavesTheChosenMiniGameAlone) {
  const NoGameCase& c = GetParam();
  MakeSceneHolder();
  holder->blockSceneChange = c.sceneChangeBlocked;
  shop->BuyItem(c.hay ? hay : carrot);
  EXPECT_EQ(Coins(), 100);
  EXPECT_EQ(Pref("Coins"), 100);
  EXPECT_NE(OnUi4(), "WhenBuyCouns_MainSound");
  EXPECT_EQ(holder->CurrentScene().Type(), ShopItemType::Apple);
}

INSTANTIATE_TEST_SUITE_P(Produce, ProduceWithoutGameTest,
                         ::testing::Values(NoGameCase{"scene_change_blocked", true, false},
                                           NoGameCase{"hay_has_no_mini_game", false, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(PurchaseTest, OpeningAMiniGameFromTheShopSendsTheWaitingCharacterAway) {
  MakeSceneHolder();
  Character* waiting = holder->Scenes[1].Character();
  shop->BuyItem(carrot);
  EXPECT_TRUE(waiting->Owner().ActiveSelf()) << "it goes only behind the fade";
  // The characters are swapped within these 1.3 s: the one of the apple game goes and the one of
  // the carrot game is there.
  RunFor(1.3);
  EXPECT_FALSE(waiting->Owner().ActiveSelf());
  EXPECT_TRUE(holder->Scenes[0].Character()->Owner().ActiveSelf());
}

TEST_F(PurchaseTest, TheRewardedOfferPaysExactlyAHundredOnTheNextFrame) {
  FakeAds* ads = MakeAds();
  ads->payAtOnce = false;
  // The 250 given as the cost is neither asked for nor paid out: the offer works with 4 coins in
  // hand and grants 100.
  ShopItem* offer = MakeItem("Offer", ShopItemType::Coin, 1, 250, 0);
  Frame();
  farm->CurrentCoins = 4;
  OpenShop(0);
  testing::LogRecorder log;
  shop->BuyItem(offer);
  EXPECT_EQ(ads->rewardedShown, 1);
  EXPECT_EQ(OnUi4(), "WhenBuyCoins");
  // The ad's callback logs at once but leaves the coins to the queue; the next Frame runs it and
  // gives 4 + 100 = 104.
  ads->pending();
  EXPECT_EQ(Coins(), 4) << "the grant waits for the main-thread queue";
  EXPECT_TRUE(log.Has("!!!!! End_FUNCTION = 100"));
  Frame();
  EXPECT_EQ(Coins(), 104);
  EXPECT_EQ(Pref("Coins"), 104);
  EXPECT_TRUE(log.Has("!!!!! End_FUNCTION = OKOKOK = 100"));
  EXPECT_TRUE(shop->IsClosing());
  RunFor(2.1);
  EXPECT_TRUE(log.Has("Open Shop"));
}

TEST_F(PurchaseTest, TheCoinGrantCannotOverflowTheBalance) {
  farm->CurrentCoins = INT_MAX - 10;
  shop->Get100Coins();
  // The grant is queued, so the balance changes in this frame. Starting 10 below INT_MAX, it takes
  // 10 of the 100 and stops there.
  Frame();
  EXPECT_EQ(Coins(), INT_MAX);
  EXPECT_EQ(Pref("Coins"), INT_MAX);
}

struct RewardTextCase {
  const char* name;
  bool rewarded;
  const char* value;
  int expected;
};

class RewardTextTest : public PurchaseTest, public ::testing::WithParamInterface<RewardTextCase> {};

TEST_P(RewardTextTest, OnlyAWholeNumberIsGranted) {
  const RewardTextCase& c = GetParam();
  farm->CurrentCoins = 10;
  shop->OnRewarded(c.rewarded, "coins", c.value);
  // Run for the refused rewards too, or a grant queued by mistake would go unseen.
  Frame();
  EXPECT_EQ(Coins(), c.expected);
}

// The text has to be a number that fits an int from its first character to its last. "25x" grants
// nothing, not 25, and 99999999999 is refused, not cut down to INT_MAX as a growing balance would
// be. The accepted 25 turns 10 into 35.
INSTANTIATE_TEST_SUITE_P(Rewards, RewardTextTest,
                         ::testing::Values(RewardTextCase{"amount", true, "25", 35},
                                           RewardTextCase{"not_rewarded", false, "25", 10},
                                           RewardTextCase{"not_a_number", true, "lots", 10},
                                           RewardTextCase{"trailing_text", true, "25x", 10},
                                           RewardTextCase{"too_big", true, "99999999999", 10}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
