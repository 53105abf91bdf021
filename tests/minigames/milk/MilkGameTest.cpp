/*
 * Plays the milk game from feeding the cow, through milking and carrying the cans, to filling
 * bottles at the table, and checks that each step counts only when its animation or movement has
 * ended. Most tests build on the fixture's helpers in stage order: Feed, then MilkAll, then
 * CarryAll. Input is blocked while something is under way, so Blocked is checked along with
 * Progress. Table tests set IsTestTable before StartGame to skip the earlier stages, and
 * parameterized tests cover short place lists and the basket's condition.
 */
#include <gtest/gtest.h>

#include <string>

#include "minigames/milk/MilkFixture.h"
#include "platform/physics/Collider2D.h"
#include "support/CaseNames.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::MilkTest;

TEST_F(MilkTest, TheSceneFileIsWiredToItsComponents) {
  LoadScene();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Owner().ActiveSelf()) << "inactive until the scene holder opens it";
  ASSERT_EQ(game->Stages.size(), 4u);
  EXPECT_EQ(game->Stages[0].ProgressToDone, 1) << "one feeding";
  EXPECT_EQ(game->Stages[1].ProgressToDone, 3) << "three cans";
  EXPECT_EQ(game->Stages[2].ProgressToDone, 3) << "three cans carried";
  EXPECT_EQ(game->Stages[3].ProgressToDone, 4) << "three bottles and the table's basket";
  EXPECT_EQ(cow->FullCanPositions.size(), 3u);
  EXPECT_EQ(table->FullBottlePositions.size(), 3u);
  EXPECT_EQ(table->TableCans.size(), 3u);
}

TEST_F(MilkTest, HayTouchingTheCowOnlyOpensItsMouth) {
  LoadScene();
  StartGame();
  GameObject* hay = Get("Hay");
  const Vector3 home = hay->GetTransform().Position();
  // The hay is placed just below the zone's centre without a drag or a drop, so only the contact
  // itself can open the mouth.
  hay->GetTransform().SetPosition(cow->HayDropzone->GetTransform().Position() +
                                  Vector3{0, -0.2f, 0});
  // The contact is noticed while frames run, not at the moment the position is set.
  Frames(3);
  EXPECT_TRUE(cow->Animator->GetBool("IsHay"));
  EXPECT_EQ(cow->State(), CawState::OpenMouth);
  hay->GetTransform().SetPosition(home);
  Frames(3);
  EXPECT_FALSE(cow->Animator->GetBool("IsHay"));
  EXPECT_EQ(Stage(), 0);
  EXPECT_EQ(Progress(), 0);
  EXPECT_FALSE(Blocked());
}

TEST_F(MilkTest, FeedingMunchesFiveTimesMoosAndCountsWhenTheEatingEnds) {
  LoadScene();
  StartGame();
  // The start time is taken before the drop, so the measured 4.5 s covers all five munches of 0.9
  // s each.
  const double fed = Now();
  DropOn(Get("Hay"), cow->HayDropzone.Get());
  EXPECT_TRUE(Blocked()) << "input waits for the eating";
  RunFor(1);
  EXPECT_FALSE(Get("Hay")->ActiveSelf()) << "the hay is eaten";
  EXPECT_EQ(Stage(), 0) << "the watch waits for the eating animation";
  ASSERT_GE(RunUntil([&] { return Stage() == 1; }, 600), 0);
  EXPECT_NEAR(Now() - fed, 4.5, 0.2) << "the five munches";
  EXPECT_FALSE(Blocked());
  // The moo comes 5 s after the first munch but the stage ends at about 4.5 s, so the run has to
  // go on to catch it.
  RunFor(1.5);
  auto eats = SoundTimes("CowEat");
  ASSERT_EQ(eats.size(), 5u);
  for (size_t i = 1; i < eats.size(); ++i) EXPECT_NEAR(eats[i] - eats[i - 1], 0.9, 0.02);
  auto moo = SoundTimes("CowSound");
  ASSERT_EQ(moo.size(), 1u);
  EXPECT_NEAR(moo[0] - eats[0], 5, 0.02);
  EXPECT_EQ(SoundCount("3CansApper"), 3);
  EXPECT_TRUE(Get("CansHolder")->ActiveInHierarchy());
  EXPECT_FALSE(cow->Collider2D->Enabled()) << "taps reach the udder";
  EXPECT_TRUE(cow->CanDropzone->Owner().ActiveSelf());
  EXPECT_FALSE(cow->HayDropzone->Owner().ActiveSelf());
}

