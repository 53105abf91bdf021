/*
 * Plays the sunflower level from watering to the basket, and checks the scene's wiring, its reset
 * and one load error. Stage() counts from 0, so the value 1 is what the comments call Stage2, and
 * Progress() starts again with each stage. ToWatering plays the sowing through, while SkipTo
 * finishes stages outright for tests that begin later. Waits are in seconds for RunFor and in
 * frames for RunUntil, at 60 frames a second.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/sunflower/SunflowerFixture.h"
#include "platform/core/SceneLoader.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::SunflowerTest;

// The argument is the number of ravens chased so far and the result holds the indexes to send
// next. Counts in the middle of a wave, such as 2 or 4, give an empty list, so no raven is sent
// twice.
TEST(RavenWaves, OneThenTwoThenThree) {
  struct Row {
    int progress;
    std::vector<int> ravens;
  };
  const Row rows[] = {{0, {0}}, {1, {1, 2}}, {2, {}}, {3, {3, 4, 5}}, {4, {}}, {5, {}}, {6, {}}};
  for (const Row& row : rows)
    EXPECT_EQ(SunfloweSceneManager::RavenWave(row.progress), row.ravens) << row.progress;
}

class GrowingTest : public SunflowerTest {
 protected:
  // From the start to Stage2 with every hole sown and the hose in play.
  void ToWatering() {
    LoadScene();
    StartGame();
    SowEveryHole();
    ASSERT_EQ(Stage(), 1);
    // The tests that water need the hose in play, and it is expected to be active once this wait
    // is over.
    RunFor(1.2);
  }
};

TEST_F(GrowingTest, TheSceneFileIsWiredToItsComponents) {
  LoadScene();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Owner().ActiveSelf()) << "inactive until the scene holder opens it";
  ASSERT_EQ(game->Stages.size(), 4u);
  // These are the counts that finish the stages. The third is 6 because it counts ravens, and it
  // has to agree with the six Crows checked below.
  const int targets[] = {HoleCount, HoleCount, 6, HoleCount};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(game->Stages[i].ProgressToDone, targets[i]) << i;
  EXPECT_EQ(game->Holes.size(), static_cast<size_t>(HoleCount));
  EXPECT_EQ(game->Crows.size(), 6u);
  EXPECT_EQ(tractor->MovePositions.size(), 9u) << "seven holes, a turn and the way out";
  EXPECT_NE(game->SceneHolder.Get(), nullptr);
  EXPECT_NE(game->crosspSticker.Get(), nullptr);
  for (Raven* r : ravens)
    EXPECT_FALSE(r->MoveScript->IsBlockInput) << "a raven's flight blocks nobody";
}

TEST_F(GrowingTest, WateringBeforeSowingDoesNothing) {
  LoadScene();
  StartGame();
  // At this stop the first hole is open but unsown. Its trigger collider is still off, so the drop
  // has nothing to touch.
  ASSERT_TRUE(UntilStopped());
  WaterAt(0);
  RunFor(0.5);
  EXPECT_FALSE(holes[0]->IsSunflowerAnimationStarted());
  EXPECT_FALSE(holes[0]->TriggerCollider()->Enabled());
}

// The sunflower grows while the water is on it (two seconds in all) and counts once, at the
// half-second watch after it has reached "Finish".
TEST_F(GrowingTest, ASunflowerGrowsOnlyWhileWateredAndCountsOnce) {
  ToWatering();
  ASSERT_TRUE(Get("Hose")->ActiveSelf());
  WaterAt(0);
  RunFor(1.0);
  auto* animator = holes[0]->SunflowerAnimator.Get();
  EXPECT_TRUE(holes[0]->IsSunflowerAnimationStarted());
  WaterAway();
  RunFor(3.0);
  EXPECT_FLOAT_EQ(animator->Speed, 0) << "paused while dry";
  EXPECT_EQ(Progress(), 0);
  WaterAt(0);
  // The water has now been on for 1.0 + 1.7 = 2.7 seconds, enough for two seconds of growth and a
  // wait of up to half a second for the next watch. The three dry seconds would have finished the
  // growth too early had the animation gone on.
  RunFor(1.7);
  EXPECT_TRUE(animator->IsTag("Finish"));
  EXPECT_EQ(Progress(), 1);
  // Several more half-second watches pass in this time, and none may count the same flower again.
  RunFor(2);
  EXPECT_EQ(Progress(), 1) << "once";
}

TEST_F(GrowingTest, EverySunflowerGrownSendsTheHoseAway) {
  ToWatering();
  for (int i = 0; i < HoleCount; ++i) {
    WaterAt(i);
    // The seventh flower ends the stage, and Progress() then belongs to the next one and never
    // shows 7. The test for stage 2 lets the last round finish.
    ASSERT_GE(RunUntil([&] { return Stage() == 2 || Progress() == i + 1; }, 400), 0) << i;
  }
  WaterAway();
  EXPECT_EQ(Stage(), 2) << "Stage3: the ravens";
  EXPECT_FALSE(Get("Hose")->GetComponent<DragBehaviour>()->Enabled());
  EXPECT_EQ(SoundCount("RavensCroak"), 1);
  EXPECT_EQ(SoundCount("MoveRavensSound"), 1);
}

// The ravens come as {1}, {2, 3} after the first is chased, {4, 5, 6} after the third; a raven
// tapped twice counts once and is gone two seconds after its tap.
TEST_F(GrowingTest, RavensComeInWavesAndEachCountsOnce) {
  LoadScene();
  StartGame();
  SkipTo(2);
  // The indexes count from 0, so raven 1 of the comment above is 0 here.
  auto active = [&] {
    std::vector<int> on;
    for (int i = 0; i < 6; ++i) {
      if (ravens[i]->Owner().ActiveSelf()) on.push_back(i);
    }
    return on;
  };
  EXPECT_EQ(active(), (std::vector<int>{0}));
  EXPECT_TRUE(Get("ProgressBar")->ActiveSelf());
  RunFor(1);
  ravens[0]->OnClick();
  ravens[0]->OnClick();
  EXPECT_EQ(Progress(), 1);
  // The chased raven is still flying off, so it stays active beside the new wave.
  EXPECT_EQ(active(), (std::vector<int>{0, 1, 2}));
  RunFor(2.1);
  EXPECT_EQ(active(), (std::vector<int>{1, 2})) << "the first has flown away";
  ravens[1]->OnClick();
  ravens[2]->OnClick();
  EXPECT_EQ(active(), (std::vector<int>{1, 2, 3, 4, 5}));
  // One sound for each wave, not for each raven.
  EXPECT_EQ(SoundCount("MoveRavensSound"), 3);
  for (int i = 3; i < 6; ++i) ravens[i]->OnClick();
  EXPECT_EQ(Stage(), 3) << "six chased: Stage4";
  EXPECT_FALSE(GameManager::IsBlockInput());
}

TEST_F(GrowingTest, TheSunShinesThenTheBasketComesAndTheHeadsRipen) {
  LoadScene();
  StartGame();
  SkipTo(3);
  EXPECT_TRUE(Get("SunRays")->ActiveSelf());
  EXPECT_EQ(SoundCount("MainMagic"), 1);
  // The basket is due five seconds into the stage: still absent at 4.9, there at 5.1. The seeds
  // appear later, within the following second.
  RunFor(4.9);
  EXPECT_FALSE(Get("Basket")->ActiveSelf());
  RunFor(0.2);
  EXPECT_TRUE(Get("Basket")->ActiveSelf());
  EXPECT_EQ(SoundCount("BasketJoin"), 1);
  EXPECT_FALSE(holes[0]->Seed->Owner().ActiveSelf());
  RunFor(1.0);
  for (SunflowerHole* h : holes) {
    EXPECT_TRUE(h->Seed->Owner().ActiveSelf());
    EXPECT_TRUE(h->Top->Owner().ActiveSelf());
  }
  holes[0]->ShowParticles();
  holes[0]->ShowParticles();
  int sparkles = 0;
  for (auto& c : holes[0]->Owner().Children()) sparkles += c->Name.starts_with("Sparkles") ? 1 : 0;
  EXPECT_EQ(sparkles, 1) << "once per reset";
}

TEST_F(GrowingTest, TheResetPutsAPlayedLevelBack) {
  ToWatering();
  WaterAt(0);
  RunFor(0.5);
  WaterAway();
  // Deactivating the game object is what sets off the reset; no separate call is made.
  game->Owner().SetActive(false);
  for (SunflowerHole* h : holes) {
    EXPECT_FALSE(h->Sunflower->ActiveSelf());
    EXPECT_FALSE(h->SeedDropzone->ActiveSelf());
    EXPECT_FALSE(h->Earth->Owner().ActiveSelf());
    EXPECT_FALSE(h->TriggerCollider()->Enabled());
    EXPECT_FALSE(h->IsSunflowerAnimationStarted());
    EXPECT_TRUE(h->Owner().Find("Marker")->ActiveSelf());
  }
  EXPECT_FALSE(tractor->Owner().ActiveSelf());
  // The tractor was mirrored to -1 by its turn, so a scale of 1 shows that the turn was undone.
  EXPECT_FLOAT_EQ(tractor->GetTransform().LocalScale().x, 1);
  EXPECT_FALSE(Get("Hose")->ActiveSelf());
  EXPECT_TRUE(bag->Owner().ActiveSelf());
}

// A ravens list shorter than the waves name is a load error naming the field.
TEST_F(GrowingTest, AShortRavensListIsALoadError) {
  struct Case {
    int crows;
    bool error;
  };
  const Case cases[] = {{0, true}, {5, true}, {6, false}};
  for (const Case& c : cases) {
    std::string crows;
    // The same object is repeated, as just the length of the list matters. Two entries would give
    // "R#Reset", "R#Reset".
    for (int i = 0; i < c.crows; ++i) crows += std::string(i ? ", " : "") + "\"R#Reset\"";
    const std::string text = R"({"objects": [
      {"name": "R", "components": [{"type": "Reset"}]},
      {"name": "Game", "active": false, "components": [{"type": "SunfloweSceneManager",
        "Crows": [)" + crows +
                             R"(]}]}]})";
    std::vector<LoadError> errors;
    SceneLoader::LoadText(scene(), text, "short.json", errors);
    const std::string all = SceneLoader::FormatErrors(errors);
    // Just the error on Crows is compared, so other load errors do not decide the case.
    EXPECT_EQ(all.find("field 'Crows'") != std::string::npos, c.error) << c.crows << "\n" << all;
    if (c.error) {
      EXPECT_NE(all.find(std::to_string(c.crows) + " entries, needs 6"), std::string::npos) << all;
    }
  }
}

}  // namespace
}  // namespace farm
