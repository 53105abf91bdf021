#include <gtest/gtest.h>

#include <string>

#include "minigames/wool/WoolFixture.h"
#include "platform/physics/Collider2D.h"
#include "support/CaseNames.h"
#include "toolkit/DragBehaviour.h"

namespace farm {
namespace {

using testing::WoolTest;

class ClipperTest : public WoolTest {
 protected:
  // The game at Stage1 with the first sheep standing and the clipper in place.
  void StartShearing() {
    LoadScene();
    StartGame();
    WaitForSheep(0);
    WaitForClipper();
  }
  // Puts the clipper on a patch without the pointer (dragged or not).
  void LayClipperOn(SheepWool* patch, bool dragged) {
    clipper->OnDrag(dragged);
    clipper->GetTransform().SetPosition(At(&patch->Owner()) + Vector3{0, 0, -2});
  }
};

struct ContactCase {
  const char* name;
  bool dragged;
  bool disabled;
  bool cuts;
};

class ClipperContactTest : public ClipperTest, public ::testing::WithParamInterface<ContactCase> {};

// The clipper cuts only while it is dragged and switched on.
TEST_P(ClipperContactTest, APatchFadesOnlyUnderADraggedClipper) {
  const ContactCase& c = GetParam();
  StartShearing();
  clipper->IsDisabled = c.disabled;
  SheepWool* patch = Patch(0, 0);
  LayClipperOn(patch, c.dragged);
  RunFor(0.3);
  EXPECT_EQ(clipper->IsCutting(), c.cuts);
  EXPECT_EQ(patch->IsFading(), c.cuts);
  EXPECT_EQ(On("E0"), c.cuts ? "ClipperWorkSound" : "");
  if (c.cuts) {
    EXPECT_LT(patch->CurrentValue(), 0.8F);
  } else {
    EXPECT_FLOAT_EQ(patch->CurrentValue(), 1);
  }
  EXPECT_EQ(clipper->Owner().Tag, c.dragged ? "Clipper" : "Ignore");
}

INSTANTIATE_TEST_SUITE_P(Cases, ClipperContactTest,
                         ::testing::Values(ContactCase{"Dragged", true, false, true},
                                           ContactCase{"LyingOnIt", false, false, false},
                                           ContactCase{"DraggedButDisabled", true, true, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ClipperTest, APatchCutsInAboutSevenTenthsOfASecondAndCountsOnce) {
  StartShearing();
  SheepWool* patch = Patch(0, 0);
  GrabClipperOnto(patch);
  ASSERT_TRUE(clipper->IsCutting());
  const double start = Now();
  ASSERT_GT(RunUntil([&] { return !patch->Owner().ActiveSelf(); }, 120), 0);
  EXPECT_NEAR(Now() - start, (1 - patch->MinValue) / patch->Speed, 0.1);
  EXPECT_EQ(Progress(), 1);
  EXPECT_FALSE(patch->Collider2D->Enabled());
  EXPECT_FLOAT_EQ(patch->Sprite->Color.a, 0);
  RunFor(0.2);
  EXPECT_FALSE(clipper->IsCutting()) << "the cut patch's contact ends";
  EXPECT_EQ(On("E0"), "");
  // Back on the same spot: nothing more to count.
  MoveTo(At(&Patch(0, 2)->Owner()), 3);
  MoveTo(At(&patch->Owner()), 3);
  RunFor(0.2);
  EXPECT_EQ(Progress(), 1);
  Release();
}

TEST_F(ClipperTest, LettingGoMidCutStopsTheCutAndItsSoundAndThePatchResumesWhereItStopped) {
  StartShearing();
  SheepWool* patch = Patch(0, 1);
  GrabClipperOnto(patch);
  RunFor(0.3);
  ASSERT_TRUE(patch->IsFading());
  Release();
  EXPECT_FALSE(clipper->IsCutting());
  EXPECT_FALSE(clipper->IsDrag());
  EXPECT_EQ(On("E0"), "") << "the buzz stops with the cut";
  const float kept = patch->CurrentValue();
  EXPECT_LT(kept, 0.8F);
  EXPECT_GT(kept, patch->MinValue);
  RunFor(1.0);
  EXPECT_FALSE(patch->IsFading()) << "the clipper lies on the patch and does nothing";
  EXPECT_FLOAT_EQ(patch->CurrentValue(), kept);
  EXPECT_EQ(Progress(), 0);
  // Picked up again while it still lies on the patch: the cut goes on from there.
  Press(At(&clipper->Owner()));
  MoveTo(At(&clipper->Owner()) + Vector3{0.08F, 0.06F, 0}, 4);
  ASSERT_TRUE(clipper->IsDrag());
  ASSERT_GT(RunUntil([&] { return !patch->Owner().ActiveSelf(); }, 120), 0);
  EXPECT_EQ(Progress(), 1);
  Release();
}

TEST_F(ClipperTest, AfterEverySheepTheClipperLeavesWithTheBlockAndIsBackDraggableSixSecondsLater) {
  StartShearing();
  const Vector3 home = At(&clipper->Owner());
  auto* drag = clipper->Owner().GetComponent<DragBehaviour>();
  ShearByPointer(0);
  ASSERT_EQ(Progress(), 4);
  EXPECT_TRUE(GeneralSettings::IsBlockInput);
  EXPECT_FALSE(drag->Enabled());
  EXPECT_FALSE(clipper->IsDrag()) << "the drag is over when the clipper leaves";
  RunFor(1.5);
  EXPECT_NEAR(At(&clipper->Owner()).x, Clipper::HidePosition().x, 0.01);
  RunFor(Clipper::ReturnDelay - 1.5 - 0.3);
  EXPECT_TRUE(GeneralSettings::IsBlockInput) << "the next sheep walks in under the block";
  EXPECT_TRUE(SheepAt(1)->HasArrived());
  RunFor(0.5);
  EXPECT_FALSE(GeneralSettings::IsBlockInput) << "the return releases the block";
  EXPECT_TRUE(drag->Enabled()) << "the reset makes the clipper draggable again";
  EXPECT_NEAR(At(&clipper->Owner()).x, home.x, 1e-4);
  EXPECT_NEAR(At(&clipper->Owner()).y, home.y, 1e-4);
  EXPECT_EQ(clipper->Owner().Tag, "Ignore");
  // And it cuts the second sheep by pointer.
  ShearByPointer(1);
  EXPECT_EQ(Progress(), 8);
}

// The mends together: sheep that do not hold the block and a clipper that releases its own
// leave the wheel working after the third sheep.
TEST_F(ClipperTest, AfterTheThirdSheepTheWheelTakesTheFinger) {
  StartShearing();
  for (int i = 0; i < 3; ++i) {
    if (i > 0) {
      WaitForSheep(i);
      WaitForClipper();
    }
    ShearByPointer(i);
  }
  ASSERT_EQ(Stage(), 1);
  ASSERT_GT(RunUntil([] { return !GeneralSettings::IsBlockInput; }, 900), 0)
      << "input is free again after the third sheep";
  RunFor(1.5);
  const Vector3 centre = At(&wheel->Owner());
  Press(centre);
  MoveTo(centre + Vector3{0.2F, 0.2F, 0}, 6);
  EXPECT_TRUE(wheel->IsRotate());
  Release();
}

TEST_F(ClipperTest, TheSheepMoversNeverHoldTheInputBlock) {
  LoadScene();
  for (int i = 0; i < 3; ++i) SheepAt(i)->MoveScript->IsBlockInput = true;
  StartGame();
  RunFor(0.5);
  EXPECT_FALSE(SheepAt(0)->MoveScript->IsBlockInput);
  EXPECT_FALSE(GeneralSettings::IsBlockInput) << "the first sheep walks in";
  WaitForSheep(0);
  WaitForClipper();
  // The next one too, when it walks in under the clipper's block: it leaves the block alone.
  ShearByPointer(0);
  RunFor(1);
  EXPECT_FALSE(SheepAt(1)->MoveScript->IsBlockInput);
  WaitForSheep(1);
  EXPECT_TRUE(GeneralSettings::IsBlockInput) << "the clipper still holds it";
  WaitForClipper();
}

}  // namespace
}  // namespace farm