TEST_F(MilkTest, ACanIsFilledByExactlyTwoTaps) {
  LoadScene();
  StartGame();
  Feed();
  cow->OnClick();
  EXPECT_FALSE(cow->IsFillCan()) << "no can under the cow yet";
  DropOn(Get("CansHolder/Can1"), cow->CanDropzone.Get());
  EXPECT_FALSE(Get("CansHolder/Can1")->ActiveSelf()) << "the empty can dropped under the cow hides";
  EXPECT_TRUE(cow->Can->ActiveSelf());
  EXPECT_TRUE(cow->Tap->ActiveSelf());
  EXPECT_FALSE(cow->CanHint->ActiveSelf());

  cow->OnClick();
  EXPECT_TRUE(cow->IsFillCan());
  EXPECT_TRUE(cow->Milk->ActiveSelf());
  EXPECT_TRUE(Blocked());
  cow->OnClick();  // during the squeeze: nothing
  // The count is still 1, so a tap during the squeeze is dropped and not saved for later.
  EXPECT_EQ(cow->MilkingCount(), 1);
  RunUntil([&] { return !cow->IsFillCan(); }, 600);
  EXPECT_FALSE(cow->Milk->ActiveSelf()) << "the first squeeze fills it halfway";
  EXPECT_TRUE(cow->Can->ActiveSelf());
  EXPECT_FALSE(Blocked());
  EXPECT_TRUE(cow->FullCans().empty());

  cow->OnClick();
  // The can joins FullCans before it has reached its place. Stopping here shows the state in
  // between: the zone is free again, but input is still blocked and no step is counted.
  RunUntil([&] { return !cow->FullCans().empty(); }, 600);
  ASSERT_EQ(cow->FullCans().size(), 1u);
  EXPECT_FALSE(cow->Can->ActiveSelf());
  EXPECT_TRUE(cow->CanDropzone->Owner().ActiveSelf()) << "ready for the next can";
  EXPECT_EQ(cow->CanDropzone->CurrentDropCount(), 0);
  EXPECT_TRUE(Blocked()) << "until the full can is in its place";
  EXPECT_EQ(Progress(), 0);
  // IsFillCan stays true until the full can has arrived, and only then does the step count and
  // input come back.
  RunUntil([&] { return !cow->IsFillCan(); }, 600);
  EXPECT_EQ(Progress(), 1);
  EXPECT_FALSE(Blocked());
  EXPECT_EQ(SoundCount("FillCanSound"), 2);
  EXPECT_EQ(SoundCount("MagicShort"), 1);
}

TEST_F(MilkTest, FullCansTakeTheirPlacesInOrder) {
  LoadScene();
  StartGame();
  Feed();
  MilkAll();
  ASSERT_EQ(cow->FullCans().size(), 3u);
  for (int i = 0; i < 3; ++i) {
    const Vector3 place = cow->FullCanPositions[i]->Position();
    const Vector3 at = cow->FullCans()[i]->GetTransform().Position();
    // A can counts as arrived once it is closer than CanArrival, so its position need not match
    // the place exactly.
    EXPECT_LT(Vector3::Distance(place, at), Cow::CanArrival) << "can " << i;
  }
  EXPECT_EQ(Stage(), 2);
  EXPECT_EQ(SoundCount("CowMove"), 1);
  EXPECT_EQ(SoundCount("BasketJoin"), 1);
  EXPECT_TRUE(Get("CanBasket")->ActiveSelf());
}

// The walk away puts the cow away only: the full cans stay for the child to carry.
TEST_F(MilkTest, TheCowsWalkLeavesItsCansToCarry) {
  LoadScene();
  StartGame();
  Feed();
  MilkAll();
  ASSERT_GE(RunUntil([&] { return !cow->Owner().ActiveSelf(); }, 1200), 0) << "walks off";
  ASSERT_EQ(cow->FullCans().size(), 3u);
  // A frame runs first so that a removal requested during the walk would show; a handle to a
  // destroyed object reads as null.
  Frame();
  for (auto& can : cow->FullCans()) EXPECT_NE(can.Get(), nullptr) << "a full can was destroyed";
  CarryAll();
  EXPECT_EQ(Stage(), 3) << "the carrying stage finished";
}

// A full can with no free place leaves input free and reports the shortage.
TEST_F(MilkTest, AFullCanWithoutAPlaceDoesNotBlockInput) {
  LoadScene();
  // The list is cut after loading because a scene file with too few places is already reported at
  // load. One place is left, enough for the first can only.
  cow->FullCanPositions.resize(1);
  StartGame();
  Feed();
  MilkOneCan("Can1");
  EXPECT_EQ(Progress(), 1);
  // This can is milked full like the first, but it finds no place, so Progress stays at 1.
  MilkOneCan("Can2");
  RunFor(1);
  EXPECT_FALSE(Blocked());
  EXPECT_FALSE(cow->IsFillCan());
  EXPECT_EQ(Progress(), 1) << "no place, no step";
  EXPECT_TRUE(log->Has("no free place for full can 2", LogLevel::Error));
}

