/*
 * Drives the farm's store mode, its reward shop and the rule that shops stay closed once the child
 * has left the hub. StoreModeTest links farm, scene holder, main shop and reward shop to each
 * other; the tests then call the click handlers directly and step time with RunFor. The fade
 * reaches full cover between 1.2 and 1.3 s after the click that starts it and gives input back by
 * 2.6 s, which is where many of the waits come from. LeaveHubTest runs a table of delayed shop
 * openings, cuts each one short by leaving the hub, and also checks that the same request does
 * open its shop when nobody leaves.
 */
#include <functional>

#include "ShopFixture.h"
#include "shell/Character.h"
#include "shell/Fade.h"
#include "shell/SceneHolder.h"

namespace farm {
namespace {

using testing::FakeAds;
using testing::ShopTest;

// The farm with two icon slots, a scene holder with its fade and a waiting character, and the
// shop button.
class StoreModeTest : public ShopTest {
 protected:
  StoreModeTest() {
    // The holder's object is made inactive and switched on only after its fields, scenes and start
    // button are set, so it never becomes active half wired.
    GameObject* g = Make("SceneHolder", nullptr, false);
    holder = g->AddComponent<SceneHolder>();
    holder->Fade = Make("Fade")->AddComponent<Fade>();
    holder->FarmManager = farm;
    holder->ShopManager = shop;
    for (ShopItemType type : {ShopItemType::Carrot, ShopItemType::Apple}) {
      SceneHolderItem entry;
      entry.type = type;
      entry.scene = Make(ShopItemName(type) + "Game", nullptr, false);
      entry.character = MakeCharacter(ShopItemName(type) + "Character");
      holder->Scenes.push_back(entry);
    }
    startButton = Make("StartSceneButton");
    holder->StartSceneButton = startButton;
    WireSceneHolder(holder);
    g->SetActive(true);
    farm->SceneHolder = holder;
    button = Make("ShopButton")->AddComponent<SpriteRenderer>();
    farm->ShopButtonSpriteRenderer = button;
    farm->ShopSprite = SpriteRef("ui/shop_button");
    farm->BearSprite = SpriteRef("ui/shop_button_bear");
    for (FarmItemType type : {FarmItemType::Fence, FarmItemType::House}) {
      FarmItem slot;
      slot.Type = type;
      GameObject* icon = Make(FarmItemName(type) + "Icon");
      icon->GetTransform().SetPosition({1, 0, 0});
      slot.IconSpriteRenderer = icon->AddComponent<SpriteRenderer>();
      slot.Icon = SpriteRef("hub/icon");
      auto* fly = icon->AddComponent<AnimationCurveBehaviour>();
      // The flight lasts 0.8 s and starts when the icon appears at about 1.3 s, so the icon is
      // still moving at 1.7 s and has landed before the check at 2.7 s.
      fly->Origin = {1, 0, 0};
      fly->Target = {1, 1, 0};
      fly->Duration = 0.8f;
      // The flight must not hold the input block itself, otherwise Blocked() in the tests would no
      // longer follow the fade alone.
      fly->IsBlockInput = false;
      icon->AddComponent<LineRenderer>();
      farm->FarmItems.push_back(slot);
    }
    // push_back stored copies, so the loop goes by reference: Initialize has to work on the slots
    // the farm holds, and a loop by value would lose whatever it sets in them.
    for (FarmItem& slot : farm->FarmItems) slot.Initialize();
    reward = MakeRewardShop();
    farm->RewardShopManager = reward;
    Frame();
  }
  // Builds a second ShopManager beside the main shop, with one page and a parent that starts
  // inactive, so that the tests can tell by IsShown which of the two was opened. It takes over the
  // main shop's notifications and needs farm and holder to be set already.
  ShopManager* MakeRewardShop() {
    GameObject* root = Make("RewardShop");
    auto* r = root->AddComponent<ShopManager>();
    r->farmManager = farm;
    GameObject* p = Make("RewardParent", root, false);
    r->Parent = &p->GetTransform();
    r->Shop = MakePanel("RewardPanel", p, {0, 0, 0}, {0, -3, 0});
    r->Background = MakeDim("RewardDim", p);
    GameObject* container = Make("RewardContainer", r->Shop->GetGameObject());
    r->Container = &container->GetTransform();
    r->Contents.push_back(&Make("RewardPage", container, false)->GetTransform());
    r->SceneHolder = holder;
    r->shopNotifications = shop->shopNotifications;
    return r;
  }
  Character* Waiting() const { return holder->CurrentScene().Character(); }
  GameObject* Icon(int i) const { return farm->FarmItems[i].IconSpriteRenderer->GetGameObject(); }

