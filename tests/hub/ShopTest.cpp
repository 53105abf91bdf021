/*
 * Puts the shop window through opening, paging, dragging, the coins panel and closing in simulated
 * time. ChangeContent chooses a page and opens the window, and Close takes it out again; blocked
 * input stops both, though the page is still chosen. Panels take about a second to move, so the
 * tests look at the state shortly before and shortly after that time. Pages sit 2.5 apart in one
 * container, so at rest its x is -2.5 times the page number.
 */
#include <climits>

#include "ShopFixture.h"
#include "hub/ShopDragArea.h"
#include "hub/ShopScroll.h"

namespace farm {
namespace {

using testing::ShopTest;

struct AddCase {
  const char* name;
  int start;
  int add;
  int expected;
};

class AddCoinsTest : public ShopTest, public ::testing::WithParamInterface<AddCase> {};

TEST_P(AddCoinsTest, TheBalanceGrowsIsStoredAndShown) {
  const AddCase& c = GetParam();
  farm->CurrentCoins = c.start;
  shop->AddCoins(c.add);
  EXPECT_EQ(farm->CurrentCoins, c.expected);
  EXPECT_EQ(Pref("Coins"), c.expected);
  EXPECT_EQ(farm->MainSceneCoinsText->Text, std::to_string(c.expected));
}

// INT_MAX - 3 plus 30 stops at INT_MAX, and so does INT_MAX plus itself; a plain int sum would
// overflow, which is undefined in C++.
INSTANTIATE_TEST_SUITE_P(
    Coins, AddCoinsTest,
    ::testing::Values(AddCase{"level_reward", 12, 7, 19}, AddCase{"first_reward", 0, 20, 20},
                      AddCase{"nothing", 5, 0, 5},
                      AddCase{"saturates_at_the_top", INT_MAX - 3, 30, INT_MAX},
                      AddCase{"stays_at_the_top", INT_MAX, INT_MAX, INT_MAX}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ShopTest, OpeningShowsThePageBlocksForTwoSecondsAndPlaysItsSound) {
  shop->ChangeContent(2);
  EXPECT_TRUE(Shown());
  EXPECT_TRUE(Blocked());
  EXPECT_TRUE(shop->IsOpening());
  EXPECT_EQ(OnUi0(), "OpenMenuSound");
  EXPECT_EQ((std::vector<bool>{PageActive(0), PageActive(1), PageActive(2)}),
            (std::vector<bool>{false, false, true}));
  // Page 2 sits at 2 * 2.5 = 5, so the container is put at -5 at once, with no scrolling.
  EXPECT_FLOAT_EQ(shop->Container->LocalPosition().x, -5);
  RunFor(1.05);
  // Two spans run side by side: the opening state is over within 1.05 s, while the input block has
  // until 2.05 s.
  EXPECT_FALSE(shop->IsOpening());
  RunFor(1.0);
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(shop->Shop->GetTransform().Position(), (Vector3{0, 0, 0})) << "the panel is in";
}

TEST_F(ShopTest, PagesPastTheListAndOpeningWhileBlockedAreIgnored) {
  // Valid pages are 0 to 2; an index on either side leaves the shop hidden.
  shop->ChangeContent(3);
  shop->ChangeContent(-1);
  EXPECT_FALSE(Shown());
  GameManager::BlockInput();
  shop->ChangeContent(1);
  EXPECT_FALSE(Shown()) << "Open ignores the call";
  EXPECT_TRUE(PageActive(1)) << "the page is chosen all the same";
}

TEST_F(ShopTest, ClosingUndimsTakesThePanelOutAndHidesTheShopUnderTheBlock) {
  OpenShop();
  shop->Close();
  EXPECT_TRUE(Blocked());
  EXPECT_TRUE(shop->IsClosing());
  EXPECT_EQ(OnUi0(), "CloseMenuSound");
  RunFor(1.0);
  EXPECT_TRUE(Shown());
  // Closing takes between 1.0 and 1.15 s, and by its end the window is hidden and input is free
  // again.
  RunFor(0.15);
  EXPECT_FALSE(Shown());
  EXPECT_FALSE(shop->IsClosing());
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(shop->Shop->GetTransform().Position(), (Vector3{0, -3, 0})) << "the panel is out";
}

TEST_F(ShopTest, CloseIsIgnoredWhileBlockedWhileClosingAndWhenTheShopIsNotShown) {
  shop->Close();
  EXPECT_FALSE(Blocked()) << "nothing to close";
  EXPECT_EQ(OnUi0(), "");

  OpenShop();
  GameManager::BlockInput();
  shop->Close();
  EXPECT_FALSE(shop->IsClosing());
  GameManager::UnblockInput();

  shop->Close();
  RunFor(0.3);
  // Lifts the block of the first close, so that the second call meets the closing state and not
  // the input check. A closing takes at least 1 s, so one started afresh at 0.3 s would still be
  // running at 1.2 s, when the shop is checked.
  GameManager::UnblockInput();
  shop->Close();  // a second close while the first runs
  RunFor(0.9);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(shop->RoutineCount(), 0u) << "one closing sequence only";
}

TEST_F(ShopTest, TheCoinsPanelTakesThePlaceOfTheShopPanelAndGivesItBack) {
  OpenShop(1);
  // The test gives no coins, so the price of 40 is out of reach and buying leads to the coins
  // panel.
  ShopItem* fence = MakeItem("Fence3", ShopItemType::Fence, 3, 40, 1);
  Frame();
  shop->BuyItem(fence);
  EXPECT_TRUE(shop->IsBuyCoinsScreenOpen());
  EXPECT_TRUE(Blocked());
  EXPECT_TRUE(shop->BuyCoinsScreenBackground->Owner().ActiveSelf());
  RunFor(1.2);
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(shop->Shop->GetTransform().Position(), (Vector3{0, -3, 0})) << "the shop panel left";
  EXPECT_EQ(shop->BuyCoinsScreen->GetTransform().Position(), (Vector3{0, 0, 0}));
  EXPECT_TRUE(Shown());

  // Closing: the coins panel goes up as the shop panel comes back under its dim, at once.
  shop->CloseBuyCoinsScreen();
  EXPECT_FALSE(shop->IsBuyCoinsScreenOpen());
  // Half a second in, both panels are away from their starting places, which shows that they move
  // together and not one after the other.
  RunFor(0.5);
  EXPECT_GT(shop->Shop->GetTransform().Position().y, -3) << "on its way back";
  EXPECT_LT(shop->BuyCoinsScreen->GetTransform().Position().y, 3) << "on its way up";
  EXPECT_TRUE(shop->Background->Owner().ActiveInHierarchy());
  RunFor(0.65);
  EXPECT_FALSE(shop->BuyCoinsScreenBackground->Owner().ActiveSelf());
  EXPECT_EQ(shop->BuyCoinsScreen->GetTransform().Position(), (Vector3{0, 3, 0}));
  EXPECT_EQ(shop->Shop->GetTransform().Position(), (Vector3{0, 0, 0})) << "the shop is back";
  EXPECT_FALSE(Blocked());
  shop->Close();
  RunFor(1.2);
  EXPECT_FALSE(Shown()) << "and can be closed as usual";
}

TEST_F(ShopTest, OpeningTheShopAgainClosesTheCoinsPanelWithoutReplayingThePanel) {
  OpenShop(1);
  shop->OpenBuyCoinsScreen();
  RunFor(1.2);
  // The shop is already shown, so this call has to put the coins panel away and end with the shop
  // panel in its place.
  shop->ChangeContent(0);
  EXPECT_FALSE(shop->IsBuyCoinsScreenOpen());
  RunFor(2.1);
  EXPECT_EQ(shop->Shop->GetTransform().Position(), (Vector3{0, 0, 0}));
  EXPECT_EQ(shop->BuyCoinsScreen->GetTransform().Position(), (Vector3{0, 3, 0}));
}

struct ScrollCase {
  const char* name;
  float containerX;  // where the drag left the container
  std::vector<const char*> arrows;
  int page;
};

class ScrollTest : public ShopTest, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollTest, ThePageSnapsIntoPlaceAndOnlyItStaysShown) {
  const ScrollCase& c = GetParam();
  OpenShop(1);
  Vector3 p = shop->Container->LocalPosition();
  shop->Container->SetLocalPosition({c.containerX, p.y, p.z});
  shop->OnEndDrag();
  for (const char* arrow : c.arrows) {
    // Compared as std::string, since == on two char pointers compares addresses. The arrows follow
    // the drag's end without a frame between, so they count from the page the drag has just chosen
    // and not from where the container is.
    std::string(arrow) == "right" ? shop->MoveRight() : shop->MoveLeft();
  }
  // The longest way is from -20 to -5: 15 units at this speed take 1.5 s.
  RunFor(2.0);  // 10 units a second
  EXPECT_EQ(shop->CurrentContentIndex(), c.page);
  EXPECT_FLOAT_EQ(shop->Container->LocalPosition().x, -2.5f * c.page);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PageActive(i), i == c.page) << "page " << i;
}

// The page is -x / 2.5, rounded and then kept within 0 to 2. Halves go to the even number: 3.75 /
// 2.5 = 1.5 gives 2, and 1.25 / 2.5 = 0.5 gives 0. Beyond the ends, 20 / 2.5 = 8 becomes 2 and -4
// / 2.5 = -1.6 becomes 0. Three left arrows from page 1 stop at 0.
INSTANTIATE_TEST_SUITE_P(
    Pages, ScrollTest,
    ::testing::Values(ScrollCase{"halfway_goes_to_the_even_page", -3.75f, {}, 2},
                      ScrollCase{"first_half_to_the_even_page", -1.25f, {}, 0},
                      ScrollCase{"nearest", -3.0f, {}, 1},
                      ScrollCase{"past_the_last", -20.0f, {}, 2},
                      ScrollCase{"before_the_first", 4.0f, {}, 0},
                      ScrollCase{"right_arrow", -2.5f, {"right"}, 2},
                      ScrollCase{"arrows_clamp", -2.5f, {"left", "left", "left"}, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The window's drag area stays where it is and hands its drags to the pages' scroll, which
// moves the pages and snaps them to a page when the drag ends.
TEST_F(ShopTest, TheDragAreaScrollsThePagesAndStaysOverTheWindow) {
  auto* scroll = shop->Container->Owner().AddComponent<ShopScroll>();
  shop->ShopScroll = scroll;
  // Links the end of a drag to the shop manager, which picks the page to snap to.
  scroll->OnEndDragEvent.AddListener([this] { shop->OnEndDrag(); });
  GameObject* areaObject = Make("DragArea", shop->Shop->GetGameObject());
  auto* area = areaObject->AddComponent<ShopDragArea>();
  area->Scroll = scroll;
  OpenShop(0);
  // Taken once the opening is over, because the area is a child of the panel and comes in with it.
  const Vector3 areaAt = areaObject->GetTransform().Position();
  auto pointer = [](float x) {
    PointerEventData d;
    d.WorldPosition = {x, 0, 0};
    return d;
  };
  PointerEventData d = pointer(1);
  area->OnBeginDrag(d);
  d = pointer(0);
  area->OnDrag(d);
  d = pointer(-1.0f);
  area->OnDrag(d);
  // The pointer went from 1 to -1, so the pages moved by -2. Letting go there gives 2 / 2.5 = 0.8,
  // which rounds to page 1, at rest at -2.5.
  EXPECT_FLOAT_EQ(shop->Container->LocalPosition().x, -2.0f);
  EXPECT_EQ(areaObject->GetTransform().Position(), areaAt);
  area->OnEndDrag(d);
  RunFor(1.0);
  EXPECT_EQ(shop->CurrentContentIndex(), 1);
  EXPECT_FLOAT_EQ(shop->Container->LocalPosition().x, -2.5f);
  EXPECT_EQ(areaObject->GetTransform().Position(), areaAt);
}

}  // namespace
}  // namespace farm