// One edit of the scene text: the first occurrence of `from` becomes `to`, and `error` is the
// message expected for it. The name becomes part of the test's name, so it must be unique and hold
// only letters, digits and underscores.
struct PlacesCase {
  const char* name;
  std::string from, to;
  std::string error;
};

class MilkPlacesTest : public MilkTest, public ::testing::WithParamInterface<PlacesCase> {};

// Too few places for the cans or the bottles is a load error naming the list.
TEST_P(MilkPlacesTest, TooFewPlacesStopTheLoad) {
  const PlacesCase& c = GetParam();
  std::string text = SceneText();
  const size_t at = text.find(c.from);
  // If the scene file's wording changes, the edit would no longer apply; failing here keeps the
  // test from running on an unbroken scene.
  ASSERT_NE(at, std::string::npos);
  text.replace(at, c.from.size(), c.to);
  Load(StandInScene());
  std::vector<LoadError> errors;
  testing::NonFatalFaults faults;
  const bool ok =
      SceneLoader::LoadTextUnder(scene(), text, "scenes/milk/milk.json", nullptr, errors);
  const std::string all = SceneLoader::FormatErrors(errors);
  // A shortage may be found by the loader, which fails the load, or by a component that logs an
  // error, so either report is accepted. The next check looks for the message in both places.
  EXPECT_TRUE(!ok || log->Has(c.error, LogLevel::Error)) << all;
  EXPECT_TRUE(all.find(c.error) != std::string::npos || log->Has(c.error, LogLevel::Error)) << all;
}

