/*
 * Plays the apple game's real scene file with a simulated pointer and checks what its six stages
 * show, hide, count and sound. The Play helpers carry out one stage each: they press, move and
 * release at touch points and wait for the counter or the stage index to change. Indices start at
 * 0, so PlayStage1 runs at index 0. A test loads the scene, starts the game, often skips to the
 * stage it is about, and lets the hand leave before it touches a tool. Some tests edit the scene's
 * text or its loaded objects first, to show that a rule holds for other data too.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "framework/Basket.h"
#include "minigames/apples/ApplesFixture.h"
#include "platform/render/SpriteRenderer.h"
#include "support/CaseNames.h"
#include "toolkit/AnimationCurveBehaviour.h"
#include "toolkit/Disolve.h"
#include "toolkit/Dropzone.h"
#include "toolkit/Move.h"
#include "toolkit/Shovel.h"

namespace farm {
namespace {

using testing::ApplesTest;
using testing::PlayedSound;

// Plays the level by pointer, stage by stage, as a child would.
class ApplesPlayTest : public ApplesTest {
 protected:
  // Null while the holder has no shovel, that is, before the hand has left it there.
  Shovel* TheShovel() {
    GameObject* g = Tool("Shovel");
    return g ? g->GetComponent<Shovel>() : nullptr;
  }
  // Runs until the hand has let go of its tool.
  void WaitForTheHand() { RunFor(1.8); }

  // One dig at the spot and its throw onto the heap, until the throw has counted.
  void DigAndThrow() {
    Shovel* shovel = TheShovel();
    ASSERT_NE(shovel, nullptr);
    // Both values are needed for the last wait. Progress() reads the counter of the current stage,
    // so after the third throw it gives the next stage's 0 and not 3; the change of stage then
    // stands for the count.
    const int before = Progress();
    const int stage = Stage();
    Press(TouchPoint(&shovel->Owner()));
    MoveTo(TouchPoint(Get("Tree/DigSpot")));
    // The pointer stays down from the press to the throw, so the drag that loads the shovel also
    // carries it to the heap. It is released only once the shovel has been hidden by the throw.
    ASSERT_GT(RunUntil([&] { return shovel->IsDirt(); }, 200), 0) << "the dig loads the shovel";
    MoveTo(TouchPoint(Get("Heap")));
    ASSERT_GT(RunUntil([&] { return !shovel->Owner().ActiveSelf(); }, 120), 0) << "thrown";
    Release();
    ASSERT_GT(RunUntil([&] { return Progress() == before + 1 || Stage() != stage; }, 300), 0);
  }
  void PlayStage1() {
    WaitForTheHand();
    for (int i = 0; i < 3; ++i) {
      DigAndThrow();
      // The shovel is shown again when the throw has counted, but it still has to travel back; the
      // pause lets it do so before the next press asks for its touch point.
      RunFor(0.5);
    }
  }
  void PlayStage2() {
    WaitForTheHand();
    GameObject* seedling = Tool("Seedling");
    ASSERT_NE(seedling, nullptr);
    Press(TouchPoint(seedling));
    MoveTo(TouchPoint(Get("Tree/SeedZone")));
    // Planting is a plain drop, so the release itself ends this stage. The bag and the hose do
    // their work while they are over the tree, and their helpers release only after the stage has
    // changed.
    Release();
    Frame();
  }
  // Holds the bag over the tree until the plant food is spread.
  void PlayStage3() {
    WaitForTheHand();
    GameObject* bag = Tool("Fertilizer");
    ASSERT_NE(bag, nullptr);
    Press(TouchPoint(bag));
    MoveTo(TouchPoint(Get("Tree/FertilizerSpot")));
    ASSERT_GT(RunUntil([&] { return Stage() == 3; }, 400), 0);
    Release();
  }
  void PlayStage4() {
    WaitForTheHand();
    Press(TouchPoint(Get("Hose")));
    MoveTo(TouchPoint(Get("Tree")));
    // The clock starts when the move ends, though the water may have met the tree some frames
    // earlier; the tolerance of 0.25 s below takes that up.
    const double start = Now();
    ASSERT_GT(RunUntil([&] { return Stage() == 4; }, 600), 0);
    // Every play grows the tree from the seedling, through the whole grow clip.
    EXPECT_NEAR(Now() - start, 4.0, 0.25) << "the four seconds of the grow clip";
    Release();
  }
  // Sweeps over all the ladybirds again and again, tapping those that are shown and not yet
  // tapped; a tapped one stays visible while it flies off, hence the IsClick check. The pause lets
  // the next wave come in. `frame` is only a budget: 4000 / 20 allows at most 200 sweeps. The
  // stage is checked in the inner loop too, because the sixteenth tap ends it in the middle of a
  // sweep.
  void TapEveryLadyBird() {
    for (int frame = 0; frame < 4000 && Stage() == 4; frame += 20) {
      for (int i = 0; i < 16 && Stage() == 4; ++i) {
        LadyBird* bird = Bird(i);
        if (!bird->Owner().ActiveSelf() || bird->IsClick()) continue;
        Tap(TouchPoint(&bird->Owner()));
      }
      RunFor(0.3);
    }
  }
  void PickEveryApple() {
    // The apples can be picked about 3 s after the stage begins, so this wait leaves more than a
    // second to spare.
    RunFor(4.5);
    for (int i = 0; i < 6; ++i) {
      const int before = Progress();
      Press(TouchPoint(&AppleAt(i)->Owner()));
      MoveTo(TouchPoint(Get("Basket")));
      Release();
      // The sixth apple ends the level, so the end of the level is accepted in place of a changed
      // counter.
      ASSERT_GT(RunUntil([&] { return Progress() != before || game()->IsLevelEnd(); }, 120), 0)
          << "apple " << i;
    }
  }
  // A failed ASSERT leaves only the helper it is in, not the test. The stage checks between the
  // helpers stop the level near the stage that went wrong, before later helpers act on the wrong
  // one.
  void PlayLevel() {
    PlayStage1();
    ASSERT_EQ(Stage(), 1);
    PlayStage2();
    ASSERT_EQ(Stage(), 2);
    PlayStage3();
    PlayStage4();
    TapEveryLadyBird();
    ASSERT_EQ(Stage(), 5);
    PickEveryApple();
    ASSERT_TRUE(game()->IsLevelEnd());
  }
  // Gives the channel of each play of `clip`, in order, so that one comparison with a list checks
  // both how often it was played and where.
  std::vector<std::string> Played(const std::string& clip) const {
    std::vector<std::string> channels;
    for (const PlayedSound& s : Sounds()) {
      if (s.clip == clip) channels.push_back(s.channel);
    }
    return channels;
  }
};

TEST_F(ApplesPlayTest, TheSceneFileIsWiredForItsStages) {
  LoadScene();
  ASSERT_NE(game(), nullptr);
  EXPECT_FALSE(game()->Owner().ActiveSelf()) << "inactive until the scene holder opens it";
  std::vector<int> targets;
  for (auto& s : game()->Stages) targets.push_back(s.ProgressToDone);
  // In stage order: three throws, one planting, one spreading of plant food, one watering, sixteen
  // ladybirds and six apples. The Play helpers and the literal counts in the tests below depend on
  // these numbers.
  EXPECT_EQ(targets, (std::vector<int>{3, 1, 1, 1, 16, 6}));
  EXPECT_EQ(game()->LadyBirds.size(), 16u);
  EXPECT_EQ(game()->Apples.size(), 6u) << "one basket place per apple";
  EXPECT_EQ(GetOn<Basket>("Basket")->Items.size(), game()->Apples.size());
  for (auto& bird : game()->LadyBirds) {
    EXPECT_FALSE(bird->Owner().GetComponent<Move>()->IsBlockInput) << bird->Owner().Name;
  }
  EXPECT_EQ(GetOn<Dropzone>("Heap")->Type, DropzoneType::Ignore) << "takes no drop of its own";
  // The fertiliser spot and the tree's own trigger never meet; the bag (on Default) meets both.
  const int treeLayer = Get("Tree")->Layer;
  const int spotLayer = Get("Tree/FertilizerSpot")->Layer;
  EXPECT_TRUE(Physics2D::GetIgnoreLayerCollision(treeLayer, spotLayer));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, spotLayer));
  EXPECT_FALSE(Physics2D::GetIgnoreLayerCollision(0, treeLayer));
}

// What each of the first four stages hands the child, and that the hand says so.
struct HandCase {
  const char* name;
  int stage;
  const char* tool;  // in the tools' holder; "Hose" for the hose the child drags
};

class ApplesHandTest : public ApplesPlayTest, public ::testing::WithParamInterface<HandCase> {};

TEST_P(ApplesHandTest, TheHandBringsTheStagesTool) {
  const HandCase& c = GetParam();
  LoadScene();
  StartGame();
  // SkipTo ends the earlier stages one after the other, so each of them begins and plays its hand
  // sound as well: for the fertilizer at index 2 the sound is expected three times.
  SkipTo(c.stage);
  WaitForTheHand();
  // The hose is an object of the scene and does not land in the tools' holder, so it is looked up
  // by its own path.
  if (std::string(c.tool) == "Hose") {
    EXPECT_TRUE(Get("Hose")->ActiveSelf());
    EXPECT_EQ(Get("HandHolder/Hand")->Children().size(), 1u) << "only the grip is left";
  } else {
    GameObject* tool = Tool(c.tool);
    ASSERT_NE(tool, nullptr);
    EXPECT_TRUE(tool->ActiveSelf());
  }
  EXPECT_FALSE(game()->Hand->IsShowing()) << "the hand has left";
  // One "HandWithTree" on channel 2 for each stage so far.
  EXPECT_EQ(Played("HandWithTree"), std::vector<std::string>(c.stage + 1, "Effect2"));
}

INSTANTIATE_TEST_SUITE_P(Stages, ApplesHandTest,
                         ::testing::Values(HandCase{"Shovel", 0, "Shovel"},
                                           HandCase{"Seedling", 1, "Seedling"},
                                           HandCase{"Fertilizer", 2, "Fertilizer"},
                                           HandCase{"Hose", 3, "Hose"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplesPlayTest, ThreeDigsEachThrownOntoTheHeapAndTheShovelLeavesAfterTheThird) {
  LoadScene();
  StartGame();
  WaitForTheHand();
  const std::vector<std::string> turf = {"Tree/Turf/Left", "Tree/Turf/Middle", "Tree/Turf/Right"};
  const std::vector<std::string> heap = {"Heap/Layers/Bottom", "Heap/Layers/Middle",
                                         "Heap/Layers/Top"};
  for (int i = 0; i < 3; ++i) {
    DigAndThrow();
    EXPECT_EQ(tree->CurrentEarthIndex(), i + 1);
    // After the second dig (i = 1) turf 0 and 1 are gone and turf 2 is left, while heap layers 0
    // and 1 are shown and layer 2 is not.
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Get(turf[k])->ActiveSelf(), k > i) << "turf " << k << " after dig " << i + 1;
      EXPECT_EQ(Get(heap[k])->ActiveSelf(), k <= i) << "heap " << k << " after throw " << i + 1;
    }
    Shovel* shovel = TheShovel();
    ASSERT_NE(shovel, nullptr);
    EXPECT_TRUE(shovel->Owner().ActiveSelf()) << "the shovel comes back after throw " << i + 1;
    EXPECT_EQ(shovel->IsEnd(), i == 2);
    RunFor(1.0);
    // After the third throw the shovel does not settle at its place but leaves, so only the first
    // two returns are measured.
    if (i < 2) {
      EXPECT_NEAR(At(&shovel->Owner()).x, 0.85f, 0.01f) << "back at its place";
    }
  }
  EXPECT_EQ(Stage(), 1);
  RunFor(2);
  // The right edge of the screen lies at 1920 / 2 / 540 = 1.78 world units, so a position beyond
  // 1.9 is outside it.
  EXPECT_GT(At(&TheShovel()->Owner()).x, 1.9f) << "gone off the right edge";
  EXPECT_EQ(Played("GetGroundByShovel1"), (std::vector<std::string>(3, "Effect0")));
  EXPECT_EQ(Played("MagicShort"), (std::vector<std::string>(3, "Effect3")));
  EXPECT_EQ(Played("PourGround"), (std::vector<std::string>(3, "Effect0")));
  EXPECT_EQ(Played("HandWithShovel"), (std::vector<std::string>(3, "Effect2")));
}

TEST_F(ApplesPlayTest, TheSeedlingGoesIntoTheDugSpot) {
  LoadScene();
  StartGame();
  PlayStage1();
  ASSERT_EQ(Stage(), 1);
  // The third throw swaps the two spots under the tree, so from here on the seedling has a zone to
  // land in.
  EXPECT_FALSE(Get("Tree/DigSpot")->ActiveSelf());
  EXPECT_TRUE(Get("Tree/SeedZone")->ActiveSelf());
  WaitForTheHand();
  // Let go away from the spot: it glides back and nothing counts.
  GameObject* seedling = Tool("Seedling");
  Press(TouchPoint(seedling));
  const Vector3 home = At(seedling);
  MoveTo({1.2f, -0.3f, 0});
  Release();
  RunFor(0.5);
  EXPECT_EQ(Progress(), 0);
  EXPECT_NEAR(At(seedling).x, home.x, 0.01f);
  // This drags the same seedling a second time, so the failed drop must have left it free to be
  // picked up again.
  PlayStage2();
  EXPECT_EQ(Stage(), 2);
  EXPECT_FALSE(seedling->ActiveSelf()) << "planted";
  EXPECT_TRUE(Get("Tree/TreeImage")->ActiveSelf());
  EXPECT_TRUE(tree->TreeAnimator->Enabled());
  RunFor(1.5);
  EXPECT_LT(GetOn<SpriteRenderer>("Heap/Layers/Top")->Color.a, 0.1f) << "the heap fades";
  EXPECT_LT(GetOn<SpriteRenderer>("Tree/Turf/Left")->Color.a, 0.1f);
}

// The bag is poured while it is held over the tree; plain drops never take it, and only the
// dragged bag starts the plant food.
struct PourCase {
  // Two rows leave holdBefore at 0 and so skip the part where the bag is taken away; they differ
  // in whether the finger stays down.
  const char* name;
  double holdBefore;  // seconds over the tree before the bag is taken away (0: not taken away)
  double away;        // seconds away
  bool releaseOver;   // let go over the tree instead of holding on
};

class ApplesPourTest : public ApplesPlayTest, public ::testing::WithParamInterface<PourCase> {};

TEST_P(ApplesPourTest, TheBagPoursOnlyOverTheTreeAndTheFoodTakesItsTime) {
  const PourCase& c = GetParam();
  LoadScene();
  StartGame();
  SkipTo(2);
  WaitForTheHand();
  GameObject* bag = Tool("Fertilizer");
  ASSERT_NE(bag, nullptr);
  auto* fertilizer = bag->GetComponent<Fertilizer>();
  const Vector3 spot = TouchPoint(Get("Tree/FertilizerSpot"));
  Press(TouchPoint(bag));
  MoveTo(spot);
  const double start = Now();
  EXPECT_TRUE(fertilizer->IsPouring());
  EXPECT_EQ(Repeating(), "DropFertilizer");
  EXPECT_TRUE(Get("Tree/Fertilizer")->ActiveSelf());
  // Letting go over the tree neither ends the stage nor stops the pouring: with the pointer up,
  // the wait below must still reach index 3 after about 3 s.
  if (c.releaseOver) {
    Release();
    Frame();
    EXPECT_EQ(Stage(), 2) << "a release over the tree does not skip the pouring";
    EXPECT_EQ(Progress(), 0);
  }
  double away = 0;
  if (c.holdBefore > 0) {
    RunFor(c.holdBefore);
    MoveTo({1.2f, 0.3f, 0}, 6);
    EXPECT_FALSE(fertilizer->IsPouring());
    EXPECT_EQ(Repeating(), "");
    // With Speed 0 the clip keeps its place, so the pouring goes on from there when the bag
    // returns and does not begin again.
    EXPECT_EQ(tree->FertilizerAnimator->Speed, 0) << "paused while the bag is away";
    const double left = Now();
    RunFor(c.away);
    EXPECT_EQ(Progress(), 0);
    MoveTo(spot, 6);
    // The time away is taken off the total. In the row with 1 s before and 2 s away, about 2 s of
    // pouring are left after the return, and the two parts must add up to the 3 s of the clip. The
    // few frames of the moves fall within the tolerance.
    away = Now() - left;
    EXPECT_TRUE(fertilizer->IsPouring());
  }
  ASSERT_GT(RunUntil([&] { return Stage() == 3; }, 600), 0);
  // The spread clip is 3 s of pouring.
  EXPECT_NEAR(Now() - start - away, 3.0, 0.25);
  RunFor(0.1);
  EXPECT_FALSE(fertilizer->IsPouring());
  EXPECT_TRUE(fertilizer->IsBlock());
  EXPECT_FALSE(fertilizer->DragBehaviour->Enabled());
  EXPECT_EQ(Repeating(), "");
  // In the rows that held on, the finger was still down during the checks above, so the bag must
  // have stopped and blocked itself without waiting for a release.
  if (!c.releaseOver) Release();
  RunFor(2);
  EXPECT_GT(At(bag).x, 1.9f) << "the bag has left";
}

INSTANTIATE_TEST_SUITE_P(Holds, ApplesPourTest,
                         ::testing::Values(PourCase{"HeldOver", 0, 0, false},
                                           PourCase{"TakenAwayAndBack", 1, 2, false},
                                           PourCase{"LetGoOver", 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplesPlayTest, OnlyTheDraggedBagStartsThePlantFood) {
  LoadScene();
  StartGame();
  SkipTo(2);
  // The tree's own trigger has to be on here, or the checks that nothing starts would pass without
  // testing anything.
  ASSERT_TRUE(tree->Collider2D->Enabled());
  WaitForTheHand();
  RunFor(2);
  EXPECT_FALSE(Get("Tree/Fertilizer")->ActiveSelf()) << "the tree's own spot starts nothing";
  // The bag put over the tree without a drag (tagged "FertilizerOff") starts nothing either.
  GameObject* bag = Tool("Fertilizer");
  bag->GetTransform().SetPosition(At(Get("Tree/FertilizerSpot")));
  RunFor(1);
  EXPECT_FALSE(Get("Tree/Fertilizer")->ActiveSelf());
  EXPECT_FALSE(bag->GetComponent<Fertilizer>()->IsPouring());
  EXPECT_EQ(Progress(), 0);
}

// Tools with their own triggers are refused by every zone's plain drop, so a drop can never
// stand in for the pouring or the throw.
struct DropCase {
  const char* name;
  int stage;
  const char* tool;
  const char* zone;
  // Written into the scene file before the level starts: the zone's type, or the bag's type.
  DropzoneType writtenType;
};

class ApplesDropTest : public ApplesPlayTest, public ::testing::WithParamInterface<DropCase> {};

TEST_P(ApplesDropTest, APlainDropOfAToolWithItsOwnTriggerIsRefused) {
  const DropCase& c = GetParam();
  LoadScene();
  // For the shovel the zone's type is changed, for the bag the type on its template. Both are
  // written before StartGame because the bag that is dragged later is the one in the tools'
  // holder, which is there only once its stage has come.
  if (std::string(c.tool) == "Shovel") {
    GetOn<Dropzone>(c.zone)->Type = c.writtenType;
  } else {
    scene().Find("Apples/Templates/Fertilizer")->GetComponent<DragBehaviour>()->Type =
        c.writtenType;
  }
  StartGame();
  SkipTo(c.stage);
  WaitForTheHand();
  GameObject* tool = Tool(c.tool);
  ASSERT_NE(tool, nullptr);
  auto* drag = tool->GetComponent<DragBehaviour>();
  if (Shovel* shovel = tool->GetComponent<Shovel>()) {
    // Load the shovel at the spot first.
    Press(TouchPoint(tool));
    MoveTo(TouchPoint(Get("Tree/DigSpot")));
    ASSERT_GT(RunUntil([&] { return shovel->IsDirt(); }, 200), 0);
  } else {
    Press(TouchPoint(tool));
    // This point only gets the drag under way; the bag need not be near the zone, since the drop
    // is handed to the zone directly.
    MoveTo({0.9f, -0.2f, 0});
  }
  ASSERT_TRUE(drag->IsDragStarted);
  auto* zone = GetOn<Dropzone>(c.zone);
  const int drops = zone->CurrentDropCount();
  // The event is built by hand and given to OnDrop, so the zone's own decision is tested whatever
  // lies under the pointer. The drag is real and still running, as the assertion above makes sure.
  PointerEventData data;
  data.PointerDrag = tool;
  data.Dragging = true;
  zone->OnDrop(data);
  EXPECT_EQ(zone->CurrentDropCount(), drops) << "refused";
  EXPECT_FALSE(drag->IsSuccessfullDrop());
  // Longer than the 3 s spread clip, so plant food started by the drop would have ended the stage
  // by now.
  RunFor(3.5);
  EXPECT_EQ(Progress(), 0);
  EXPECT_EQ(Stage(), c.stage);
}

// The rows with Any, Hole and Seed change the types that decide what fits where, to show that the
// refusal does not hang on the types written in the scene.
INSTANTIATE_TEST_SUITE_P(
    Tools, ApplesDropTest,
    ::testing::Values(
        DropCase{"LoadedShovelOnTheHeap", 0, "Shovel", "Heap", DropzoneType::Ignore},
        DropCase{"LoadedShovelOnAHeapWrittenAsAnyZone", 0, "Shovel", "Heap", DropzoneType::Any},
        DropCase{"LoadedShovelOnAHeapWrittenAsAHoleZone", 0, "Shovel", "Heap", DropzoneType::Hole},
        DropCase{"BagOnTheSeedlingZone", 2, "Fertilizer", "Tree/SeedZone", DropzoneType::Ignore},
        DropCase{"BagWrittenAsASeedOnTheSeedlingZone", 2, "Fertilizer", "Tree/SeedZone",
                 DropzoneType::Seed},
        DropCase{"BagWrittenAsAnyOnTheHeap", 2, "Fertilizer", "Heap", DropzoneType::Any}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplesPlayTest, WateringPausesAwayFromTheTreeAndTheGrownTreeIgnoresLaterWater) {
  LoadScene();
  StartGame();
  SkipTo(3);
  WaitForTheHand();
  Animator* growth = tree->TreeAnimator.Get();
  EXPECT_FALSE(growth->Enabled()) << "waits for the water";
  const Vector3 over = TouchPoint(Get("Tree"));
  Press(TouchPoint(Get("Hose")));
  MoveTo(over);
  const double start = Now();
  EXPECT_TRUE(growth->Enabled());
  EXPECT_EQ(Played("TreeGrowing"), (std::vector<std::string>{"Effect0"}));
  RunFor(1.5);
  MoveTo({1.1f, -0.2f, 0}, 6);
  EXPECT_EQ(growth->Speed, 0);
  const double left = Now();
  // After 1.5 s of water, 3 s away would run past the end of the 4 s clip if it went on. The total
  // checked below, with the time away taken off, would then come out near 1.5 s and not 4 s.
  RunFor(3);
  EXPECT_EQ(Progress(), 0) << "paused half-way";
  MoveTo(over, 6);
  const double away = Now() - left;
  EXPECT_EQ(growth->Speed, 1);
  ASSERT_GT(RunUntil([&] { return Stage() == 4; }, 600), 0);
  EXPECT_NEAR(Now() - start - away, 4.0, 0.25) << "the four seconds of the grow clip";
  EXPECT_TRUE(tree->IsGrown());
  EXPECT_FALSE(growth->Enabled()) << "the grown tree keeps its pose";
  EXPECT_FALSE(Get("Hose/Water")->ActiveSelf()) << "the leaving hose carries no water";
  Release();

  // Water crossing the grown tree later (the hose on its way out, or any water) adds nothing.
  GameObject* water = Get("Hose/Water");
  // The hose is being moved off the screen at this point; its mover has to stop first, or it would
  // go on changing the position set by the test.
  Get("Hose")->GetComponent<Move>()->StopMove();
  Get("Hose")->GetTransform().SetPosition({1.2f, 0.5f, -4.1f});
  water->SetActive(true);
  // The water spends two frames away from the tree, so that it then comes into contact with it
  // anew and does not merely appear on top of it.
  Frames(2);
  Get("Hose")->GetTransform().SetPosition(over + Vector3{0, 0.4f, -4.1f});
  // Longer than the 4 s grow clip, so a second growth would have had time to finish and count.
  RunFor(5);
  EXPECT_EQ(Stage(), 4);
  EXPECT_EQ(Progress(), 0) << "no ladybird counted by water";
  EXPECT_EQ(Played("TreeGrowing").size(), 1u);
  EXPECT_FALSE(growth->Enabled());
}

TEST_F(ApplesPlayTest, LadyBirdsComeInFiveWavesAsTheyAreTapped) {
  LoadScene();
  StartGame();
  SkipTo(4);
  EXPECT_EQ(Repeating(), "BugFly");
  EXPECT_TRUE(Get("ProgressBar")->ActiveSelf());
  // Birds shown so far at each count: the waves come at 0, 2, 5, 8 and 12.
  const std::vector<int> shownAt = {2, 2, 5, 5, 5, 8, 8, 8, 12, 12, 12, 12, 16, 16, 16, 16};
  // A tapped ladybird is hidden about 2 s later, so the number active at one moment says little.
  // This remembers each one seen so far, which is what shownAt lists.
  std::vector<bool> ever(16, false);
  for (int count = 0; count < 16; ++count) {
    RunFor(1.5);  // they fly in
    int shown = 0;
    for (int i = 0; i < 16; ++i) {
      if (Bird(i)->Owner().ActiveSelf()) ever[i] = true;
      shown += ever[i] ? 1 : 0;
    }
    EXPECT_EQ(shown, shownAt[count]) << "at count " << count;
    for (int i = 0; i < shown; ++i) EXPECT_TRUE(ever[i]) << "in order: " << i;
    // Tapping by index works because waves come in index order: at count 2 the second wave has
    // just brought 2, 3 and 4, so number 2 is there to be tapped.
    Tap(TouchPoint(&Bird(count)->Owner()));
    // The sixteenth tap ends the stage, after which Progress() would read the counter of the apple
    // stage.
    if (count < 15) {
      EXPECT_EQ(Progress(), count + 1);
      EXPECT_EQ(Repeating(), "BugFlyMany");
    }
  }
  EXPECT_EQ(Stage(), 5);
}

TEST_F(ApplesPlayTest, ATappedLadyBirdCountsOnceTurnsRoundFliesBackAndIsGone) {
  LoadScene();
  StartGame();
  SkipTo(4);
  RunFor(2);
  LadyBird* bird = Bird(0);
  GameObject& g = bird->Owner();
  // Position in the Reset component is the place the ladybird flew in from, and so the one it must
  // fly back to.
  const Vector3 start = g.GetComponent<Reset>()->Position;
  const Vector3 spot = At(&g);
  // The sign of the x scale tells which way the ladybird faces: positive on the way in, negative
  // once it has turned.
  ASSERT_GT(g.GetTransform().LocalScale().x, 0);
  Tap(TouchPoint(&g));
  Tap(TouchPoint(&g));
  EXPECT_EQ(Progress(), 1) << "twice counts once";
  EXPECT_LT(g.GetTransform().LocalScale().x, 0) << "turned round";
  RunFor(1);
  EXPECT_LT(Vector3::Distance(At(&g), start), Vector3::Distance(spot, start)) << "on its way back";
  EXPECT_TRUE(g.ActiveSelf());
  // Together with the second above this makes 2.05 s, just past the 2 s after which the ladybird
  // is hidden.
  RunFor(1.05);
  EXPECT_FALSE(g.ActiveSelf()) << "gone 2 s after the tap";
  EXPECT_EQ(Progress(), 1);
}

// Ladybirds fly while the child may still be dragging: their movers never hold the input block,
// so the finger lifted meanwhile ends that drag. The second row writes a blocking mover in the
// scene file: the ladybird still does not block.
struct FlightCase {
  const char* name;
  bool blockingMoverInFile;
};

class ApplesFlightTest : public ApplesPlayTest, public ::testing::WithParamInterface<FlightCase> {
 protected:
  void LoadWithToy() {
    std::string game = GameFile();
    if (GetParam().blockingMoverInFile) {
      // The text must match the scene file character by character, spaces included; otherwise the
      // assertion below fails. Only the first match is replaced, so one mover in the file becomes
      // a blocking one.
      const std::string from = R"("IsMoveOnEnable": true, "IsBlockInput": false)";
      auto at = game.find(from);
      ASSERT_NE(at, std::string::npos);
      game.replace(at, from.size(), R"("IsMoveOnEnable": true, "IsBlockInput": true)");
    }
    // A draggable toy for the finger to hold while the ladybirds fly.
    game.insert(game.find(R"({"name": "ShovelHolder"})"),
                R"({"name": "Toy", "transform": {"position": [1.2, 0.4, -3]}, "components": [
                  {"type": "SpriteRenderer", "Sprite": "apples/apple", "SortingOrder": 30},
                  {"type": "BoxCollider2D", "Size": [0.3, 0.3]},
                  {"type": "DragBehaviour", "IsReturnOnFail": true}]},
                )");
    LoadScene(game);
  }
};

TEST_P(ApplesFlightTest, AFingerLiftedWhileLadyBirdsFlyEndsItsDrag) {
  LoadWithToy();
  StartGame();
  SkipTo(4);
  // The toy leaves its parent when it is dragged: held by its object from here on.
  GameObject* toyObject = Get("Toy");
  auto* toy = toyObject->GetComponent<DragBehaviour>();
  auto* toyBox = toyObject->GetComponent<Collider2D>();
  // Flying in: the first wave is on its way.
  Press(TouchPoint(toyObject));
  MoveTo({1.0f, 0.2f, 0}, 6);
  ASSERT_TRUE(toy->IsDragStarted);
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  Release();
  EXPECT_FALSE(toy->IsDragStarted) << "the drag ended";
  // The collider must be on again after the drag, or the toy could not be pressed a second time
  // further down.
  EXPECT_TRUE(toyBox->Enabled());
  RunFor(1);  // back at its place
  // Flying back: a tapped ladybird turns and leaves while the toy is dragged again.
  RunFor(1.5);
  Press(TouchPoint(toyObject));
  MoveTo({1.0f, 0.2f, 0}, 6);
  // Return is called directly because the one pointer of the test is busy holding the toy and
  // cannot tap the ladybird.
  Bird(0)->Return();
  for (int i = 0; i < 30; ++i) {
    Frame();
    EXPECT_FALSE(GeneralSettings::IsBlockInput) << "frame " << i;
  }
  Release();
  EXPECT_FALSE(toy->IsDragStarted);
  EXPECT_TRUE(toyBox->Enabled());
  // Leaves time for the 2 s flight back to end, so that the last check also covers a block left
  // behind when the mover finishes.
  RunFor(2.5);
  EXPECT_FALSE(Bird(0)->Owner().ActiveSelf());
  EXPECT_FALSE(GeneralSettings::IsBlockInput) << "nothing left blocking";
}

INSTANTIATE_TEST_SUITE_P(Movers, ApplesFlightTest,
                         ::testing::Values(FlightCase{"AsShipped", false},
                                           FlightCase{"BlockingMoverInFile", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplesPlayTest, AfterTheLastLadyBirdTheSunShinesAndTheApplesCanBePicked3sLater) {
  LoadScene();
  StartGame();
  SkipTo(4);
  RunFor(1.5);
  // Counts are added without tapping, and the sixteenth is kept apart, so that `last` is the exact
  // moment from which the 3 s are measured.
  for (int i = 0; i < 15; ++i) game()->UpdateProgress();
  ASSERT_EQ(Progress(), 15);
  const double last = Now();
  game()->UpdateProgress();
  ASSERT_EQ(Stage(), 5);
  EXPECT_EQ(Repeating(), "") << "the bugs' sound stops";
  EXPECT_TRUE(Get("SunRays")->ActiveSelf());
  EXPECT_EQ(Played("MainMagic"), (std::vector<std::string>{"Effect3"}));
  RunFor(2.9);
  for (int i = 0; i < 6; ++i) EXPECT_FALSE(AppleAt(i)->IsPickable()) << i;
  // 2.9 + 0.15 = 3.05 s after the last count: the two checks close in on the 3 s from both sides.
  RunFor(0.15);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(AppleAt(i)->IsPickable()) << i;
  EXPECT_NEAR(Now() - last, 3.05, 0.02);
  // The top edge of the screen is at 1080 / 2 / 540 = 1 world unit, so 1.3 lies above it.
  EXPECT_NEAR(At(Get("ProgressBar")).y, 1.3f, 0.01f) << "the bar has slid away";
  EXPECT_EQ(Played("BasketJoin"), (std::vector<std::string>{"Effect0"}));
  EXPECT_TRUE(Get("Basket")->ActiveSelf());
}

TEST_F(ApplesPlayTest, ASeventhStageIsRefusedWhenItBegins) {
  std::string game = GameFile();
  // The end of the stage list as the scene file writes it; the replacement adds a seventh entry
  // behind the sixth.
  const std::string six = R"({"ProgressToDone": 16}, {"ProgressToDone": 6}])";
  auto at = game.find(six);
  ASSERT_NE(at, std::string::npos);
  game.replace(at, six.size(),
               R"({"ProgressToDone": 16}, {"ProgressToDone": 6}, {"ProgressToDone": 1}])");
  LoadScene(game);
  StartGame();
  SkipTo(5);
  // The long list loads and plays; the exception comes only when finishing index 5 makes index 6
  // begin. `this->` is needed because the local string `game` hides the method.
  EXPECT_THROW(this->game()->FinishStage(), std::out_of_range);
}

// The lists the stages index into are checked when the scene loads.
struct ListCase {
  // `from` is cut out of the scene's text and `to` put in its place; `error` is a part of the
  // message that must follow.
  const char* name;
  std::string from;
  std::string to;
  std::string error;
};

class ApplesListTest : public ApplesTest, public ::testing::WithParamInterface<ListCase> {};

TEST_P(ApplesListTest, AListTooShortForTheGameIsALoadError) {
  const ListCase& c = GetParam();
  std::string game = GameFile();
  auto at = game.find(c.from);
  ASSERT_NE(at, std::string::npos) << c.from;
  game.replace(at, c.from.size(), c.to);
  std::vector<LoadError> errors;
  // The loader is called directly, not through LoadScene, because here the load has to fail and
  // its errors are read.
  EXPECT_FALSE(SceneLoader::LoadText(scene(), SceneText(game), "test.json", errors));
  const std::string text = SceneLoader::FormatErrors(errors);
  EXPECT_NE(text.find(c.error), std::string::npos) << text;
}

// The message counts entries from 0, so an empty place for LadyBird7 is reported as entry 6.
INSTANTIATE_TEST_SUITE_P(
    Lists, ApplesListTest,
    ::testing::Values(ListCase{"FifteenLadyBirds", R"(, "Apples/LadyBirds/LadyBird16#Reset")", "",
                               "field 'LadyBirds' (list of ref Reset): 15 entries, needs 16"},
                      ListCase{
                          "ALadyBirdLeftEmpty", R"("Apples/LadyBirds/LadyBird7#Reset")", "null",
                          "field 'LadyBirds' (list of ref Reset) is required: entry 6 left empty"},
                      ListCase{"TwoPiecesOfTurf", R"(, "./Turf/Right"])", "]",
                               "field 'TreeEarth' (list of ref GameObject): 2 entries, needs 3"},
                      ListCase{"TwoHeapLayers", R"(, "Apples/Heap/Layers/Top"])", "]",
                               "field 'Earth' (list of ref GameObject): 2 entries, needs 3"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(ApplesPlayTest, AFinishedLevelIsPutBackAndPlaysAgain) {
  LoadScene();
  StartGame();
  PlayLevel();
  // Gives the end of the level time to reach the scene holder, which must be told exactly once.
  RunFor(7.5);
  EXPECT_EQ(Find<LevelDoneProbe>("Managers/SceneHolder")->Calls(), 1);

  // The scene holder hides the level and shows it again later.
  game()->Owner().SetActive(false);
  game()->Owner().SetActive(true);
  Frame();
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
  EXPECT_EQ(Repeating(), "");
  EXPECT_TRUE(Get("ShovelHolder")->Children().empty()) << "no tools piling up";
  for (auto name : {"Left", "Middle", "Right"}) {
    // The level both hid the turf and faded it, so the reset has to bring back the active flag and
    // the alpha; with only one of them the turf would stay unseen.
    GameObject* turf = Get(std::string("Tree/Turf/") + name);
    EXPECT_TRUE(turf->ActiveSelf()) << name;
    EXPECT_FLOAT_EQ(turf->GetComponent<SpriteRenderer>()->Color.a, 1) << name;
  }
  for (auto name : {"Bottom", "Middle", "Top"}) {
    GameObject* layer = Get(std::string("Heap/Layers/") + name);
    EXPECT_FALSE(layer->ActiveSelf()) << name;
    // Hidden but opaque again: a layer still faded from the first level would be switched on by
    // the next throw and not be seen.
    EXPECT_FLOAT_EQ(layer->GetComponent<SpriteRenderer>()->Color.a, 1) << name;
  }
  EXPECT_EQ(tree->CurrentEarthIndex(), 0);
  EXPECT_FALSE(tree->IsGrown());
  EXPECT_FALSE(tree->Collider2D->Enabled());
  EXPECT_TRUE(Get("Tree/DigSpot")->ActiveSelf());
  EXPECT_FALSE(Get("Tree/SeedZone")->ActiveSelf());
  EXPECT_EQ(GetOn<Dropzone>("Tree/SeedZone")->CurrentDropCount(), 0);
  EXPECT_EQ(GetOn<Dropzone>("Heap")->DragItem.Get(), nullptr);
  EXPECT_FALSE(Get("Tree/TreeImage")->ActiveSelf());
  EXPECT_FALSE(Get("Tree/Fertilizer")->ActiveSelf());
  EXPECT_FALSE(Get("DigShovel")->ActiveSelf());
  EXPECT_FALSE(Get("SunRays")->ActiveSelf());
  EXPECT_FALSE(Get("ProgressBar")->ActiveSelf());
  EXPECT_FALSE(Get("Basket")->ActiveSelf());
  EXPECT_FALSE(Get("Hose")->ActiveSelf());
  for (int i = 0; i < 16; ++i) {
    GameObject& g = Bird(i)->Owner();
    EXPECT_FALSE(g.ActiveSelf()) << i;
    // Each ladybird was mirrored when it turned to leave; without the sign put back it would fly
    // in backwards in the next level.
    EXPECT_GT(g.GetTransform().LocalScale().x, 0) << "facing forward again: " << i;
    EXPECT_FALSE(Bird(i)->IsClick()) << i;
  }
  for (int i = 0; i < 6; ++i) {
    Apple* apple = AppleAt(i);
    // AppleAt looks an apple up by its path under Fruit, so one left under another parent would
    // not even be found for the next level.
    EXPECT_EQ(apple->Owner().Parent(), Get("Fruit")) << "back on the tree: " << i;
    EXPECT_FALSE(apple->Collider2D->Enabled()) << i;
    EXPECT_FLOAT_EQ(apple->Owner().GetComponent<SpriteRenderer>()->Color.a, 0) << i;
  }

  // No invisible apple can be taken during the digging.
  RunFor(1.0 + Step);
  // The level was shown again by hand, so the wait just above takes the place of the one in
  // StartGame, and Stage1 has begun by now.
  WaitForTheHand();
  GameObject* apple = &AppleAt(1)->Owner();
  const Vector3 before = At(apple);
  Press(before);
  MoveTo({0.9f, -0.3f, 0});
  Release();
  // Compared exactly and not within a tolerance: an unripe apple must not move at all when it is
  // pressed and dragged.
  EXPECT_EQ(At(apple), before);

  // And the second level plays through the same way.
  PlayLevel();
  RunFor(7.5);
  // The probe keeps counting over both levels, so 2 means one more call for the second.
  EXPECT_EQ(Find<LevelDoneProbe>("Managers/SceneHolder")->Calls(), 2);
}

}  // namespace
}  // namespace farm
