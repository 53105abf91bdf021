/*
 * Plays moves frame by frame on a simulated clock and checks where the object ends up, how often
 * OnMoveDone fires and who holds the input block. MakeMover places an object, attaches a Move and
 * hooks its OnMoveDone to the counter done; a test then starts the move and steps frames until the
 * counter or the routine count says it is over. GeneralSettings::IsBlockInput is global, so some
 * tests preset it to tell a release from a flag that was never set.
 */
#include <gtest/gtest.h>

#include "ToolkitFixture.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::Counter;
using testing::LogRecorder;
using testing::ToolkitTest;

class MoveTest : public ToolkitTest {
 protected:
  // Each mover made here reports into the one counter done, so a test with two of them could not
  // tell their arrivals apart.
  Move* MakeMover(Vector3 from, Vector3 to, float speed = 1, bool blockInput = true) {
    GameObject* g = Make("Basket", nullptr, from);
    auto* m = g->AddComponent<Move>();
    m->Speed = speed;
    m->MovePosition = to;
    m->IsBlockInput = blockInput;
    done.Hook(m->OnMoveDone);
    return m;
  }
  Vector3 At(Move* m) { return m->GetTransform().Position(); }
  Counter done;
};

TEST_F(MoveTest, AMoveReachesExactlyItsTargetAndCallsOnMoveDoneOnce) {
  Move* m = MakeMover({0, 0, -1}, {3, 0, -1});
  m->StartMove();
  int frames = RunUntil([&] { return done.calls > 0; });
  // 3 units at 1 unit a second at 60 frames a second, plus the frame of the delay and the step
  // that sees the arrival.
  EXPECT_GE(frames, 180);
  EXPECT_LE(frames, 183);
  EXPECT_EQ(At(m), (Vector3{3, 0, -1}));
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  // Extra frames after arrival would expose a second OnMoveDone call or a routine that never ends.
  Frames(30);
  EXPECT_EQ(done.calls, 1);
  EXPECT_EQ(m->RoutineCount(), 0u);
}

