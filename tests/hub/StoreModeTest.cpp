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
      fly->Origin = {1, 0, 0};
      fly->Target = {1, 1, 0};
      fly->Duration = 0.8f;
      fly->IsBlockInput = false;
      icon->AddComponent<LineRenderer>();
      farm->FarmItems.push_back(slot);
    }
    for (FarmItem& slot : farm->FarmItems) slot.Initialize();
    reward = MakeRewardShop();
    farm->RewardShopManager = reward;
    Frame();
  }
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
  RunFor(0.4);
  auto* line = Icon(0)->GetComponent<LineRenderer>();
  ASSERT_EQ(line->Points.size(), 2u);
  EXPECT_EQ(line->Points[0], (Vector3{1, 0, 1})) << "from where the icon started, one behind";
  EXPECT_NEAR(line->Points[1].y, Icon(0)->GetTransform().Position().y, 0.05f);
  RunFor(1.0);
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(Icon(0)->GetTransform().Position(), (Vector3{1, 1, 0}));
}

TEST_F(StoreModeTest, LeavingBringsTheCharacterBackAndHidesTheIcons) {
  farm->OnShopClick();
  RunFor(2.6);
  farm->OnShopClick();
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
    reward->Close();
    shop->Close();
    RunFor(1.2);
    ASSERT_FALSE(shop->IsShown() || reward->IsShown());
  }
  EXPECT_EQ(rewardFirst, (std::vector<bool>{true, false, false, true}));
  EXPECT_TRUE(log.Has("BuyCoint"));
  EXPECT_EQ(farm->contentToOpenAfterReward, 2);
}

TEST_F(StoreModeTest, WithoutAReadyAdEveryRequestOpensTheMainShopOnItsPage) {
  FakeAds* ads = MakeAds();
  ads->ready = false;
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
  EXPECT_GE(shop->Shop->GetTransform().Position().y, y);
  RunFor(1);
  EXPECT_EQ(shop->Shop->GetTransform().Position(), (Vector3{0, 0, 0}));
}

}  // namespace
}  // namespace farm
