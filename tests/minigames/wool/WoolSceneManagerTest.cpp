/*
 * Takes the wool game through its three stages on the real scene file and checks what each change
 * leaves behind: which sheep walks, which clip a channel holds, whether input is blocked and where
 * things come to rest. Progress is pushed in by Steps or by finishing stages, except in the reset
 * test, which shears by pointer and spins the wheel. Simulated time runs between a change and the
 * check on it. The last group starts no game: it hands the loader scene text with one damaged list
 * and reads the error.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/wool/WoolFixture.h"
#include "platform/core/SceneLoader.h"
#include "support/CaseNames.h"
#include "toolkit/Disolve.h"
#include "toolkit/DragBehaviour.h"

namespace farm {
namespace {

using testing::WoolTest;

class WoolSceneManagerTest : public WoolTest {
 protected:
  // One UpdateProgress counts as one piece of work done, so a test reaches a change without the
  // pointer. From the start, Steps(12) ends the shearing and a further Steps(3) ends the wheel's
  // stage.
  void Steps(int n) {
    for (int i = 0; i < n; ++i) game->UpdateProgress();
  }
};

TEST_F(WoolSceneManagerTest, TheSceneFileIsWiredToItsComponents) {
  LoadScene();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Owner().ActiveSelf()) << "inactive until the scene holder opens it";
  ASSERT_EQ(game->Stages.size(), 3u);
  EXPECT_EQ(game->Stages[0].ProgressToDone, 3 * WoolSceneManager::PatchesPerSheep);
  ASSERT_EQ(game->Sheep.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(SheepAt(i)->SheepWools.size(), 4u) << i;
    ASSERT_EQ(SheepAt(i)->GroundWools.size(), 1u) << i;
    // Compares the objects, not just the counts: the sheep and the manager must name the same pile
    // at the same index, or shearing one sheep would reveal another's wool.
    EXPECT_EQ(SheepAt(i)->GroundWools[0].Get(), game->GroundWool[static_cast<size_t>(i)].Get());
  }
  // One ball per sheep; every ball reaches the basket.
  EXPECT_EQ(game->Stages[1].ProgressToDone, 3);
  EXPECT_EQ(game->Stages[2].ProgressToDone, 3);
  EXPECT_EQ(wheel->GroundWools.size(), 3u);
  EXPECT_EQ(wheel->RotateCountToCreateWool, 5);
}

// progress is the total reached by the step under test; leaving and next are zero-based sheep
// indices.
struct ChangeCase {
  const char* name;
  int progress;
  int leaving;
  int next;  // -1: no sheep comes
  const char* onChannel4;
};

class SheepChangeTest : public WoolSceneManagerTest,
                        public ::testing::WithParamInterface<ChangeCase> {};

// At 4, 8 and 12 patches the sheep walks off, its pile appears and the clipper leaves; the next
// sheep sets off 2 s later; after the third none comes.
TEST_P(SheepChangeTest, TheShornSheepLeavesAndTheNextSetsOffTwoSecondsLater) {
  const ChangeCase& c = GetParam();
  LoadScene();
  StartGame();
  // Stops one patch short, so that the single UpdateProgress further down causes the change. For
  // Second this is 7 steps, which already takes the game past the change at 4.
  Steps(c.progress - 1);
  // Lets what the earlier changes set going play out before the change under test.
  RunFor(Clipper::ReturnDelay + 1);
  // The steps above rush through earlier sheep without waiting for their walks, so the active
  // flags are forced to a known state: only the sheep about to leave is there.
  for (int i = 0; i < 3; ++i) SheepAt(i)->Owner().SetActive(i == c.leaving);
  Disolve* pile = game->GroundWool[static_cast<size_t>(c.leaving)].Get();
  ASSERT_FLOAT_EQ(pile->CurrentValue(), 0) << "hidden until its sheep is shorn";
  game->UpdateProgress();
  EXPECT_TRUE(SheepAt(c.leaving)->IsLeaving());
  EXPECT_EQ(On("E4"), c.onChannel4);
  EXPECT_TRUE(GeneralSettings::IsBlockInput) << "the clipper's leaving blocks";
  EXPECT_EQ(On("Repeat"), c.next >= 0 ? "SheepMove" : "");
  RunFor(1.0);
  EXPECT_GT(pile->CurrentValue(), 0.5F) << "the pile fades in";
  // After the third sheep no new one may turn up. The shorn one is still active a second later,
  // and the game has moved on to the table's stage.
  if (c.next < 0) {
    for (int i = 0; i < 3; ++i) EXPECT_EQ(SheepAt(i)->Owner().ActiveSelf(), i == c.leaving);
    EXPECT_EQ(Stage(), 1);
    return;
  }
  farm::Sheep* next = SheepAt(c.next);
  ASSERT_TRUE(next->Owner().ActiveSelf());
  const float start = At(&next->Owner()).x;
  // One second has already run for the pile's fade. With a delay of 2 s this runs 0.9 s more and
  // stops at 1.9 s, just before the start; the 0.3 s below then reaches 2.2 s, just after it.
  RunFor(WoolSceneManager::NextSheepDelay - 1.0 - 0.1);
  EXPECT_FLOAT_EQ(At(&next->Owner()).x, start) << "still waiting";
  RunFor(0.3);
  EXPECT_LT(At(&next->Owner()).x, start) << "on its way";
  WaitForSheep(c.next);
  EXPECT_EQ(On("Repeat"), "") << "its arrival ends the walking loop";
}

INSTANTIATE_TEST_SUITE_P(Cases, SheepChangeTest,
                         ::testing::Values(ChangeCase{"First", 4, 0, 1, "SheepMove"},
                                           ChangeCase{"Second", 8, 1, 2, "SheepMove"},
                                           // the table comes on the same channel at once
                                           ChangeCase{"Third", 12, 2, -1, "SheepTableMove"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WoolSceneManagerTest, EverySheepsArrivalEndsTheWalkingLoop) {
  LoadScene();
  StartGame();
  EXPECT_EQ(On("Repeat"), "SheepMove");
  WaitForSheep(0);
  EXPECT_EQ(On("Repeat"), "");
  WaitForClipper();
  EXPECT_EQ(On("E3"), "ClipperJoin");
  // Four patches finish one sheep. The loop ends at 8 of 12, so the stage never changes and each
  // pass ends with another sheep arriving.
  for (int i = 1; i < 3; ++i) {
    Steps(4);
    EXPECT_EQ(On("Repeat"), "SheepMove") << i;
    WaitForSheep(i);
    EXPECT_EQ(On("Repeat"), "") << "sheep " << i << " stands: no bleating loop left running";
    WaitForClipper();
  }
}

TEST_F(WoolSceneManagerTest, TheStagesBringTheTableAndThenTheBasket) {
  LoadScene();
  StartGame();
  Steps(12);
  ASSERT_EQ(Stage(), 1);
  EXPECT_TRUE(Get("Table")->ActiveSelf());
  EXPECT_EQ(On("E4"), "SheepTableMove");
  RunFor(3);
  EXPECT_NEAR(At(Get("Table")).x, 0.3, 1e-3) << "the table has slid in";
  Steps(3);
  ASSERT_EQ(Stage(), 2);
  EXPECT_EQ(On("E1"), "BasketJoin");
  EXPECT_TRUE(Get("Basket")->ActiveSelf());
  EXPECT_FALSE(Get("Table/Wheel")->ActiveSelf()) << "the wheel has done its work";
}

struct BasketCase {
  const char* name;
  float screenDifference;
};

class BasketPlaceTest : public WoolSceneManagerTest,
                        public ::testing::WithParamInterface<BasketCase> {};

TEST_P(BasketPlaceTest, TheBasketStopsAtItsPlaceScaledByTheScreen) {
  LoadScene();
  StartGame();
  GeneralSettings::ScreenDifference = GetParam().screenDifference;
  // Finishing two stages outright skips the shearing and the wheel, so the basket comes without
  // any progress being counted.
  game->FinishStage();
  game->FinishStage();
  ASSERT_EQ(Stage(), 2);
  RunFor(3);
  const Vector3 p = At(Get("Basket"));
  // Only x follows the screen: 0.171 becomes about 0.128 for Tablet and 0.214 for Phone, while y
  // stays at -0.58.
  EXPECT_NEAR(p.x, 0.171 * GetParam().screenDifference, 1e-3);
  EXPECT_NEAR(p.y, -0.58, 1e-3);
}

INSTANTIATE_TEST_SUITE_P(Cases, BasketPlaceTest,
                         ::testing::Values(BasketCase{"Tablet", 0.75F}, BasketCase{"Wide", 1},
                                           BasketCase{"Phone", 1.25F}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(WoolSceneManagerTest, AResetPutsEveryPatchPileBallAndToolBack) {
  LoadScene();
  StartGame();
  WaitForSheep(0);
  WaitForClipper();
  ShearByPointer(0);
  game->FinishStage();  // to the wheel
  RunFor(Clipper::ReturnDelay + 1);
  for (int b = 0; b < 2; ++b) {
    // One burst now makes a ball, so a single stroke per pass is enough for two balls.
    wheel->RotateCountToCreateWool = 1;
    Vector3 c = At(&wheel->Owner());
    Press(c);
    MoveTo(c + Vector3{0.2F, 0.2F, 0}, 6);
    Release();
    // Covers the second of turning and the second's pause while the ball springs out, so the next
    // press meets free input.
    RunFor(2.2);
  }
  ASSERT_EQ(wheel->Balls().size(), 2u);
  ASSERT_FALSE(Get("TrashHolder")->Children().empty());
  // Switching the game's object off is what sets off the reset; nothing else is called before the
  // checks.
  game->Owner().SetActive(false);
  Frame();
  EXPECT_TRUE(Get("TrashHolder")->Children().empty()) << "balls and sparkles go";
  EXPECT_TRUE(wheel->Balls().empty());
  // Two balls take up rest places and piles, so these two counts show that both lists were filled
  // again and not merely left alone.
  EXPECT_EQ(wheel->FreeWoolPoints(), 2u);
  EXPECT_EQ(wheel->GroundWoolsLeft(), 3u);
  EXPECT_EQ(wheel->CurrentRotateCount(), 0);
  EXPECT_FALSE(Get("Table")->ActiveSelf());
  EXPECT_TRUE(Get("Table/Wheel")->ActiveSelf());
  EXPECT_FALSE(Get("Clipper")->ActiveSelf()) << "the clipper comes with the first sheep";
  EXPECT_TRUE(clipper->Drag->Enabled());
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(SheepAt(i)->Owner().ActiveSelf());
    for (int p = 0; p < 4; ++p) {
      SheepWool* patch = Patch(i, p);
      EXPECT_TRUE(patch->Owner().ActiveSelf());
      EXPECT_TRUE(patch->Collider2D->Enabled());
      EXPECT_FLOAT_EQ(patch->Sprite->Color.a, 1);
      EXPECT_FLOAT_EQ(patch->CurrentValue(), 1);
    }
    Disolve* pile = game->GroundWool[static_cast<size_t>(i)].Get();
    // Patches go back to 1 and piles to 0 because they start the next game in opposite states:
    // wool on the sheep shows, wool on the ground does not.
    EXPECT_TRUE(pile->Invert) << "its next fade makes it appear";
    EXPECT_FLOAT_EQ(pile->CurrentValue(), 0);
  }
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

// override_ is a piece of JSON that lands inside the scene piece's "set" object; message is text
// that the formatted errors must contain.
struct BrokenCase {
  const char* name;
  std::string override_;
  std::string message;
};

class WoolListsTest : public WoolSceneManagerTest,
                      public ::testing::WithParamInterface<BrokenCase> {};

// The sheep and pile lists are checked at load.
TEST_P(WoolListsTest, AShortOrEmptyListStopsTheLoad) {
  const BrokenCase& c = GetParam();
  std::vector<LoadError> errors;
  const std::string text = R"({"objects": [
      {"name": "Managers", "children": [{"name": "SceneHolder", "components": [{"type": "LevelDoneProbe"}]}]},
      {"name": "Crossp", "children": [{"name": "Sticker", "components": [{"type": "StickerProbe"}]}]},
      {"piece": "scenes/wool/wool.json", "set": {)" +
                           c.override_ + "}}]}";
  EXPECT_FALSE(SceneLoader::LoadText(scene(), text, "broken.json", errors));
  const std::string all = SceneLoader::FormatErrors(errors);
  // A failed load alone proves little, since any other mistake in the text would also fail it. The
  // message ties the failure to the damaged list.
  EXPECT_NE(all.find(c.message), std::string::npos) << all;
}

// Each case damages one list: too few sheep, a pile list of the right length with a gap in the
// middle, and a sheep that has no patches.
INSTANTIATE_TEST_SUITE_P(
    Cases, WoolListsTest,
    ::testing::Values(
        BrokenCase{"TwoSheep",
                   R"("#WoolSceneManager": {"Sheep": ["Wool/Sheep1#Sheep", "Wool/Sheep2#Sheep"]})",
                   "field 'Sheep' (list of ref Sheep): 2 entries, needs 3"},
        BrokenCase{
            "APileLeftEmpty",
            R"("#WoolSceneManager": {"GroundWool": ["Wool/GroundWool/Pile1#Disolve", "", "Wool/GroundWool/Pile3#Disolve"]})",
            "entry 1 left empty"},
        BrokenCase{"ASheepWithoutPatches", R"("./Sheep2#Sheep": {"SheepWools": []})",
                   "field 'SheepWools' (list of ref SheepWool): 0 entries, needs 1"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace farm