TEST_F(MoveTest, TheInputBlockIsHeldOnTheWayAndStillHeldWhenOnMoveDoneRuns) {
  Move* m = MakeMover({0, 0, 0}, {0.5f, 0, 0});
  bool blockedInDone = false;
  m->OnMoveDone.AddListener([&] { blockedInDone = GeneralSettings::IsBlockInput; });
  m->StartMove();
  int blockedFrames = 0;
  while (done.calls == 0) {
    Frame();
    // The counter is checked again after the frame because the arriving frame releases the block
    // and must not be counted.
    if (done.calls == 0 && GeneralSettings::IsBlockInput) ++blockedFrames;
    // A release by someone else lasts only until the next step.
    if (blockedFrames == 5) GeneralSettings::IsBlockInput = false;
    ASSERT_LT(blockedFrames, 100);
  }
  // Half a unit at 1 unit a second takes about 30 steps; 29 leaves room for the arriving frame,
  // which is not counted.
  EXPECT_GE(blockedFrames, 29);
  EXPECT_TRUE(blockedInDone);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

TEST_F(MoveTest, AZeroDelayStillWaitsAFrame) {
  Move* m = MakeMover({0, 0, 0}, {1, 0, 0});
  m->StartMove();
  // StartMove only schedules the move: neither position nor block changes until the next frame,
  // which then changes both.
  EXPECT_EQ(At(m), (Vector3{0, 0, 0}));
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  Frame();
  EXPECT_GT(At(m).x, 0);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
}

TEST_F(MoveTest, InputStaysFreeDuringTheDelay) {
  Move* m = MakeMover({0, 0, 0}, {1, 0, 0});
  m->Delay = 0.5f;
  m->StartMove();
  int freeFrames = RunUntil([] { return GeneralSettings::IsBlockInput; });
  // Half a second at 60 frames a second is 30 frames, with one frame of tolerance either way. The
  // frame that sets the block also makes the first step, so x is already above 0.
  EXPECT_GE(freeFrames, 29);
  EXPECT_LE(freeFrames, 31);
  EXPECT_GT(At(m).x, 0);
}

TEST_F(MoveTest, AMoveToWhereTheObjectIsEndsOnItsFirstStep) {
  Move* m = MakeMover({2, 2, 0}, {2, 2, 0});
  // Preset to true so that false afterwards proves the move released the block.
  GeneralSettings::IsBlockInput = true;
  m->StartMove();
  Frame();
  EXPECT_EQ(done.calls, 1);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

TEST_F(MoveTest, ANonBlockingMoveLeavesTheBlockAlone) {
  Move* m = MakeMover({0, 0, 0}, {0.1f, 0, 0}, 1, false);
  GeneralSettings::IsBlockInput = true;
  m->StartMove();
  RunUntil([&] { return done.calls > 0; });
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
}

TEST_F(MoveTest, TheScreenFactorScalesTheTargetXWhenTheMoveStarts) {
  Move* m = MakeMover({0, 1, -2}, {5, 1, -2}, 20);
  m->IsUseSceenDifference = true;
  m->Delay = 0.1f;
  m->StartMove();
  GeneralSettings::ScreenDifference = 1.2f;  // read after the delay, not at the request
  RunUntil([&] { return done.calls > 0; });
  // Only x is scaled: 5 * 1.2 = 6, while y and z keep their values.
  EXPECT_NEAR(At(m).x, 6, 1e-5f);
  EXPECT_EQ(At(m).y, 1);
  EXPECT_EQ(At(m).z, -2);
}

TEST_F(MoveTest, StartMoveToHaltsTheRunningMoveAndGoesOnFromThere) {
  Move* m = MakeMover({0, 0, 0}, {10, 0, 0}, 6);
  m->StartMove();
  Frames(11);
  Vector3 halted = At(m);
  ASSERT_GT(halted.x, 0.5f);
  // The new target keeps the halted x, so any remaining pull towards x = 10 would show up in the
  // final position.
  m->StartMove(Vector3{halted.x, 2, 0});
  EXPECT_EQ(At(m), halted);
  RunUntil([&] { return done.calls > 0; });
  EXPECT_EQ(done.calls, 1);
  EXPECT_NEAR(At(m).x, halted.x, 1e-5f);
  EXPECT_EQ(At(m).y, 2);
}

TEST_F(MoveTest, StartMoveLetsARunningMoveGoOn) {
  Move* m = MakeMover({0, 0, 0}, {0.5f, 0, 0}, 2);
  m->StartMove();
  Frames(5);
  m->StartMove();
  // Two routines now run side by side and each reports its arrival. Waiting for the first call of
  // OnMoveDone would stop too early, so the wait is for no routines left.
  RunUntil([&] { return m->RoutineCount() == 0; });
  EXPECT_EQ(done.calls, 2);
  EXPECT_EQ(At(m), (Vector3{0.5f, 0, 0}));
}

TEST_F(MoveTest, StartMoveToOnAnInactiveObjectOnlyLogs) {
  LogRecorder log;
  Move* m = MakeMover({0, 0, 0}, {1, 0, 0});
  m->Owner().SetActive(false);
  m->StartMove(Vector3{4, 0, 0});
  EXPECT_TRUE(log.HasLine("Cannot move, object not active"));
  m->Owner().SetActive(true);
  // Frames after the reactivation show that the refused request was dropped and not kept for
  // later.
  Frames(10);
  EXPECT_EQ(At(m), (Vector3{0, 0, 0}));
}

TEST_F(MoveTest, StopMoveHaltsAndReleasesTheBlock) {
  Move* m = MakeMover({0, 0, 0}, {1, 0, 0});
  m->StartMove();
  Frames(10);
  ASSERT_TRUE(GeneralSettings::IsBlockInput);
  m->StopMove();
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  Vector3 halted = At(m);
  Frames(10);
  EXPECT_EQ(At(m), halted);
  // A stopped move never reports itself as done, so code waiting for OnMoveDone hears nothing
  // after StopMove.
  EXPECT_EQ(done.calls, 0);
}

TEST_F(MoveTest, DeactivationEndsTheMoveWithoutReleasingTheBlock) {
  Move* m = MakeMover({0, 0, 0}, {1, 0, 0});
  m->StartMove();
  Frames(10);
  m->Owner().SetActive(false);
  // One unit at this speed needs about 60 frames, so 100 would be enough to arrive if the routine
  // had survived. Unlike StopMove, deactivation leaves the block set.
  Frames(100);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  EXPECT_EQ(done.calls, 0);
}

TEST_F(MoveTest, AMarkerIsReadWhenTheMoveIsRequested) {
  GameObject* marker = Make("Marker", nullptr, {1, 1, 0});
  Move* m = MakeMover({0, 0, 0}, {9, 9, 9}, 5);
  m->SetTransformPosition(&marker->GetTransform());
  m->StartMove();
  // Moved after the request, so arrival at (1, 1, 0) shows that the marker's position was taken by
  // StartMove, and that it won over MovePosition.
  marker->GetTransform().SetPosition({-1, 0, 0});
  RunUntil([&] { return done.calls > 0; });
  EXPECT_EQ(At(m), (Vector3{1, 1, 0}));

  // Setting a plain position switches the mover back from the marker to MovePosition. The counter
  // already stands at 1, hence the wait for more than 1 below.
  m->SetPosition({0, 0, 0});
  EXPECT_FALSE(m->IsMoveByTransform);
  m->StartMove();
  RunUntil([&] { return done.calls > 1; });
  EXPECT_EQ(At(m), (Vector3{0, 0, 0}));
}

TEST_F(MoveTest, ProgressStartsTheMoveFromTheGivenCountOn) {
  Move* m = MakeMover({0, 0, 0}, {0.01f, 0, 0}, 5);
  m->DestroyOnProgress = 3;
  // With DestroyOnProgress at 3 the first two calls start nothing, and the third and each later
  // one starts a move. At 5 units a second 0.01 units fit in one step, so five frames finish each.
  const int expectedMoves[] = {0, 0, 1, 2, 3};
  for (int expected : expectedMoves) {
    m->UpdateProgress();
    Frames(5);
    EXPECT_EQ(done.calls, expected);
  }
}

TEST_F(MoveTest, AMoverOnEnableStartsOnEveryActivation) {
  Move* m = MakeMover({0, 0, 0}, {0.01f, 0, 0}, 5);
  Frames(5);
  EXPECT_EQ(done.calls, 0);
  m->IsMoveOnEnable = true;
  for (int i = 1; i <= 2; ++i) {
    m->Owner().SetActive(false);
    m->Owner().SetActive(true);
    Frames(5);
    EXPECT_EQ(done.calls, i);
  }
}

TEST_F(MoveTest, AnObjectGoneMidMoveEndsTheRoutineOfAnotherOwner) {
  GameObject* leaf = Make("Leaf", nullptr, {0, 0, 0});
  auto* owner = Make("Wind")->AddComponent<Move>();
  MoveUtils mover;
  int calls = 0;
  // The routine runs on Wind while it moves Leaf, so destroying Leaf does not end it by way of its
  // owner. It has to notice the loss itself and finish without calling the action.
  owner->StartRoutine(mover.MoveToPosition(
      leaf->GetTransform(), {5, 0, 0}, 1000, 1, [&calls] { ++calls; }, false));
  Frames(3);
  Destroy(leaf);
  Frames(3);
  EXPECT_EQ(owner->RoutineCount(), 0u);
  EXPECT_EQ(calls, 0);
}

TEST_F(MoveTest, TheDoneActionMayDeactivateTheObjectAndTheStepStillPlacesIt) {
  Move* m = MakeMover({0, 0, 0}, {0.2f, 0, 0}, 2);
  // The block is still held while OnMoveDone runs, so the arriving step must finish its work after
  // this listener has switched the object off.
  m->OnMoveDone.AddListener([m] { m->Owner().SetActive(false); });
  m->StartMove();
  RunUntil([&] { return done.calls > 0; });
  EXPECT_FALSE(m->Owner().ActiveSelf());
  EXPECT_EQ(At(m), (Vector3{0.2f, 0, 0}));
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

TEST_F(MoveTest, SceneFilesSetTheMoversFields) {
  Load(R"({"objects": [
    {"name": "Marker", "transform": {"position": [2, 0, 0]}},
    {"name": "Sheep", "components": [{"type": "Move", "Speed": 4, "Delay": 0,
      "IsMoveByTransform": true, "MoveTransformPositiom": "Marker", "IsBlockInput": false,
      "Precision": 100, "OnMoveDone": [{"target": "Sheep", "method": "SetActive", "arg": false}]}]}
  ]})");
  GameObject* sheep = scene().Find("Sheep");
  auto* m = sheep->GetComponent<Move>();
  ASSERT_TRUE(m);
  m->StartMove();
  // Two units at speed 4 take about 30 frames. The OnMoveDone entry deactivates the sheep, which
  // serves as the arrival signal here.
  RunUntil([&] { return !sheep->ActiveSelf(); }, 100);
  EXPECT_FALSE(sheep->ActiveSelf());
  EXPECT_EQ(sheep->GetTransform().Position(), (Vector3{2, 0, 0}));
}

}  // namespace
}  // namespace farm
