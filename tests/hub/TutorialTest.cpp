/*
 * Checks how ShopTutorial keeps its completed state in the stored preference shop_tutorial_state.
 * The table writes the flag first and then asks a new component; the last test goes the other way
 * and reads the preference back after each SetIsCompleted.
 */
#include "HubFixture.h"

namespace farm {
namespace {

using testing::HubTest;

// The stored value counts only when present is true; the absent case writes nothing at all.
struct FlagCase {
  const char* name;
  bool present;
  int stored;
  bool completed;
};

class TutorialTest : public HubTest, public ::testing::WithParamInterface<FlagCase> {};

TEST_P(TutorialTest, CompletedWhenTheFlagIsStoredAndNotZero) {
  const FlagCase& c = GetParam();
  if (c.present) PrefStore::Instance().SetInt("shop_tutorial_state", c.stored);
  auto* tutorial = Make("ShopTutorial")->AddComponent<ShopTutorial>();
  EXPECT_EQ(tutorial->IsCompleted(), c.completed);
}

INSTANTIATE_TEST_SUITE_P(Flag, TutorialTest,
                         ::testing::Values(FlagCase{"absent", false, 0, false},
                                           FlagCase{"zero", true, 0, false},
                                           FlagCase{"one", true, 1, true},
                                           FlagCase{"other", true, 7, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Reading accepts any value but zero, 7 for instance, while writing produces just 1 or 0. Both
// writes are visible at once, with no frame run between.
TEST_F(HubTest, TheTutorialWritesItsFlagAsOneOrZeroAndKeepsItsStartAmount) {
  auto* tutorial = Make("ShopTutorial")->AddComponent<ShopTutorial>();
  tutorial->coinsAmountRequiredForFirstShopPurchase = 25;
  EXPECT_EQ(tutorial->CoinsAmountRequiredForFirstShopPurchase(), 25);
  tutorial->SetIsCompleted(true);
  EXPECT_EQ(Pref("shop_tutorial_state"), 1);
  tutorial->SetIsCompleted(false);
  EXPECT_EQ(Pref("shop_tutorial_state"), 0);
  EXPECT_FALSE(tutorial->IsCompleted());
}

}  // namespace
}  // namespace farm
