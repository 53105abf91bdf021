#include <climits>

#include "ShopFixture.h"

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
  EXPECT_FLOAT_EQ(shop->Container->LocalPosition().x, -5);
  RunFor(1.05);
  EXPECT_FALSE(shop->IsOpening());
  RunFor(1.0);
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(shop->Shop->GetTransform().Position(), (Vector3{0, 0, 0})) << "the panel is in";
}

TEST_F(ShopTest, PagesPastTheListAndOpeningWhileBlockedAreIgnored) {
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
  GameManager::UnblockInput();
  shop->Close();  // a second close while the first runs
  RunFor(0.9);
  EXPECT_FALSE(Shown());
  EXPECT_EQ(shop->RoutineCount(), 0u) << "one closing sequence only";
}

}  // namespace
}  // namespace farm
