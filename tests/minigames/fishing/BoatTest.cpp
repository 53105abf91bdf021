/*
 * Plays the real fishing scene and checks how boat, rod, fish and list work together. A tap goes
 * to the boat, which sends the rod out; a fish that meets the hook is offered to the boat, and a
 * caught one ends as a row in the list and a step of progress. Enough catches change the stage,
 * which swaps casting for the basket. Each test calls LoadScene before it uses the fixture's
 * pointers, and those that play call StartGame next. The tests step time themselves, so their
 * waits are chosen against the lengths of the moves.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/fishing/FishingFixture.h"
#include "shell/GameManager.h"
#include "toolkit/DragBehaviour.h"

namespace farm {
namespace {

using testing::FishingTest;

class BoatTest : public FishingTest {};

TEST_F(BoatTest, TheSceneFileIsWiredToItsComponents) {
  LoadScene();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Owner().ActiveSelf()) << "inactive until the scene holder opens it";
  // Fatal on a wrong count, since the next lines index both stages.
  ASSERT_EQ(game->Stages.size(), 2u);
  EXPECT_EQ(game->Stages[0].ProgressToDone, game->Stages[1].ProgressToDone)
      << "every caught fish is a row for the basket";
  EXPECT_LE(game->Stages[1].ProgressToDone, 6) << "the basket has six places";
  EXPECT_EQ(boat->FishList.size(), 6u);
  EXPECT_EQ(list->FishItems.size(), 3u) << "a row for every kind of fish";
  for (int i = 1; i <= 6; ++i) {
    Fish* f = FishAt(i);
    // The flag and the sign of the x scale have to agree: a fish with an x scale of -1 must have
    // IsFlip set.
    EXPECT_EQ(f->IsFlip, f->GetTransform().LocalScale().x < 0) << "mirrored fish are flipped";
    EXPECT_FALSE(f->Owner().ActiveSelf());
  }
  EXPECT_EQ(rod->Owner().Tag, "FishRod");
}

TEST_F(BoatTest, ACastSwingsOutAndBackHoldingInputAndTapsMeanwhileDoNothing) {
  LoadScene();
  StartGame();
  const Vector3 rest = rod->GetTransform().Position();
  GameManager::Instance().StopSound(SoundType::Farm, 0);
  // Times counted from this tap: a second tap at 0.15 s, the rod still out at 1.15 s, on its way
  // back by 1.35 s, at rest by 2.7 s.
  boat->OnClick(TapAt(rest + Vector3{0, -2, 0}));
  EXPECT_TRUE(rod->IsMove);
  EXPECT_TRUE(GameManager::IsBlockInput());
  EXPECT_EQ(SoundCount("DropFishRod"), 1);
  EXPECT_FALSE(boat->IsClickEnabled());
  RunFor(0.15);
  // Aimed down and to the right instead of straight down. A second cast would show as a second
  // DropFishRod sound.
  boat->OnClick(TapAt(rest + Vector3{1, -1, 0}));
  EXPECT_EQ(SoundCount("DropFishRod"), 1) << "a tap while the rod moves does nothing";
  RunFor(0.15 + 0.85);
  EXPECT_LT(rod->GetTransform().Position().y, rest.y - 0.6f) << "cast out 0.75 down";
  EXPECT_TRUE(rod->IsMove);
  RunFor(0.2);
  EXPECT_TRUE(rod->IsReturn) << "an empty cast comes back after a second";
  EXPECT_EQ(SoundCount("GetFishRod"), 1);
  RunFor(1.0 + 0.35);
  EXPECT_FALSE(rod->IsMove);
  EXPECT_FALSE(rod->IsReturn);
  EXPECT_FALSE(GameManager::IsBlockInput());
  EXPECT_NEAR(rod->GetTransform().Position().y, rest.y, 1e-4f);
  EXPECT_TRUE(boat->IsClickEnabled());
}

TEST_F(BoatTest, ATapOnTheRodSwingsItRoundWithoutCasting) {
  LoadScene();
  StartGame();
  const Vector3 rest = rod->GetTransform().Position();
  // The tapped point is the rod's own position, so the direction has length zero. CastTest gives
  // the swing for this case as 180 degrees: the rod turns but does not travel.
  boat->OnClick(TapAt(rest));
  EXPECT_LT(rod->MoveDirection.Magnitude(), 1e-6f);
  RunFor(0.4);
  EXPECT_NEAR(rod->GetTransform().Position().x, rest.x, 1e-4f) << "a cast of no distance";
  EXPECT_NEAR(rod->GetTransform().Position().y, rest.y, 1e-4f);
  // Even a cast of no distance has to run to its end and give the click back, or no further cast
  // could be made.
  ASSERT_GT(RunUntil([&] { return boat->IsClickEnabled(); }, 400), 0);
}

struct CatchCase {
  const char* name;
  bool fishAlreadyCaught;
  bool basketStage;
  // The expected answer; the two flags before it set up the state in which the fish meets the
  // hook.
  bool caught;
};

class CatchTest : public FishingTest, public ::testing::WithParamInterface<CatchCase> {};

// Only one fish hangs on the hook, and none is caught once the basket has come: a fish that is
// not caught keeps swimming with its collider on.
TEST_P(CatchTest, TheBoatDecidesWhetherAFishIsCaught) {
  const CatchCase& c = GetParam();
  LoadScene();
  StartGame();
  if (c.fishAlreadyCaught) {
    Fish* first = FishInWater(1, {0, 0, 0});
    // CatchFish is called directly here, so the test first does what the hook's trigger would do.
    first->BoxCollider2D->SetEnabled(false);
    boat->CatchFish(first);
    ASSERT_TRUE(boat->IsFishCatch);
  }
  // Goes straight to the basket stage, without the four catches that normally lead there.
  if (c.basketStage) game->FinishStage();
  // On the hook's collider, below the hook's eye.
  Fish* fish = FishInWater(2, rod->GetTransform().Position() + Vector3{0, -0.17f, 0});
  // FishInWater left the fish still. It has to be swimming before it meets the hook, or the
  // routine count below could not show that a refused fish swims on.
  fish->StartMove();
  // The hook's trigger turns the fish's collider off before it asks the boat.
  Frames(2);
  EXPECT_EQ(boat->CatchedFish() == fish, c.caught);
  // The trigger has already turned the collider off, so a refusal must turn it on again. Left off,
  // the fish could no longer trigger the collider at the pond's edge that sends it back to the
  // pool.
  EXPECT_EQ(fish->BoxCollider2D->Enabled(), !c.caught);
  EXPECT_EQ(fish->RoutineCount() > 0, !c.caught) << "swimming on";
  if (c.caught) {
    EXPECT_EQ(fish->Owner().Parent(), &rod->Owner()) << "it hangs on the hook";
    EXPECT_TRUE(rod->IsReturn);
  }
}

// Two flags give four states, and only a free hook in the first stage catches. The last case has
// both reasons to refuse at once.
INSTANTIATE_TEST_SUITE_P(States, CatchTest,
                         ::testing::Values(CatchCase{"FreeHook", false, false, true},
                                           CatchCase{"HookTaken", true, false, false},
                                           CatchCase{"BasketStage", false, true, false},
                                           CatchCase{"HookTakenInTheBasketStage", true, true,
                                                     false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BoatTest, ACaughtFishFliesToTheListAndBecomesItsNewestRowASecondLater) {
  LoadScene();
  StartGame();
  Fish* fish = FishInWater(3, {0, 0, 0});
  fish->BoxCollider2D->SetEnabled(false);
  boat->CatchFish(fish);
  // The rod comes back from where it is (1 s), then the flight starts.
  ASSERT_GT(RunUntil([&] { return list->Plane->RoutineCount() > 0; }, 200), 0)
      << "the rows slide down as the flight starts";
  // Taken at the first step that finds the plane sliding. The end of the flight is also noticed
  // only from step to step, hence the slack of three steps around one second.
  const double flightStart = Now();
  EXPECT_TRUE(list->Items.empty());
  ASSERT_GT(RunUntil([&] { return !list->Items.empty(); }, 200), 0);
  EXPECT_NEAR(Now() - flightStart, 1.0, 3 * Step);
  EXPECT_EQ(list->Items.size(), 1u);
  EXPECT_EQ(list->Items[0]->Owner().Name, "YellowRow");
  EXPECT_EQ(Progress(), 1);
  EXPECT_EQ(SoundCount("FishSplashes"), 1);
  EXPECT_FALSE(boat->IsFishCatch);
  // Put back in the pond where it started, not left where its flight ended.
  EXPECT_FALSE(fish->Owner().ActiveSelf());
  // FishInWater had moved the fish to the origin, so its stored Position has to be restored by the
  // boat's handling of the catch.
  EXPECT_NEAR(fish->GetTransform().Position().x, fish->Position.x, 1e-4f);
  EXPECT_NEAR(fish->GetTransform().Position().y, fish->Position.y, 1e-4f);
  EXPECT_NEAR(fish->GetTransform().LocalScale().x, -1, 1e-4f) << "still mirrored";
  bool inPool = false;
  for (auto& f : boat->Pool()) inPool |= f.Get() == fish;
  EXPECT_TRUE(inPool);
}

TEST_F(BoatTest, TheStagesSetTheSceneAndPlayTheirSounds) {
  LoadScene();
  StartGame();
  EXPECT_EQ(SoundCount("WaterSplashes"), 1) << "Stage1";
  EXPECT_TRUE(Get("CrabSpot/Crab")->ActiveSelf());
  EXPECT_TRUE(Get("ProgressBar")->ActiveSelf());
  EXPECT_FALSE(Get("Dock")->ActiveSelf());
  // Four catches finish the first stage. CatchOne waits for each fish to be dealt with, so the
  // next catch finds the hook free.
  for (int i = 1; i <= 4; ++i) CatchOne(i);
  ASSERT_EQ(Stage(), 1);
  EXPECT_EQ(SoundCount("WaterSplashes"), 2) << "Stage2";
  EXPECT_EQ(SoundCount("BasketMove"), 1);
  EXPECT_FALSE(Get("RodButton")->ActiveSelf()) << "no more casts";
  EXPECT_TRUE(Get("Dock")->ActiveSelf());
  EXPECT_TRUE(boat->IsBasketStage());
  EXPECT_EQ(boat->RoutineCount(), 0u) << "no more fish released";
  // Rows are made with their colliders off; entering the basket stage turns them on.
  for (auto& row : list->Items) EXPECT_TRUE(row->Collider2D->Enabled()) << "draggable";
  // Long enough for the basket and the board to arrive. The board travels from x 1.05 at rest to
  // 0.55.
  RunFor(3);
  Vector3 basket = Get("Basket")->GetTransform().Position();
  EXPECT_NEAR(basket.x, FishSceneManager::BasketPosition().x, 1e-3f);
  EXPECT_NEAR(basket.y, FishSceneManager::BasketPosition().y, 1e-3f);
  EXPECT_NEAR(Get("Board")->GetTransform().Position().x, 0.55f, 1e-3f) << "the board came nearer";
  // Stands in for four rows dropped into the basket, as many as there were catches.
  for (int i = 0; i < 4; ++i) game->UpdateProgress();
  EXPECT_EQ(SoundCount("WaterSplashes"), 3) << "the level end";
  RunFor(3);
  EXPECT_GT(Get("Board")->GetTransform().Position().x, 2.4f) << "the board left";
}

TEST_F(BoatTest, AFinishedLevelIsPutBackForTheNextPlay) {
  LoadScene();
  StartGame();
  for (int i = 1; i <= 4; ++i) CatchOne(i);
  RunFor(3);
  // Two rows into the basket, as the basket's zone would take them.
  for (int n = 0; n < 2; ++n) {
    // Rows leave newest first. Once moved to the basket and removed, a row is no longer in Items,
    // so the reset has to reach it through the list's record of the rows it made.
    BoardShip* row = list->Items.back().Get();
    row->GetTransform().SetParent(&Get("Basket")->GetTransform(), true);
    list->Remove(row);
    RunFor(1);
  }
  // Hiding and showing the game starts the next play; what follows must match a fresh scene.
  game->Owner().SetActive(false);
  game->Owner().SetActive(true);
  Frame();
  EXPECT_TRUE(list->Items.empty());
  EXPECT_EQ(list->MadeRows(), 0) << "the rows in the basket went too";
  Frame();
  EXPECT_EQ(Get("Basket")->GetTransform().Find("RedRow"), nullptr);
  EXPECT_EQ(Get("Basket")->GetTransform().Find("BlueRow"), nullptr);
  EXPECT_TRUE(Get("RodButton")->ActiveSelf());
  EXPECT_FALSE(Get("Dock")->ActiveSelf());
  EXPECT_FALSE(boat->IsBasketStage());
  EXPECT_EQ(boat->Pool().size(), 6u) << "every fish waits in the pool";
  EXPECT_NEAR(Get("Board")->GetTransform().Position().x, 1.05f, 1e-4f);
  // The plane is what slides the rows, so an offset left on it would carry over into the next
  // play.
  EXPECT_EQ(Get("Board/FishList/Rows/Plane")->GetTransform().LocalPosition().y, 0);
}

}  // namespace
}  // namespace farm
