/*
 * Plays the sowing stage, in which the tractor carries the seed bag from hole to hole and input
 * stays blocked while it drives. SowOpenHole raises the drop event directly, for tests about what
 * follows a sowing; Take and HoldOver place the bag and let time pass, for tests about the pouring
 * itself. Either way a sown hole sends the tractor on, so UntilStopped has to come before work on
 * the next hole. Tests that loop over cases build a new scene for each.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "minigames/sunflower/SunflowerFixture.h"
#include "support/CaseNames.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::SunflowerTest;

// Stops count from 1, and the turn at stop 4 opens no hole. Stops 1 to 3 therefore open holes 1 to
// 3, while stops 5 to 8 open holes 4 to 7.
TEST(TractorStops, NineStopsOpenSevenHolesTurnAtTheFourthAndLeaveAtTheLast) {
  using A = Tractor::StopAction;
  const A expected[] = {A::OpenHole, A::OpenHole, A::OpenHole, A::Turn, A::OpenHole,
                        A::OpenHole, A::OpenHole, A::OpenHole, A::Leave};
  for (int stop = 1; stop <= 9; ++stop)
    EXPECT_EQ(Tractor::ActionAt(stop, 9), expected[stop - 1]) << stop;
  EXPECT_EQ(Tractor::ActionAt(10, 9), A::Leave) << "past the last stop";
}

class SowingTest : public SunflowerTest {};

TEST_F(SowingTest, TheTractorDrivesInUnderTheInputBlockAndOpensTheFirstHole) {
  LoadScene();
  StartGame();
  EXPECT_TRUE(tractor->Owner().ActiveSelf());
  EXPECT_TRUE(tractor->IsDriving());
  EXPECT_TRUE(GameManager::IsBlockInput());
  EXPECT_FALSE(BagDrag()->Enabled()) << "no bag is taken while the tractor drives";
  EXPECT_EQ(SoundCount("MachineArrived"), 1);
  ASSERT_TRUE(UntilStopped());
  EXPECT_FALSE(GameManager::IsBlockInput());
  EXPECT_TRUE(BagDrag()->Enabled());
  EXPECT_TRUE(Zone(0)->ActiveSelf());
  EXPECT_TRUE(holes[0]->Arrow->ActiveSelf());
  for (int i = 1; i < HoleCount; ++i) EXPECT_FALSE(Zone(i)->ActiveSelf()) << i;
  EXPECT_EQ(SoundCount("IdleWorkingMachineSound"), 1);
  EXPECT_EQ(SoundCount("MachineMoveForward"), 0) << "the first drive is the arrival";
}

// Every hole opens at its own stop, the fourth stop turns the tractor, and each hole's drop event
// passes its own marker: sowing a hole takes down that hole's stake and no other.
TEST_F(SowingTest, EachStopOpensTheNextHoleAndEachHoleTakesDownItsOwnMarker) {
  LoadScene();
  StartGame();
  for (int i = 0; i < HoleCount; ++i) {
    // The turn does not count as a stop here: after the third hole a single wait leads through it
    // to the fourth.
    ASSERT_TRUE(UntilStopped()) << i;
    ASSERT_TRUE(Zone(i)->ActiveSelf()) << "hole " << i + 1 << " is open at its stop";
    // Holes 0 to 2 lie before the turn and the rest after it, so the scale flips from i = 3 on.
    EXPECT_FLOAT_EQ(tractor->GetTransform().LocalScale().x, i < 3 ? 1.0f : -1.0f) << i;
    ZoneOf(i)->OnDropEvent.Invoke();
    for (int j = 0; j < HoleCount; ++j) {
      // After hole i is sown, markers 0 to i are down and the later ones stand. With i = 2,
      // markers 3 to 6 are left.
      EXPECT_EQ(holes[j]->Owner().Find("Marker")->ActiveSelf(), j > i) << i << " " << j;
    }
    EXPECT_FALSE(Zone(i)->ActiveSelf());
    EXPECT_TRUE(holes[i]->Sunflower->ActiveSelf());
    EXPECT_TRUE(holes[i]->TriggerCollider()->Enabled());
  }
  EXPECT_EQ(Stage(), 1) << "seven holes sown: Stage2";
  ASSERT_TRUE(UntilStopped());
  EXPECT_FALSE(tractor->Owner().ActiveSelf()) << "the tractor has left";
  EXPECT_EQ(tractor->MoveIndex(), 0);
  // Nine drives make eight of these sounds, because the first one plays MachineArrived instead.
  EXPECT_EQ(SoundCount("MachineMoveForward"), 8);
}

// The bag resting on the trailer never touches the zone open at that stop (it would pour on its
// own), so a stop without the child waits.
TEST_F(SowingTest, TheBagOnTheTrailerNeverTouchesAnOpenZone) {
  LoadScene();
  StartGame();
  auto* bagCollider = bag->BoxCollider2D.Get();
  for (int i = 0; i < HoleCount; ++i) {
    ASSERT_TRUE(UntilStopped()) << i;
    // Longer than the one second that sows a hole, so a bag touching the zone would show up as
    // progress.
    RunFor(1.5);
    for (int j = 0; j < HoleCount; ++j) {
      // Closed zones cannot take seed, so an overlap with them does not matter.
      if (!Zone(j)->ActiveInHierarchy()) continue;
      auto* zone = Zone(j)->GetComponent<platform::BoxCollider2D>();
      EXPECT_FALSE(bagCollider->Bounds().Overlaps(zone->Bounds())) << "stop of hole " << i + 1;
    }
    EXPECT_FLOAT_EQ(bag->PouredInto(Zone(i)), 0) << i;
    EXPECT_EQ(Progress(), i) << "nothing sown without the child";
    // Sends the tractor to its next stop, so the check is repeated with the bag at each hole.
    SowOpenHole();
  }
}

// The bag's type is refused even by a zone that takes Any. Seed gets into a hole through the
// contact of the bag's trigger over time, so that collider has to stay on during a drag.
TEST_F(SowingTest, NoZoneTakesTheBagSoAReleaseOverAHoleIsNoDrop) {
  LoadScene();
  EXPECT_EQ(BagDrag()->Type, DropzoneType::Ignore);
  EXPECT_FALSE(BagDrag()->DisableCollider) << "its trigger is how it pours";
  for (int i = 0; i < HoleCount; ++i)
    EXPECT_FALSE(Dropzone::Accepts(ZoneOf(i)->Type, BagDrag()->Type)) << i;
  EXPECT_FALSE(Dropzone::Accepts(DropzoneType::Any, BagDrag()->Type));
}

struct PourCase {
  std::string name;
  std::vector<float> tries;  // seconds held over the hole, taken away in between
  bool sown;
};

// The pouring time of a hole adds up over tries; a second in all sows it.
TEST_F(SowingTest, PouringTimeAddsUpOverTries) {
  const PourCase cases[] = {
      {"one_long_try", {1.2f}, true},
      {"a_short_try", {0.5f}, false},
      {"three_tries", {0.4f, 0.4f, 0.4f}, true},
      {"two_tries_short_of_a_second", {0.4f, 0.4f}, false},
  };
  for (const PourCase& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    // LoadScene appends to these lists, so without clearing them holes[0] would still point into
    // the scene of the case before.
    holes.clear();
    ravens.clear();
    LoadScene();
    StartGame();
    ASSERT_TRUE(UntilStopped());
    Take();
    // Three tries of 0.4 make 1.2 seconds and sow the hole; two make 0.8 and do not. The 0.2
    // seconds away between tries add nothing.
    for (float t : c.tries) {
      HoldOver(0);
      RunFor(t);
      HoldAway();
      RunFor(0.2);
    }
    EXPECT_EQ(Progress() == 1, c.sown);
    if (!c.sown) {
      float total = 0;
      for (float t : c.tries) total += t;
      // The slack of three steps allows for the frames in which the bag comes over the zone or
      // leaves it.
      EXPECT_NEAR(bag->PouredInto(Zone(0)), total, 3 * Step) << "kept for the next try";
      EXPECT_FALSE(bag->IsSeedActive());
      EXPECT_FALSE(bag->DropSeeds->ActiveSelf());
    }
  }
}

TEST_F(SowingTest, ABagLetGoOverTheHoleGoesOnPouringAndComesBackToTheTrailer) {
  LoadScene();
  StartGame();
  ASSERT_TRUE(UntilStopped());
  // Kept relative to the tractor, so it can still be compared after the tractor has driven on.
  const Vector3 rest = bag->GetTransform().LocalPosition();
  Take();
  HoldOver(0);
  RunFor(0.3);
  ASSERT_TRUE(bag->IsSeedActive());
  EXPECT_TRUE(bag->DropSeeds->ActiveSelf());
  EXPECT_EQ(SoundCount("SeedsSoundLong"), 1);
  Let();
  // The 0.3 seconds before the release are not enough. The hole gets its full second only if the
  // bag goes on pouring after it is let go.
  RunFor(1.0);
  EXPECT_EQ(Progress(), 1);
  EXPECT_TRUE(tractor->IsDriving());
  Vector3 local = bag->GetTransform().LocalPosition();
  EXPECT_NEAR(local.x, rest.x, 1e-4);
  EXPECT_NEAR(local.y, rest.y, 1e-4);
  EXPECT_EQ(bag->GetTransform().Parent(), &tractor->GetTransform()) << "it rides on";
}

// The reset forgets the poured time: on a replay every hole needs its full second again.
TEST_F(SowingTest, TheResetClearsThePouringTimes) {
  struct Case {
    std::string name;
    float before, after;
    bool sown;
  };
  // The first case tells a cleared time from a kept one: 0.7 + 0.5 = 1.2 would sow the hole if the
  // earlier pouring still counted. The second shows that a full second works again after the
  // reset.
  const Case cases[] = {{"short_after_the_replay", 0.7f, 0.5f, false},
                        {"a_full_second_after_the_replay", 0.7f, 1.1f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    holes.clear();
    ravens.clear();
    LoadScene();
    StartGame();
    ASSERT_TRUE(UntilStopped());
    Take();
    HoldOver(0);
    RunFor(c.before);
    HoldAway();
    RunFor(0.1);
    ASSERT_GT(bag->PouredInto(Zone(0)), 0.5f);
    game->Owner().SetActive(false);
    EXPECT_FLOAT_EQ(bag->PouredInto(Zone(0)), 0);
    EXPECT_TRUE(bag->SeedItems.empty());
    // The replay runs in the same scene without loading it again, so whatever the reset left
    // behind would still be there.
    StartGame();
    ASSERT_TRUE(UntilStopped());
    Take();
    HoldOver(0);
    RunFor(c.after);
    HoldAway();
    RunFor(0.1);
    EXPECT_EQ(Progress() == 1, c.sown);
  }
}

// The tractor holds the input block for the whole drive: whatever else lets go of the block on
// the way (the bag's glide back, a mover's stop, a plain unblock) leaves input blocked until it
// stops.
TEST_F(SowingTest, NothingElseFreesInputWhileTheTractorDrives) {
  struct Case {
    std::string name;
    // A plain function pointer takes only lambdas without captures, so the running test is handed
    // in as an argument.
    void (*release)(SunflowerTest&);
  };
  const Case cases[] = {
      {"the_bag_glides_back",
       [](SunflowerTest& t) {
         t.HoldAway();
         t.BagDrag()->Return();
       }},
      {"a_mover_stops", [](SunflowerTest& t) { t.ravens[0]->MoveScript->StopMove(); }},
      {"a_plain_unblock", [](SunflowerTest&) { GameManager::UnblockInput(); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NewScene();
    holes.clear();
    ravens.clear();
    LoadScene();
    StartGame();
    ASSERT_TRUE(UntilStopped());
    // Sowing the hole starts the drive during which the release is tried.
    SowOpenHole();
    ASSERT_TRUE(tractor->IsDriving());
    RunFor(0.1);
    c.release(*this);
    // Remembers a moment of free input even if the block comes back before the stop; a look at the
    // end alone would miss it.
    bool freed = false;
    const int frames = RunUntil(
        [&] {
          if (tractor->IsDriving() && !GameManager::IsBlockInput()) freed = true;
          return !tractor->IsDriving();
        },
        600);
    ASSERT_GE(frames, 0);
    EXPECT_FALSE(freed) << "input was free during the drive";
    EXPECT_FALSE(GameManager::IsBlockInput()) << "free at the stop";
  }
}

TEST_F(SowingTest, LeavingDuringTheDriveLetsGoOfTheBlock) {
  LoadScene();
  StartGame();
  ASSERT_TRUE(tractor->IsDriving());
  // The reset comes in the middle of the first drive, before the tractor has reached a stop that
  // would free input. Both the hold and the block must be gone, or the player would be left
  // without input.
  game->Owner().SetActive(false);
  EXPECT_FALSE(tractor->IsDriving());
  EXPECT_FALSE(GameManager::IsInputHeld());
  EXPECT_FALSE(GameManager::IsBlockInput());
  EXPECT_EQ(tractor->MoveIndex(), 0);
}

TEST_F(SowingTest, OpeningAHolePastTheLastDoesNothing) {
  LoadScene();
  StartGame();
  // The holes have indexes 0 to 6, so a progress of 7 is one past the end. The tractor is still on
  // its first drive, so no zone has been opened before the call.
  game->CurrentStage()->CurrentProgress = HoleCount;
  game->ActivateHoleDropzone();
  for (int i = 0; i < HoleCount; ++i) EXPECT_FALSE(Zone(i)->ActiveSelf()) << i;
}

}  // namespace
}  // namespace farm