  SceneHolder* holder = nullptr;
  ShopManager* reward = nullptr;
  SpriteRenderer* button = nullptr;
  GameObject* startButton = nullptr;
};

// The constructor fills only the slot's Icon and never the renderer's Sprite, so the name found
// here must have been carried over from the slot.
TEST_F(StoreModeTest, TheIconsStartHiddenWithTheirPicture) {
  EXPECT_FALSE(Icon(0)->ActiveSelf());
  EXPECT_EQ(farm->FarmItems[0].IconSpriteRenderer->Sprite.Name(), "hub/icon");
}

TEST_F(StoreModeTest, EnteringSwapsTheCharacterForTheIconsBehindTheFade) {
  FakeAds* ads = MakeAds();
  farm->OnShopClick();
  EXPECT_TRUE(farm->IsStoreModeOpen());
  EXPECT_TRUE(Blocked());
  EXPECT_EQ(ads->interstitials, 1);
  RunFor(1.2);
  EXPECT_FALSE(Icon(0)->ActiveSelf()) << "nothing changes before full cover";
  RunFor(0.1);
  EXPECT_TRUE(Icon(0)->ActiveSelf());
  EXPECT_TRUE(Icon(1)->ActiveSelf());
  EXPECT_EQ(button->Sprite.Name(), "ui/shop_button_bear");
  EXPECT_FALSE(Waiting()->Owner().ActiveSelf());
  EXPECT_FALSE(startButton->ActiveSelf());
  // Now 1.7 s after the click, about halfway through the 0.8 s flight, so the line is looked at
  // while the icon is still under way.
  RunFor(0.4);
  auto* line = Icon(0)->GetComponent<LineRenderer>();
  ASSERT_EQ(line->Points.size(), 2u);
  EXPECT_EQ(line->Points[0], (Vector3{1, 0, 1})) << "from where the icon started, one behind";
  // The line's far end follows the moving icon, hence the tolerance; its start is fixed and
  // compared exactly.
  EXPECT_NEAR(line->Points[1].y, Icon(0)->GetTransform().Position().y, 0.05f);
  RunFor(1.0);
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(Icon(0)->GetTransform().Position(), (Vector3{1, 1, 0}));
}

TEST_F(StoreModeTest, LeavingBringsTheCharacterBackAndHidesTheIcons) {
  farm->OnShopClick();
  // The entering fade has to finish first, since a press during its input block would be ignored
  // and store mode would stay open.
  RunFor(2.6);
  farm->OnShopClick();
  // The mode flips within the click, while icons, button picture and character change only at full
  // cover.
  EXPECT_FALSE(farm->IsStoreModeOpen());
  RunFor(1.3);
  EXPECT_FALSE(Icon(0)->ActiveSelf());
  EXPECT_EQ(button->Sprite.Name(), "ui/shop_button");
  EXPECT_TRUE(Waiting()->Owner().ActiveSelf());
  EXPECT_TRUE(startButton->ActiveSelf());
  RunFor(1.3);
  EXPECT_FALSE(Blocked());
}

TEST_F(StoreModeTest, EveryShopPressAsksForAnInterstitialEvenWhenItIsIgnored) {
  FakeAds* ads = MakeAds();
  GameManager::BlockInput();
  farm->OnShopClick();
  farm->OnShopClick();
  EXPECT_EQ(ads->interstitials, 2);
  EXPECT_FALSE(farm->IsStoreModeOpen());
}

// Requests 0 and 3 go to the reward shop, requests 1 and 2 to the main shop. The wait of 1.05 s
// just passes the one-second delay before an opening.
TEST_F(StoreModeTest, EveryThirdPageRequestWithAnAdReadyOpensTheRewardShopFirst) {
  MakeAds();
  testing::LogRecorder log;
  std::vector<bool> rewardFirst;
  for (int i = 0; i < 4; ++i) {
    farm->OnRewardShopClick(2);
    RunFor(1.05);
    rewardFirst.push_back(reward->IsShown());
    EXPECT_EQ(shop->IsShown(), !reward->IsShown()) << "request " << i;
    RunFor(2.0);
    // Either shop may be the open one, so both are closed. The wait after it lets the closing end,
    // or the next request would start with a shop still shown.
    reward->Close();
    shop->Close();
    RunFor(1.2);
    ASSERT_FALSE(shop->IsShown() || reward->IsShown());
  }
  EXPECT_EQ(rewardFirst, (std::vector<bool>{true, false, false, true}));
  EXPECT_TRUE(log.Has("BuyCoint"));
  // The requested page is remembered while the reward shop goes first.
  EXPECT_EQ(farm->contentToOpenAfterReward, 2);
}

TEST_F(StoreModeTest, WithoutAReadyAdEveryRequestOpensTheMainShopOnItsPage) {
  FakeAds* ads = MakeAds();
  ads->ready = false;
  // No time is run after this call: without a ready ad the main shop opens within the click
  // itself.
  farm->OnRewardShopClick(2);
  EXPECT_TRUE(shop->IsShown());
  EXPECT_TRUE(PageActive(2));
  EXPECT_FALSE(reward->IsShown());
}

TEST_F(StoreModeTest, InStoreModeTheRewardShopOpensAtOnce) {
  MakeAds();
  farm->OnShopClick();
  RunFor(2.6);
  testing::LogRecorder log;
  farm->OnRewardShopClick(1);
  // Checked without running time, unlike outside store mode, where the same request needs about a
  // second.
  EXPECT_TRUE(reward->IsShown());
  EXPECT_TRUE(log.Has("bbbbb"));
}

TEST_F(StoreModeTest, TheCoinCounterClosesTheCoinsPanelAndOpensTheFirstPageASecondLater) {
  OpenShop(2);
  shop->OpenBuyCoinsScreen();
  RunFor(1.2);
  farm->OnCoinsClick();
  EXPECT_FALSE(shop->IsBuyCoinsScreenOpen());
  RunFor(1.05);
  EXPECT_TRUE(PageActive(0));
  EXPECT_TRUE(shop->IsOpening());
  // The shop panel came back with the coins panel's going; the opening does not play it again.
  const float y = shop->Shop->GetTransform().Position().y;
  Frame();
  // The panel may only go on rising or stand still; a slide started afresh would set it back below
  // the height just read.
  EXPECT_GE(shop->Shop->GetTransform().Position().y, y);
  RunFor(1);
  EXPECT_EQ(shop->Shop->GetTransform().Position(), (Vector3{0, 0, 0}));
}

// --- Leaving the hub ---

// A shop's delayed opening (the coin counter's, the reward shop's, the one after the rewarded
// coins) must not come due over the screen the road has gone to, whatever slide ends during the
// fade; a shop still open when the road leaves is gone behind the full cover.
struct LeaveCase {
  // Becomes the last part of the test's name, so it must be unique and made of letters, digits or
  // underscores.
  const char* name;
  // Starts a delayed opening; returns the shop it opens.
  std::function<ShopManager*(class LeaveHubTest&)> request;
  // Seconds from the request until the child leaves.
  double leaveAfter;
  // True leaves through OnReturnToStartClick, false through OpenScene into the mini-game.
  bool toTitle;
};

// The request helpers are public because the case table takes their addresses from outside the
// class. Each stored member pointer is called with the running fixture as its argument.
class LeaveHubTest : public StoreModeTest, public ::testing::WithParamInterface<LeaveCase> {
 protected:
  // StoreModeTest hands the holder to the reward shop only. The main shop gets it here as well,
  // because both are expected to stay closed once HubLeft is true.
  LeaveHubTest() { shop->SceneHolder = holder; }
  void Leave(bool toTitle) {
    if (toTitle) {
      holder->OnReturnToStartClick();
    } else {
      holder->OpenScene();
    }
  }

