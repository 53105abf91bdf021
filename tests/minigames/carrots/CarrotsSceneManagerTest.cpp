/*
 * Plays the carrot game through its stages, from moles to seeds, water and carrots, and checks
 * which objects are shown, where they end up and which sounds are asked for. Tests reach a stage
 * either by real progress on the holes or by SkipTo, then run simulated time so that slides, the
 * hand and delayed steps can finish. The wait lengths therefore depend on the durations in the
 * fixture's scene and in the manager, and have to change along with them.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/HandController.h"
#include "minigames/carrots/CarrotsFixture.h"
#include "shell/GeneralSettings.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::CarrotsTest;

class CarrotsSceneManagerTest : public CarrotsTest {};

TEST_F(CarrotsSceneManagerTest, CreationListsTheResettablesAndActivatesTheFitter) {
  LoadGame({0, 0});
  EXPECT_FALSE(Object("Fitter")->ActiveSelf());
  // No time is run after this call, so the checks below cover what activation does at once.
  game->Owner().SetActive(true);
  EXPECT_TRUE(Object("Fitter")->ActiveSelf());
  // The basket and the hose are reset (hidden), the holes' zones closed.
  EXPECT_FALSE(Object("Basket")->ActiveSelf());
  EXPECT_FALSE(Object("Hose")->ActiveSelf());
  EXPECT_FALSE(HoleAt(1)->SeedsDropzone->ActiveSelf());
}

TEST_F(CarrotsSceneManagerTest, TheMolesEndWithTheBarGoneTheLawnHiddenAndTheHolesOpenForSeeds) {
  LoadGame({0, 0, 0}, 3);
  StartGame();
  EXPECT_TRUE(Object("Bar")->ActiveSelf());
  RunFor(0.3);
  EXPECT_NEAR(Object("Bar")->GetTransform().Position().y, 0.8f, 1e-4) << "slid in";
  // The target is three moles, so three rounds of clicking whichever mole is up finish the stage.
  // The wait in each round has to be long enough for the next mole to appear.
  for (int hit = 1; hit <= 3; ++hit) {
    for (int i = 0; i < 3; ++i) {
      if (HoleAt(i)->IsMoleUp()) HoleAt(i)->OnMoleClick();
    }
    RunFor(0.3);
    // The mask's width is the share of moles hit, 0.333 after the first and 0.667 after the
    // second. The third hit ends the stage, so the fill is not checked then.
    if (hit < 3) {
      EXPECT_NEAR(Object("Bar/Mask")->GetTransform().LocalScale().x, hit / 3.0f, 1e-5);
    }
  }
  ASSERT_EQ(Stage(), 1);
  EXPECT_FALSE(Object("Lawn")->ActiveSelf());
  RunFor(0.3);
  EXPECT_NEAR(Object("Bar")->GetTransform().Position().y, 2.0f, 1e-4) << "slid out";
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(HoleAt(i)->SeedsDropzone->ActiveSelf()) << i;
    // The holes shrink towards the MinSize of 0.5 in the scene, and 0.55 leaves a small margin
    // above it.
    EXPECT_LT(HoleAt(i)->GetTransform().LocalScale().x, 0.55f) << i;
  }
  // The mole timer has gone with the stage: no mole comes back.
  RunFor(6);
  EXPECT_EQ(MolesUp(), 0);
}

TEST_F(CarrotsSceneManagerTest, TheHandBringsTheSeedsThenTheHose) {
  LoadGame({0, 0});
  StartGame();
  SkipTo(1);
  auto* hand = Find<HandController>("Game/Hand");
  EXPECT_TRUE(hand->Owner().ActiveSelf());
  EXPECT_EQ(SoundCount("HandWithSeeds"), 1);
  // This has to be an ASSERT, because the next line dereferences the item.
  ASSERT_NE(hand->CloneItem(), nullptr);
  EXPECT_EQ(hand->CloneItem()->Name, "Packet");
  RunFor(0.7);
  // Auto-drop: the packet is let go into the seeds holder, where it was held.
  ASSERT_EQ(Object("Seeds")->Children().size(), 1u);
  EXPECT_FALSE(hand->IsShowing());

  SkipTo(2);
  EXPECT_EQ(SoundCount("HandWithSeeds"), 2);
  ASSERT_NE(hand->CloneItem(), nullptr);
  EXPECT_EQ(hand->CloneItem()->Name, "HoseInHand");
  // Hand and item are compared by their difference, so the hand's own place in its entry animation
  // does not matter.
  Vector3 grip = Object("Hand/Grip")->GetTransform().Position();
  Vector3 held = hand->CloneItem()->GetTransform().Position();
  EXPECT_NEAR(held.x - grip.x, 0.1f, 1e-4);
  EXPECT_NEAR(held.y - grip.y, -0.4f, 1e-4) << "no sprite on the template: nothing to lift by";
  // The waits of 0.9 and then 0.2 seconds bracket the one second delay, with the hose still hidden
  // before it and shown after it.
  RunFor(0.9);
  EXPECT_FALSE(Object("Hose")->ActiveSelf());
  RunFor(0.2);
  EXPECT_TRUE(Object("Hose")->ActiveSelf()) << "the real hose after 1 s";
  // One more frame lets the removal of the held copy take effect before the children are counted.
  Frame();
  EXPECT_EQ(hand->Owner().Children().size(), 1u) << "only the grip is left in the hand";
  EXPECT_FALSE(hand->IsShowing());
}

TEST_F(CarrotsSceneManagerTest, TheWateredBedSendsTheHoseAwayAndBringsTheBasketAndTheCarrots) {
  struct Row {
    float screenDifference;
  };
  for (Row row : {Row{1.0f}, Row{0.75f}}) {
    SCOPED_TRACE(row.screenDifference);
    NewScene();
    // The fixture object lives on across both rows, so the pointers into the previous scene and
    // the old sound counts have to be dropped by hand.
    holes_.clear();
    log = std::make_unique<testing::LogRecorder>();
    LoadGame({0});
    GeneralSettings::ScreenDifference = row.screenDifference;
    StartGame();
    SkipTo(2);
    RunFor(1.1);
    ASSERT_TRUE(Object("Hose")->ActiveSelf());
    // With one hole the watering target is 1, so a single step of progress completes the stage.
    HoleAt(0)->UpdateProgress();  // the only hole is watered
    ASSERT_EQ(Stage(), 3);
    EXPECT_FALSE(Object("Hose")->GetComponent<DragBehaviour>()->Enabled());
    EXPECT_EQ(SoundCount("BasketJoin"), 2) << "one as the hose leaves, one as the basket comes";
    EXPECT_TRUE(Object("Basket")->ActiveSelf());
    EXPECT_TRUE(HoleAt(0)->Carrot->ActiveSelf());
    EXPECT_FALSE(HoleAt(0)->SeedsDropzone->ActiveSelf());
    RunFor(0.5);
    EXPECT_NEAR(Object("Hose")->GetTransform().Position().x, 6, 1e-3) << "to its own destination";
    Vector3 basket = Object("Basket")->GetTransform().Position();
    // The x target scales with the screen factor, giving -1.27 for 1.0 and -0.9525 for 0.75. The
    // scene gives the basket a MovePosition of (-4, -0.6, -3), so reaching this point shows that
    // the manager supplies the target.
    EXPECT_NEAR(basket.x, -1.27f * row.screenDifference, 1e-3);
    EXPECT_NEAR(basket.y, -0.626f, 1e-4);
    EXPECT_NEAR(basket.z, -3.35f, 1e-4);
  }
}

TEST_F(CarrotsSceneManagerTest, ResetClearsTheSeedsTheHandAndTheBarAtEveryShowAndHide) {
  LoadGame({0, 0});
  StartGame();
  SkipTo(1);
  RunFor(0.7);
  // A second child next to the dropped packet shows that the reset empties the whole holder and
  // not just one seed.
  Make("Extra", Object("Seeds"));
  ASSERT_EQ(Object("Seeds")->Children().size(), 2u);
  // A width other than zero makes the reset to 0 visible below.
  Object("Bar/Mask")->GetTransform().SetLocalScale({0.7f, 1, 1});

  game->Owner().SetActive(false);
  // The children are counted a frame after hiding, once their removal has taken effect.
  Frame();
  EXPECT_TRUE(Object("Seeds")->Children().empty());
  EXPECT_FALSE(Object("Bar")->ActiveSelf());
  EXPECT_FLOAT_EQ(Object("Bar/Mask")->GetTransform().LocalScale().x, 0);
  EXPECT_FALSE(Object("Hand")->ActiveSelf());
  EXPECT_FALSE(GeneralSettings::IsBlockInput);

  // Shown again, it starts over with the moles.
  StartGame();
  EXPECT_EQ(Stage(), 0);
  EXPECT_EQ(MolesUp(), 1);
  EXPECT_TRUE(Object("Bar")->ActiveSelf());
}

TEST_F(CarrotsSceneManagerTest, AGameWithoutHolesStillRunsItsStages) {
  LoadGame({});
  StartGame();
  EXPECT_EQ(MolesUp(), 0);
  EXPECT_EQ(SoundCount("MoleJoin"), 0) << "no holes, no wave";
  // Six seconds give the mole timer time to run with no hole to choose from. The later stages have
  // a target of 0 here and are passed through SkipTo.
  RunFor(6);
  SkipTo(3);
  EXPECT_EQ(Stage(), 3);
}

}  // namespace
}  // namespace farm
