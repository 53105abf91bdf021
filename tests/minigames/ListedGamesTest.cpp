#include <string>
#include <vector>

#include "minigames/MiniGameFixture.h"

namespace farm::testing {

FARM_REGISTER_MODULE(GameWatchModule);

namespace {

class ListedGameTest : public MiniGameFixture,
                       public ::testing::WithParamInterface<MiniGameEntry> {};

// Every mini-game of the list, carrots first: its play script plays two levels from the title,
// and the second finds the game as the first did.
TEST_P(ListedGameTest, TwoLevelsOfItsPlayScriptLeaveNothingOfTheFirstBehind) {
  Run run = Play(GetParam());
  ExpectTwoLevelsAndAClearReset(run);
}

INSTANTIATE_TEST_SUITE_P(List, ListedGameTest, ::testing::ValuesIn(ListedMiniGames()),
                         [](const auto& info) { return info.param.Game; });

TEST(ListedGamesTest, TheListNamesAtLeastOneGame) { EXPECT_FALSE(ListedMiniGames().empty()); }

}  // namespace
}  // namespace farm::testing
