/*
 * Checks the holes and the moles' waves in small games built from a list of hole heights, one
 * entry for each hole. StartGame brings up the first wave, SkipTo jumps to a later stage, and
 * MoveWaterTo puts a named object over a hole or far away from it. Results are read from the
 * progress, the stage and the count of sounds played, with time advanced by whole frames, so
 * timing checks keep a small margin around each limit.
 */
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "minigames/carrots/CarrotsFixture.h"
#include "platform/anim/Animator.h"

namespace farm {
namespace {

using testing::CarrotsTest;

TEST(HoleRows, MoleDepthFollowsTheHoleRow) {
  struct Row {
    float localY;
    float z;
  };
  // The values sit on both sides of the two row borders. A height of 0 already belongs to the
  // middle row, and the upper border lies above 0.258 and no higher than 0.26.
  const Row rows[] = {{-0.3f, -0.65f},   {-0.001f, -0.65f}, {0, -0.599f},
                      {0.258f, -0.599f}, {0.26f, -0.498f},  {1, -0.498f}};
  for (const Row& row : rows) EXPECT_FLOAT_EQ(Hole::MoleZ(row.localY), row.z) << row.localY;
}

class HoleTest : public CarrotsTest {};

TEST_F(HoleTest, MolesOfHigherRowsAreSetBehindOnCreation) {
  LoadGame({-0.1f, 0.1f, 0.4f});
  game->Owner().SetActive(true);
  const float expected[] = {-0.65f, -0.599f, -0.498f};
  for (int i = 0; i < 3; ++i) {
    Vector3 mole = HoleAt(i)->Mole->GetTransform().Position();
    EXPECT_FLOAT_EQ(mole.z, expected[i]) << i;
    EXPECT_FLOAT_EQ(mole.x, i * 0.5f) << "x is kept";
  }
}

TEST_F(HoleTest, AMoleTappedTwiceCountsOnce) {
  LoadGame({0, 0, 0});
  StartGame();
  ASSERT_EQ(MolesUp(), 1);
  Hole* hole = nullptr;
  for (int i = 0; i < 3; ++i) {
    if (HoleAt(i)->IsMoleUp()) hole = HoleAt(i);
  }
  hole->OnMoleClick();
  RunFor(0.1);
  // The second tap comes 0.1 s after the first, while the hole still reports the click. By 0.4 s
  // the click is over and only one unit has been counted.
  hole->OnMoleClick();
  EXPECT_TRUE(hole->IsClick());
  RunFor(0.3);
  EXPECT_EQ(Progress(), 1);
  EXPECT_FALSE(hole->IsClick());
  EXPECT_EQ(SoundCount("MagicShort"), 1);
  EXPECT_EQ(SoundCount("KillMole"), 1) << "KillMole follows 0.3 s after the hit";
}

TEST_F(HoleTest, TheTimerHidesMolesWithoutScoringAndTheNextWaveFollowsASecondLater) {
  LoadGame({0, 0, 0});
  StartGame();
  const double waveStart = Now();
  ASSERT_EQ(MolesUp(), 1);
  EXPECT_EQ(SoundCount("MoleJoin"), 1);
  RunFor(3.9);
  EXPECT_EQ(MolesUp(), 1) << "still up just before 4 s";
  RunFor(0.2);
  // The same sound is played when a mole rises and when it hides, so one mole that times out
  // accounts for two.
  EXPECT_EQ(SoundCount("MoleJoin"), 2) << "the hiding mole's sound";
  RunFor(0.3);
  EXPECT_EQ(MolesUp(), 0);
  EXPECT_EQ(Progress(), 0) << "a hidden mole does not count";
  ASSERT_GT(RunUntil([&] { return MolesUp() == 1; }), 0);
  // The mole stays up for 4 s and the next wave follows 1 s later, which makes 5 s from the start
  // of the first.
  EXPECT_NEAR(Now() - waveStart, 5.0, 2 * Step);
  EXPECT_EQ(Progress(), 0);
}

// Every mole is hit the moment it is up; the waves start at these counts with these sizes.
TEST_F(HoleTest, WavesGrowWithTheCountButNeverExceedWhatIsStillNeeded) {
  LoadGame({0, 0, 0, 0.1f, 0.1f, 0.1f});
  StartGame();
  std::vector<std::pair<int, int>> waves;
  int joins = 0;
  for (int frame = 0; frame < 2000 && Stage() == 0; ++frame) {
    int now = SoundCount("MoleJoin");
    // A change in the sound count marks a new wave. The moles are hit before their timer runs out,
    // so no hiding sound is mixed in. The pair is stored before the hits below change the progress
    // and the number of moles.
    if (now != joins) {
      joins = now;
      waves.push_back({Progress(), MolesUp()});
    }
    for (int i = 0; i < 6; ++i) {
      if (HoleAt(i)->IsMoleUp()) HoleAt(i)->OnMoleClick();
    }
    Frame();
  }
  // Each wave's count is the previous count plus the previous size: 3 and two moles give 5, then
  // 7, then 9. With a target of 10 only one is still needed at 9, so the last wave is a single
  // mole.
  const std::vector<std::pair<int, int>> expected = {{0, 1}, {1, 1}, {2, 1}, {3, 2},
                                                     {5, 2}, {7, 2}, {9, 1}};
  EXPECT_EQ(waves, expected);
  EXPECT_EQ(Stage(), 1);
  EXPECT_EQ(MolesUp(), 0);
}

TEST(MoleWaves, WaveSizeRoundsTheCountByFivesAndCapsAtWhatIsLeft) {
  struct Row {
    int count, target, moles;
  };
  // The size is one more than the count divided by 5 and rounded to the nearest whole number, but
  // no more than what is left. A count of 8 gives 1.6, rounded to 2, so three moles for a target
  // of 20 but only two for a target of 10.
  const Row rows[] = {{0, 10, 1},  {2, 10, 1},  {3, 10, 2}, {7, 10, 2}, {8, 10, 2},  {8, 20, 3},
                      {12, 20, 3}, {13, 20, 4}, {9, 10, 1}, {0, 1, 1},  {19, 20, 1}, {18, 20, 2}};
  for (const Row& r : rows) {
    EXPECT_EQ(CarrotsSceneManager::WaveSize(r.count, r.target), r.moles)
        << r.count << " of " << r.target;
  }
}

TEST_F(HoleTest, AWaveWaitsWhileAMoleIsStillUp) {
  LoadGame({0, 0, 0});
  StartGame();
  ASSERT_EQ(MolesUp(), 1);
  // A report from elsewhere (not a hit) while the mole is up starts no new wave.
  game->UpdateProgress();
  EXPECT_EQ(Progress(), 1);
  EXPECT_EQ(MolesUp(), 1);
  EXPECT_EQ(SoundCount("MoleJoin"), 1);
}

TEST_F(HoleTest, WateringPausesAwayFromTheWaterAndCountsOnceWhenTheEarthIsIdle) {
  LoadGame({0, 0});
  StartGame();
  SkipTo(2);
  Animator* earth = HoleAt(0)->EarthAnimator.Get();
  ASSERT_FALSE(earth->Enabled());

  // Something that is not water changes nothing.
  MoveWaterTo("Hay", {0, 0, 0});
  Frames(3);
  EXPECT_FALSE(earth->Enabled());
  MoveWaterTo("Hay", {20, 20, 0});

  MoveWaterTo("Water", {0, 0, 0});
  Frames(2);
  ASSERT_TRUE(earth->Enabled());
  EXPECT_TRUE(earth->IsState("Earth"));
  RunFor(1.0);
  MoveWaterTo("Water", {20, 20, 0});
  Frames(2);
  // A speed of 0 holds the clip where it is while the animator stays enabled, so watering can go
  // on from the same point.
  EXPECT_EQ(earth->Speed, 0);
  RunFor(3.0);
  EXPECT_TRUE(earth->IsState("Earth")) << "paused half-way";
  EXPECT_EQ(Progress(), 0);

  MoveWaterTo("Water", {0, 0, 0});
  Frames(2);
  EXPECT_EQ(earth->Speed, 1);
  const double back = Now();
  ASSERT_GT(RunUntil([&] { return Progress() == 1; }, 300), 0);
  EXPECT_NEAR(Now() - back, 1.0, 0.1) << "the second half of the 2 s earth clip";
  EXPECT_TRUE(earth->IsTag("Idle"));

  // Away and back again: no second count.
  MoveWaterTo("Water", {20, 20, 0});
  Frames(2);
  MoveWaterTo("Water", {0, 0, 0});
  // Three seconds are longer than the whole 2 s clip, so a clip that started over would have time
  // to count again.
  RunFor(3.0);
  EXPECT_EQ(Progress(), 1);
  EXPECT_EQ(Stage(), 2);
}

TEST_F(HoleTest, TheSparkleShowsOncePerHolePerPlay) {
  LoadGame({0});
  StartGame();
  GameObject* holeObject = &HoleAt(0)->Owner();
  // Counts the copies by name among the hole's children and leaves out inactive ones.
  auto sparkles = [&] {
    int n = 0;
    for (auto& child : holeObject->Children()) {
      n += child->Name == "Sparkle" && child->ActiveInHierarchy() ? 1 : 0;
    }
    return n;
  };
  HoleAt(0)->ShowParticles();
  HoleAt(0)->ShowParticles();
  Frame();
  EXPECT_EQ(sparkles(), 1);
  EXPECT_TRUE(HoleAt(0)->IsParticlesShowed());
  // The extra step carries the time past the one second limit, so rounding cannot leave the copy
  // alive.
  RunFor(1.0 + Step);
  EXPECT_EQ(sparkles(), 0) << "the copy lasts a second";
  HoleAt(0)->ShowParticles();
  Frame();
  EXPECT_EQ(sparkles(), 0) << "not again in the same play";

  game->Owner().SetActive(false);
  game->Owner().SetActive(true);
  HoleAt(0)->ShowParticles();
  Frame();
  EXPECT_EQ(sparkles(), 1) << "again after the reset";
}

TEST_F(HoleTest, ResetPutsTheHoleBackAsItWas) {
  LoadGame({0});
  StartGame();
  SkipTo(2);
  Hole* hole = HoleAt(0);
  RunFor(0.5);
  EXPECT_LT(hole->GetTransform().LocalScale().x, 0.55f) << "shrunk at the end of the moles";
  EXPECT_TRUE(hole->SeedsDropzone->ActiveSelf());
  MoveWaterTo("Water", {0, 0, 0});
  Frames(2);
  hole->ShowParticles();
  // Together with the checks above, this proves that the hole has really changed, since otherwise
  // the checks after the reset could pass without any reset.
  ASSERT_TRUE(hole->EarthAnimator->Enabled());

  // The hole is reset by a direct call, and no frame runs before the checks, so everything must be
  // back when the call returns.
  hole->ResetToDefault();
  EXPECT_FLOAT_EQ(hole->GetTransform().LocalScale().x, 1);
  EXPECT_FALSE(hole->SeedsDropzone->ActiveSelf());
  EXPECT_FALSE(hole->EarthAnimator->Enabled());
  EXPECT_FALSE(hole->IsParticlesShowed());
  EXPECT_FALSE(hole->IsClick());
}

}  // namespace
}  // namespace farm
