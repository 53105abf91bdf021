/*
 * Drives the coin offer panel through opening, watching ads and closing, with a fake ads service
 * and simulated frames. A test opens the panel with a reward, waits out the input block and then
 * calls the watch or close handler as a button would. The pending reward lives in coinAdd, apart
 * from the number on the panel, which an ad leaves as it was. Closing hands over to the scene
 * holder's coin sequence, so the fixture builds a holder, a farm manager and a closed shop around
 * the panel.
 */
#include <climits>

#include "HubFixture.h"

namespace farm {
namespace {

using testing::FakeAds;
using testing::HubTest;

class OfferTest : public HubTest {
 protected:
  OfferTest() {
    GameObject* root = Make("X2CoinsScreen");
    offer = root->AddComponent<X2CoinsScreen>();
    dim = MakeDim("Dim", root, false);
    offer->X2CoinsScreenBackground = dim;
    offer->X2CoinScreen = MakePanel("Panel", root, {0, 0, 0}, {0, 2, 0});
    offer->coinX2 = MakeText("Reward");
    // The scene holder whose coin sequence the closing starts, with one mini-game.
    farm = Make("FarmManager")->AddComponent<FarmManager>();
    ShopManager* shop = MakeClosedShop("Shop");
    shop->farmManager = farm;
    auto* notes = Make("Notifications")->AddComponent<ShopNotifications>();
    notes->farmManager = farm;
    notes->mainSceneShopNotificationIcon = Make("NotificationIcon", nullptr, false);
    shop->shopNotifications = notes;
    // Made inactive and switched on after the managers, the offer and one mini-game are set, so
    // nothing in it starts half wired.
    GameObject* g = Make("SceneHolder", nullptr, false);
    holder = g->AddComponent<SceneHolder>();
    holder->FarmManager = farm;
    holder->ShopManager = shop;
    holder->X2CoinsScreen = offer;
    SceneHolderItem entry;
    entry.scene = Make("CarrotGame", nullptr, false);
    entry.character = MakeCharacter("Hero", false);
    holder->Scenes.push_back(entry);
    WireSceneHolder(holder);
    g->SetActive(true);
    offer->sceneHolder = holder;
  }
  // Waits just past the one-second block of the opening; a close called sooner is ignored.
  void OpenAndWait(int reward) {
    offer->OpenX2CoinsScreen(reward);
    RunFor(1.05);
  }

  X2CoinsScreen* offer = nullptr;
  Disolve* dim = nullptr;
  FarmManager* farm = nullptr;
  SceneHolder* holder = nullptr;
};

TEST_F(OfferTest, OpeningShowsTheRewardAndBlocksForASecond) {
  offer->OpenX2CoinsScreen(8);
  EXPECT_TRUE(offer->IsOpen());
  EXPECT_EQ(offer->coinAdd, 8);
  EXPECT_EQ(offer->coinX2->Text, "8");
  EXPECT_TRUE(Blocked());
  EXPECT_EQ(OnUi0(), "OpenMenuSound");
  EXPECT_TRUE(dim->Owner().ActiveSelf()) << "the dim swallows touches while the panel is up";
  RunFor(1.05);
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(offer->X2CoinScreen->GetTransform().Position(), (Vector3{0, 0, 0}));
}

TEST_F(OfferTest, ASecondOpenWhileShownKeepsTheFirstReward) {
  OpenAndWait(6);
  offer->OpenX2CoinsScreen(10);
  EXPECT_EQ(offer->coinAdd, 6);
  EXPECT_EQ(offer->coinX2->Text, "6");
}

struct AdCase {
  const char* name;
  int reward;
  int adsWatched;
  int expected;
};

class OfferAdTest : public OfferTest, public ::testing::WithParamInterface<AdCase> {};

TEST_P(OfferAdTest, EachWatchedAdTriplesThePendingRewardNotTheShownNumber) {
  const AdCase& c = GetParam();
  FakeAds* ads = MakeAds();
  OpenAndWait(c.reward);
  for (int i = 0; i < c.adsWatched; ++i) offer->X2Coin();
  EXPECT_EQ(ads->rewardedShown, c.adsWatched);
  EXPECT_EQ(offer->coinAdd, c.expected);
  EXPECT_EQ(offer->coinX2->Text, std::to_string(c.reward));
  EXPECT_TRUE(offer->IsOpen()) << "the panel stays open";
}

// The reward is multiplied once per ad: 5 becomes 15, then 45. INT_MAX / 2 tripled would leave the
// int range, so it has to stop at INT_MAX and not wrap round.
INSTANTIATE_TEST_SUITE_P(Ads, OfferAdTest,
                         ::testing::Values(AdCase{"none", 7, 0, 7}, AdCase{"once", 7, 1, 21},
                                           AdCase{"twice", 5, 2, 45},
                                           AdCase{"saturates", INT_MAX / 2, 1, INT_MAX}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OfferTest, WithoutAnAdsFacadeWatchingDoesNothing) {
  OpenAndWait(9);
  offer->X2Coin();
  EXPECT_EQ(offer->coinAdd, 9);
}

TEST_F(OfferTest, ARewardThatArrivesAfterClosingChangesNothing) {
  FakeAds* ads = MakeAds();
  // The fake keeps the payment in pending, so the test can close the panel first and deliver it by
  // hand. Paid while the panel was open, 5 would have become 15.
  ads->payAtOnce = false;
  OpenAndWait(5);
  offer->X2Coin();
  offer->CloseX2CoinsScreen();
  ads->pending();
  EXPECT_EQ(offer->coinAdd, 5);
}

TEST_F(OfferTest, ClosingIsIgnoredWhenHiddenOrStillComingIn) {
  // A close that went through would block input, so free input shows that the hidden panel started
  // nothing.
  offer->CloseX2CoinsScreen();
  EXPECT_FALSE(Blocked());
  offer->OpenX2CoinsScreen(5);
  offer->CloseX2CoinsScreen();  // the panel is still coming in (input blocked)
  RunFor(1.05);
  EXPECT_TRUE(offer->IsOpen());
  EXPECT_FALSE(Blocked());
}

TEST_F(OfferTest, ClosingTakesThePanelOutAndKeepsInputBlocked) {
  OpenAndWait(5);
  offer->CloseX2CoinsScreen();
  EXPECT_FALSE(offer->IsOpen());
  EXPECT_EQ(OnUi0(), "CloseMenuSound");
  EXPECT_TRUE(Blocked());
  // The panel's own run (1 s) ends half-way and releases the block; the offer takes it back
  // before any tap can use it.
  for (int i = 0; i < 95; ++i) {
    Frame();
    ASSERT_TRUE(Blocked()) << "frame " << i;
  }
  // The dim is still on after those 95 frames and goes within the next 0.1 s, while the block
  // stays on for the coin sequence.
  EXPECT_TRUE(dim->Owner().ActiveSelf());
  RunFor(0.1);
  EXPECT_FALSE(dim->Owner().ActiveSelf());
  EXPECT_EQ(offer->X2CoinScreen->GetTransform().Position(), (Vector3{0, 2, 0}));
  EXPECT_TRUE(Blocked()) << "the coin sequence holds it on";
  RunFor(9);
  EXPECT_FALSE(Blocked()) << "until the coin sequence ends";
  EXPECT_FALSE(holder->blockSceneChange);
}

}  // namespace
}  // namespace farm