// The first two rows cut the third place together with its leading comma, which keeps the list
// valid. The last row leaves the places alone and raises Stage2's ProgressToDone from 3 to 4,
// since that number says how many cans need a place.
INSTANTIATE_TEST_SUITE_P(
    Cases, MilkPlacesTest,
    ::testing::Values(
        PlacesCase{"TwoCanPlaces", R"(, "Milk/FullCanPlaces/P3#Transform")", "",
                   "FullCanPositions: 2 places for the 3 cans"},
        PlacesCase{"TwoBottlePlaces", R"(, "./Crate/Places/P3#Transform")", "",
                   "'FullBottlePositions' (list of ref Transform): 2 entries, needs 3"},
        PlacesCase{"FourCansThreePlaces", R"({"ProgressToDone": 1}, {"ProgressToDone": 3})",
                   R"({"ProgressToDone": 1}, {"ProgressToDone": 4})",
                   "FullCanPositions: 3 places for the 4 cans"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MilkTest, BottlesCountWhenTheyReachTheirPlaces) {
  LoadScene();
  // This has to be set before StartGame, which then begins at the table instead of the feeding.
  game->IsTestTable = true;
  StartGame();
  ASSERT_EQ(Stage(), 3) << "the test switch goes straight to the table";
  ASSERT_GE(RunUntil([&] { return !Blocked(); }, 600), 0) << "the table has come";
  for (int i = 0; i < 3; ++i) {
    const std::string can = "Table/Cans/Can" + std::to_string(i + 1);
    DropOn(Get(can), table->EmptyBottle.Get());
    EXPECT_FALSE(Get(can)->ActiveSelf()) << "the emptied can hides";
    EXPECT_TRUE(Blocked());
    EXPECT_EQ(Progress(), i) << "not at the drop";
    RunFor(0.45);
    EXPECT_TRUE(Blocked()) << "mid-fill";
    EXPECT_EQ(Progress(), i);
    // After the third bottle the game can run on to its end, so a finished stage or level is
    // accepted as well as the expected count.
    ASSERT_GE(
        RunUntil([&] { return Progress() == i + 1 || Stage() == -1 || game->IsLevelEnd(); }, 600),
        0);
    // No further bottle is needed after the third, so a new empty one and free input are checked
    // only for the first two.
    if (i < 2) {
      EXPECT_FALSE(Blocked()) << "released when the bottle is in its place";
      EXPECT_TRUE(table->EmptyBottle->Owner().ActiveSelf()) << "a new bottle stands ready";
    }
    ASSERT_EQ(table->FullBottles().size(), static_cast<size_t>(i + 1));
    GameObject* bottle = table->FullBottles()[i].Get();
    EXPECT_EQ(bottle->GetTransform().Parent(), table->FullBottlePositions[i].Get())
        << "bottle " << i << " stands in its place";
  }
  // The three bottles give three of the stage's four steps; the basket's move gives the fourth and
  // ends the level.
  ASSERT_GE(RunUntil([&] { return game->IsLevelEnd(); }, 120), 0)
      << "the basket's step ends the stage";
  const Vector3 end = table->Basket->LocalPosition();
  EXPECT_NEAR(end.x, Table::BasketEndPosition().x, 0.05);
  EXPECT_NEAR(end.y, Table::BasketEndPosition().y, 0.05);
  EXPECT_NEAR(table->Basket->LocalScale().x, 0.7, 0.05);
  ASSERT_GE(RunUntil([&] { return log->Has("LevelDone received"); }, 1200), 0);
  auto tops = SoundTimes("SoundTopBottleOnTableMetal");
  EXPECT_EQ(tops.size(), 4u) << "4 s after the table shows, and after each bottle";
  EXPECT_EQ(SoundCount("FlowingMilk"), 3);
  EXPECT_EQ(SoundCount("CloseTopBottleMetal"), 3);
}

// `stage` and `progress` are passed to OnUpdateProgress as they stand, and `moves` tells whether
// the basket should leave its position.
struct ProgressCase {
  const char* name;
  StageType stage;
  int progress;
  bool moves;
};

class TableProgressTest : public MilkTest, public ::testing::WithParamInterface<ProgressCase> {};

TEST_P(TableProgressTest, OnlyTheThirdBottleOfTheTableStageMovesTheBasket) {
  const ProgressCase& c = GetParam();
  LoadScene();
  game->IsTestTable = true;
  StartGame();
  RunFor(1);
  // The position is taken after a second of running and just before the call, so it is the
  // starting point for the movement that the call causes.
  const Vector3 before = table->Basket->LocalPosition();
  // Calling the handler directly tests its condition without filling any bottles.
  table->OnUpdateProgress(static_cast<int>(c.stage), c.progress);
  RunFor(1);
  const bool moved = Vector3::Distance(before, table->Basket->LocalPosition()) > 0.01f;
  EXPECT_EQ(moved, c.moves);
}

// Stage2 and Stage3 reach a progress of 3 with their cans too, so the count alone must not move
// the basket; the stage has to match as well.
INSTANTIATE_TEST_SUITE_P(
    Cases, TableProgressTest,
    ::testing::Values(ProgressCase{"Stage4Third", StageType::Stage4, 3, true},
                      ProgressCase{"Stage4Second", StageType::Stage4, 2, false},
                      ProgressCase{"Stage2Third", StageType::Stage2, 3, false},
                      ProgressCase{"Stage3Third", StageType::Stage3, 3, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(MilkTest, TheResetPutsALevelBack) {
  LoadScene();
  StartGame();
  Feed();
  MilkAll();
  // Waiting until the cow has walked off and is hidden gives the reset something to undo: it must
  // be shown again afterwards.
  RunUntil([&] { return !cow->Owner().ActiveSelf(); }, 1200);
  CarryAll();
  ASSERT_EQ(Stage(), 3);
  RunFor(2);
  DropOn(Get("Table/Cans/Can1"), table->EmptyBottle.Get());
  // A bottle is still filling at 0.45 s, so at 0.3 s the level is left with input blocked and a
  // can already hidden.
  RunFor(0.3);  // left mid-fill
  game->Owner().SetActive(false);
  Frame();
  game->Owner().SetActive(true);
  Frame();
  EXPECT_TRUE(cow->FullCans().empty());
  EXPECT_TRUE(table->FullBottles().empty());
  EXPECT_TRUE(cow->Owner().ActiveSelf());
  EXPECT_TRUE(cow->Collider2D->Enabled());
  EXPECT_TRUE(cow->HayDropzone->Owner().ActiveSelf());
  EXPECT_TRUE(Get("Hay")->ActiveSelf());
  EXPECT_FALSE(Get("Table")->ActiveSelf());
  EXPECT_FALSE(Get("CanBasket")->ActiveSelf());
  // ActiveSelf reads only the object's own switch, so the holder can be off while the can inside
  // it is already on for the next level.
  EXPECT_FALSE(Get("CansHolder")->ActiveSelf());
  EXPECT_TRUE(Get("CansHolder/Can1")->ActiveSelf());
  EXPECT_TRUE(Get("Table/Cans/Can1")->ActiveSelf());
  EXPECT_TRUE(table->EmptyBottle->Owner().ActiveSelf());
  EXPECT_EQ(table->EmptyBottle->CurrentDropCount(), 0);
  EXPECT_FALSE(Blocked());
  // Three free places mean that the last level's cans no longer hold theirs; otherwise the second
  // round of milking would run out.
  EXPECT_EQ(cow->FreePlaces(), 3u);
  // And the second level plays as the first.
  RunFor(1.0 + Step);
  // Feed waits for the stage index to become 1, so playing it again shows that the hay, the cow
  // and the stage count all start over.
  Feed();
  MilkAll();
  EXPECT_EQ(Stage(), 2);
}

}  // namespace
}  // namespace farm
