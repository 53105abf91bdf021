/*
 * Exercises the extractor from the dropped comb to the counted step. A comb must be inside before
 * finger movement turns the handle; each movement buys a limited time of turning, and the comb
 * counts when the total is reached. Drops and drags are handed straight to Dropzone and OnDrag as
 * event data, without the pointer. The reset must end a spin halfway and free the zone.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/honey/HoneyFixture.h"
#include "platform/core/PointerEventData.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"

namespace farm {
namespace {

using testing::HoneyTest;

class HoneyHeathTest : public HoneyTest {
 protected:
  HoneyHeath* Heath() { return game->HoneyHeath.Get(); }
  // Stage3 with the extractor in place and every hive open.
  void OpenHives() {
    LoadScene();
    StartGame();
    SkipTo(1);
    // Opening the last hive finishes Stage2, which makes the combs draggable; the wait after it
    // lets the extractor arrive.
    for (auto& hive : game->Hives) hive->OnClick();
    RunFor(1.5);
  }
  // Hive `i`'s comb dropped on the extractor's zone, as a drag ending there does.
  void DropComb(int i) {
    GameObject& comb = game->Hives[i]->HoneyComb->Owner();
    auto* drag = comb.GetComponent<DragBehaviour>();
    // No press or OnBeginDrag happens here, so the flag that a real drag would have set is set by
    // hand.
    drag->IsDragStarted = true;
    PointerEventData data;
    data.PointerDrag = &comb;
    Heath()->Dropzone->OnDrop(data);
  }
  // One drag event at this world point.
  void DragAt(Vector3 world) {
    PointerEventData data;
    data.Position = Camera::Main()->WorldToScreenPoint(world);
    Heath()->OnDrag(data);
  }
  // A finger moving on both axes: one detected movement.
  void Turn() {
    // On a fresh extractor the first event only gives a position to compare with; the second lies
    // 0.1 away on both axes.
    DragAt({-1, 0, 0});
    DragAt({-0.9f, 0.1f, 0});
  }
};

TEST_F(HoneyHeathTest, OnlyAFingerMovingOnBothAxesOverACombTurnsTheHandle) {
  struct Case {
    const char* name;
    bool comb;
    Vector3 to;
    bool turns;
  };
  // All rows start from (-1, 0). A change of 0.1 counts as movement on an axis and 0.005 does not,
  // so (-0.9, 0.005) moves only across and (-0.995, 0.1) only up and down.
  const Case cases[] = {{"no comb inside", false, {-0.9f, 0.1f, 0}, false},
                        {"both axes", true, {-0.9f, 0.1f, 0}, true},
                        {"only across", true, {-0.9f, 0.005f, 0}, false},
                        {"only up and down", true, {-0.995f, 0.1f, 0}, false},
                        {"held still", true, {-1, 0, 0}, false}};
  for (const Case& c : cases) {
    Fresh();
    OpenHives();
    if (c.comb) DropComb(0);
    DragAt({-1, 0, 0});
    DragAt(c.to);
    EXPECT_EQ(Heath()->IsRotate(), c.turns) << c.name;
    EXPECT_EQ(SoundCount("MoveHoneyHeathHandle"), c.turns ? 1 : 0) << c.name;
  }
}

TEST_F(HoneyHeathTest, ADroppedCombLeavesItsHiveAndGoesInside) {
  OpenHives();
  DropComb(1);
  EXPECT_FALSE(game->Hives[1]->HoneyComb->Owner().ActiveSelf()) << "hidden from its hive";
  EXPECT_TRUE(Heath()->HoneyComb->Owner().ActiveSelf());
  EXPECT_TRUE(Heath()->Circle->Owner().ActiveSelf());
  EXPECT_EQ(Heath()->Dropzone->CurrentDropCount(), 1);
  DropComb(2);
  EXPECT_TRUE(game->Hives[2]->HoneyComb->Owner().ActiveSelf()) << "one comb at a time";
}

// Each movement buys MaxRotateTime of turning; the spin pauses and keeps its time, and the comb
// counts once, after two seconds of turning in all.
TEST_F(HoneyHeathTest, ACombNeedsTwoSecondsOfTurningAndCountsOnce) {
  OpenHives();
  DropComb(0);
  const float angle = Heath()->Circle->LocalEulerAngles().z;
  Turn();
  RunFor(0.5);
  EXPECT_TRUE(Heath()->IsRotate());
  EXPECT_NE(Heath()->Circle->LocalEulerAngles().z, angle) << "the handle turns";
  // 0.5 and 0.6 make 1.1 s, just past the one second that a single movement buys.
  RunFor(0.6);
  EXPECT_FALSE(Heath()->IsRotate()) << "stopped a second after the movement";
  EXPECT_NEAR(Heath()->Step(), 1.0, 2 * Step);
  RunFor(2);
  EXPECT_NEAR(Heath()->Step(), 1.0, 2 * Step) << "paused, keeping its time";
  EXPECT_EQ(Progress(), 0);
  // The second movement adds another second to the 1.0 already kept, so the total of two is
  // reached within the 1.2 s run.
  Turn();
  RunFor(1.2);
  EXPECT_EQ(Progress(), 1);
  EXPECT_FALSE(Heath()->IsRotate());
  EXPECT_FALSE(Heath()->HoneyComb->Owner().ActiveSelf());
  EXPECT_FALSE(Heath()->Circle->Owner().ActiveSelf());
  EXPECT_EQ(Heath()->Dropzone->CurrentDropCount(), 0) << "ready for the next comb";
  EXPECT_EQ(SoundCount("MagicShort"), 1);
  Turn();
  RunFor(1.2);
  EXPECT_EQ(Progress(), 1) << "no comb inside: nothing more";
}

TEST_F(HoneyHeathTest, TheResetEndsASpinAndItsSound) {
  OpenHives();
  DropComb(0);
  Turn();
  RunFor(0.3);
  ASSERT_TRUE(Heath()->IsRotate());
  game->Owner().SetActive(false);
  // No frame runs after SetActive(false), so the spin has to end within that call.
  EXPECT_FALSE(Heath()->IsRotate());
  EXPECT_FLOAT_EQ(Heath()->Step(), 0);
  EXPECT_EQ(Heath()->Dropzone->CurrentDropCount(), 0);
  EXPECT_FALSE(Heath()->Owner().ActiveSelf());
  EXPECT_FALSE(Heath()->Circle->Owner().ActiveSelf());
}

}  // namespace
}  // namespace farm