 public:
  ShopManager* CoinCounter() {
    farm->OnCoinsClick();
    return shop;
  }
  // The first request made with an ad ready is one that goes to the reward shop, so a single call
  // is enough.
  ShopManager* RewardShopRequest() {
    MakeAds();
    farm->OnRewardShopClick(1);
    return reward;
  }
  ShopManager* RewardedCoins() {
    MakeAds();
    OpenShop(0);
    shop->Get100Coins();
    return shop;
  }
};

// The counterpart of the next test: it proves that each request really opens its shop, so a shop
// that stays closed after leaving is due to the leaving.
TEST_P(LeaveHubTest, WithoutLeavingTheRequestOpensItsShop) {
  ShopManager* opened = GetParam().request(*this);
  RunFor(2.5);
  EXPECT_TRUE(opened->IsShown());
}

TEST_P(LeaveHubTest, NoShopOpensOnceTheRoadHasLeft) {
  const LeaveCase& c = GetParam();
  testing::LogRecorder log;
  c.request(*this);
  // Long enough for input to be free, short enough for the opening to be pending. The coin
  // counter's opening is due after about 1 s; leaving at 0.3 s puts it 0.7 s into the fade.
  RunFor(c.leaveAfter);
  ASSERT_FALSE(Blocked()) << "the child can leave";
  Leave(c.toTitle);
  EXPECT_TRUE(holder->HubLeft());
  RunFor(0.6);
  EXPECT_TRUE(Blocked()) << "the hub buttons' slides (0.4 s) do not end the fade's block";
  // Four seconds have now passed since leaving, well beyond the pending opening and the end of the
  // fade.
  RunFor(3.4);
  EXPECT_FALSE(shop->IsShown());
  EXPECT_FALSE(reward->IsShown());
  EXPECT_FALSE(Blocked());
}

INSTANTIATE_TEST_SUITE_P(
    Requests, LeaveHubTest,
    ::testing::Values(LeaveCase{"CoinCounterThenTitle", &LeaveHubTest::CoinCounter, 0.3, true},
                      LeaveCase{"CoinCounterThenMiniGame", &LeaveHubTest::CoinCounter, 0.3, false},
                      LeaveCase{"RewardShopThenTitle", &LeaveHubTest::RewardShopRequest, 0.5, true},
                      LeaveCase{"RewardedCoinsThenTitle", &LeaveHubTest::RewardedCoins, 1.2, true},
                      LeaveCase{"RewardedCoinsThenMiniGame", &LeaveHubTest::RewardedCoins, 1.2,
                                false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StoreModeTest, AShopStillOpenWhenTheRoadLeavesIsGoneBehindTheFullCover) {
  MakeAds();
  farm->OnRewardShopClick(1);
  // Covers the one-second delay and the panel's slide, so the shop is fully open and input is free
  // before leaving.
  RunFor(3.1);
  ASSERT_TRUE(reward->IsShown());
  ASSERT_FALSE(Blocked());
  holder->OnReturnToStartClick();
  RunFor(1.2);
  EXPECT_TRUE(reward->IsShown()) << "still there until full cover";
  RunFor(0.1);
  EXPECT_FALSE(reward->IsShown());
  RunFor(1.3);
  EXPECT_FALSE(Blocked());
}

TEST_F(StoreModeTest, OnTheTitleNoCallOpensAShop) {
  shop->SceneHolder = holder;
  holder->OnReturnToStartClick();
  RunFor(2.6);
  ASSERT_FALSE(Blocked());
  testing::LogRecorder log;
  shop->ChangeContent(1);
  reward->Open();
  EXPECT_FALSE(shop->IsShown());
  EXPECT_FALSE(reward->IsShown());
  // A refused opening must not leave an input block behind, or the title's buttons would be dead.
  EXPECT_FALSE(Blocked());
  EXPECT_TRUE(log.Has("Shop stays closed: the road has left the hub"));
}

// HubLeft is not final: OnPlayClick clears it on the way back, and the coin counter's delayed
// opening works as before.
TEST_F(StoreModeTest, BackInTheHubTheShopsOpenAgain) {
  shop->SceneHolder = holder;
  holder->OnReturnToStartClick();
  RunFor(2.6);
  ASSERT_TRUE(holder->HubLeft());
  holder->OnPlayClick();
  RunFor(3.8);
  EXPECT_FALSE(holder->HubLeft());
  ASSERT_FALSE(Blocked());
  farm->OnCoinsClick();
  RunFor(1.1);
  EXPECT_TRUE(shop->IsShown());
}

}  // namespace
}  // namespace farm
