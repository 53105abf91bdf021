#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "minigames/tomatoes/TomatoesFixture.h"
#include "platform/anim/Animator.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/Disolve.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"
#include "toolkit/Move.h"
#include "toolkit/ProgressBarBehaviour.h"
#include "toolkit/Shovel.h"

namespace farm {
namespace {

using testing::SoundsAsked;
using testing::TomatoesTest;

bool Asked(const platform::testing::LogRecorder& log, const std::string& sound) {
  auto asked = SoundsAsked(log);
  return std::find(asked.begin(), asked.end(), sound) != asked.end();
}

class TomatoesPlay : public TomatoesTest {
 protected:
  GameObject* TheShovel() { return scene().Find("Tomatoes/Trash/Shovel"); }
  // One hole dug and its earth thrown, as the shovel reports them.
  void DigAndThrow(int i) {
    TomatoesHole* hole = Hole(i);
    GameObject* shovel = TheShovel();
    ASSERT_NE(shovel, nullptr);
    hole->OnDig(&hole->Owner());
    hole->GroundDropzone->DragItem = shovel->GetComponent<DragBehaviour>();
    shovel->SetActive(false);
    hole->GroundDropzone->OnDropEvent.Invoke();
    RunFor(TomatoesHole::ThrowTime + 0.1);
  }
  void PlayStage1() {
    for (int i = 0; i < Holes; ++i) DigAndThrow(i);
  }
  GameObject* WaterObject() {
    GameObject* water = Make("Water", nullptr, Vector3{20, 20, 0});
    water->Tag = "Water";
    water_ = water->AddComponent<platform::CircleCollider2D>();
    return water;
  }
  platform::Collider2D& Water() {
    if (!water_) WaterObject();
    return *water_;
  }
  // Grows every bush with water held over each hole in turn.
  void PlayStage3() {
    for (int i = 0; i < Holes; ++i) {
      Hole(i)->OnTriggerEnter2D(Water());
      ASSERT_GT(RunUntil([&] { return Hole(i)->IsGrown(); }, 600), 0);
      Hole(i)->OnTriggerExit2D(Water());
    }
  }

 private:
  platform::Collider2D* water_ = nullptr;
};

TEST_F(TomatoesPlay, TheStageTargetsFollowTheHolesTheCaterpillarsAndTheTomatoes) {
  LoadScene();
  ASSERT_EQ(game->Stages.size(), 5u);
  EXPECT_EQ(static_cast<int>(game->Holes.size()), Holes);
  EXPECT_EQ(Target(0), Holes + 1) << "one a hole and the shovel's return";
  EXPECT_EQ(Target(1), Holes);
  EXPECT_EQ(Target(2), Holes);
  EXPECT_EQ(Target(3), TomatoesSceneManager::Caterpillars + 1) << "and the jar's return";
  EXPECT_EQ(Target(4), static_cast<int>(game->Tomatoes.size()));
  EXPECT_EQ(Spawner()->Positions.size(), static_cast<size_t>(TomatoesSceneManager::Caterpillars));
}

// The dig-done event names the dug hole: only that hole, and only once, is dug.
struct DigCase {
  const char* name;
  std::vector<int> events;  // hole index, or -1 for another object
  std::vector<bool> dug;
};

class TomatoesDig : public TomatoesPlay, public ::testing::WithParamInterface<DigCase> {};

TEST_P(TomatoesDig, MarksOnlyTheNamedHoleDug) {
  LoadScene();
  StartGame();
  GameObject* other = Get("Scenery");
  for (int e : GetParam().events) {
    for (int i = 0; i < Holes; ++i) Hole(i)->OnDig(e < 0 ? other : &Hole(e)->Owner());
  }
  for (int i = 0; i < Holes; ++i) {
    const bool dug = GetParam().dug[i];
    EXPECT_EQ(Hole(i)->IsDigDone(), dug) << i;
    EXPECT_EQ(Hole(i)->HoleEarthHolder->ActiveSelf(), !dug) << i;
    EXPECT_EQ(Hole(i)->EarthHolder->Owner().ActiveSelf(), dug) << i;
    EXPECT_EQ(Hole(i)->Collider2D->Enabled(), !dug) << i;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Events, TomatoesDig,
    ::testing::Values(DigCase{"OwnHole", {1}, {false, true, false, false}},
                      DigCase{"AnotherObject", {-1}, {false, false, false, false}},
                      DigCase{"TheSameHoleTwice", {2, 2}, {false, false, true, false}},
                      DigCase{"TwoHoles", {0, 3}, {true, false, false, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// The shovel's dig event, as the scene file binds it, digs the hole it names.
TEST_F(TomatoesPlay, TheShovelsDigEventDigsTheHoleItNames) {
  LoadScene();
  StartGame();
  GameObject* shovel = TheShovel();
  ASSERT_NE(shovel, nullptr);
  shovel->GetComponent<Shovel>()->OnDigDoneWithObject.Invoke(&Hole(2)->Owner());
  for (int i = 0; i < Holes; ++i) EXPECT_EQ(Hole(i)->IsDigDone(), i == 2) << i;
}

TEST_F(TomatoesPlay, EachThrowCountsOnceAndBringsTheShovelBackAfterThreeSeconds) {
  LoadScene();
  StartGame();
  ASSERT_TRUE(Asked(*log, "HandWithShovel"));
  GameObject* shovel = TheShovel();
  ASSERT_NE(shovel, nullptr);
  TomatoesHole* hole = Hole(0);
  hole->OnDig(&hole->Owner());
  hole->GroundDropzone->DragItem = shovel->GetComponent<DragBehaviour>();
  shovel->SetActive(false);
  hole->GroundDropzone->OnDropEvent.Invoke();
  RunFor(1);
  EXPECT_TRUE(hole->DigShovel->ActiveSelf()) << "the shovel tips the earth";
  EXPECT_EQ(Progress(), 0);
  RunFor(TomatoesHole::ThrowTime - 1 + 0.1);
  EXPECT_EQ(Progress(), 1);
  EXPECT_FALSE(hole->DigShovel->ActiveSelf());
  EXPECT_FALSE(hole->EarthCollider2D->Enabled());
  for (auto& pile : hole->Earth) EXPECT_TRUE(pile->ActiveSelf());
  EXPECT_TRUE(shovel->ActiveSelf()) << "back for the next hole";
  EXPECT_TRUE(Asked(*log, "MagicShort"));
  // A second report of the same throw counts nothing.
  hole->GroundDropzone->OnDropEvent.Invoke();
  RunFor(TomatoesHole::ThrowTime + 0.1);
  EXPECT_EQ(Progress(), 1);
}

// After the last hole the hand takes the shovel back with its return mover, whatever order the
// movers have in the file: the return already under way (the loaded shovel coming back from its
// throw) is replaced, never left pulling against a second mover. The shovel reaches the grip and
// is destroyed, input is free and the stage ends a second after.
struct MoverOrder {
  const char* name;
  bool leaveFirst;
};

class TomatoesShovelReturn : public TomatoesPlay,
                             public ::testing::WithParamInterface<MoverOrder> {};

TEST_P(TomatoesShovelReturn, TheHandTakesTheShovelIntoItsGripWithItsReturnMover) {
  // A slow return, so that it is still under way when the hand comes.
  const std::string home = R"({"type": "Move", "Speed": 4, "MovePosition": [1.0, 0.36, -4.1]},)";
  const std::string slowHome =
      R"({"type": "Move", "Speed": 0.05, "MovePosition": [1.0, 0.36, -4.1]},)";
  const std::string leave =
      R"({"type": "Move", "enabled": false, "Speed": 3, "IsBlockInput": false, "IsMoveByTransform": true,
        "MoveTransformPositiom": "Tomatoes/ToolExit#Transform"},)";
  std::string text = GameFile();
  if (GetParam().leaveFirst) {
    text = Replace(text, home + "\n       " + leave, leave + "\n       " + slowHome);
    text = Replace(text, R"("MoveScript": "#Move", )", R"("MoveScript": "#Move:1", )");
    text = Replace(text, R"("EndMoveScript": "#Move:1")", R"("EndMoveScript": "#Move")");
  } else {
    text = Replace(text, home, slowHome);
  }
  LoadScene(text);
  StartGame();
  for (int i = 0; i + 1 < Holes; ++i) DigAndThrow(i);
  Handle<GameObject> shovel(TheShovel());
  ASSERT_TRUE(shovel);
  DigAndThrow(Holes - 1);
  EXPECT_EQ(Progress(), Holes);
  // Back from its throw, the loaded shovel returns by its return mover.
  shovel->GetComponent<Shovel>()->MoveScript->StartMove();
  // The hand comes, takes the shovel into its grip and leaves with it: the shovel stays in the
  // grip on the way out, nothing pulls it back home.
  ASSERT_GT(RunUntil([&] { return Hand()->IsShowing(); }, 120), 0);
  ASSERT_GT(RunUntil([&] { return !Hand()->IsShowing(); }, 900), 0) << "the shovel arrived";
  ASSERT_TRUE(shovel);
  const Vector3 inGrip = shovel->GetTransform().LocalPosition();
  RunFor(0.5);
  ASSERT_TRUE(shovel);
  const Vector3 later = shovel->GetTransform().LocalPosition();
  EXPECT_NEAR(later.x, inGrip.x, 0.01f) << "it stays in the leaving hand";
  EXPECT_NEAR(later.y, inGrip.y, 0.01f) << "it stays in the leaving hand";
  const int frames = RunUntil([&] { return !shovel.Get() || shovel->IsDestroyed(); }, 900);
  ASSERT_GT(frames, 0) << "the hand destroys the shovel";
  ASSERT_GT(RunUntil([&] { return Stage() == 1; }, 120), 0) << "the last unit a second later";
  RunFor(1);
  EXPECT_FALSE(GeneralSettings::IsBlockInput) << "no mover left holding the input";
  EXPECT_EQ(CountNamed("Shovel"), 0);
}

INSTANTIATE_TEST_SUITE_P(Orders, TomatoesShovelReturn,
                         ::testing::Values(MoverOrder{"ReturnMoverFirst", false},
                                           MoverOrder{"LeavingMoverFirst", true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(TomatoesPlay, ANewSeedAfterEachPlantedOneButNoneAfterTheLast) {
  LoadScene();
  StartGame();
  SkipTo(1);
  auto liveSeeds = [&] {
    int n = 0;
    for (auto& c : Get("Trash")->Children())
      n += c->Name == "Seed" && c->ActiveSelf() && !c->IsDestroyed();
    for (auto& c : Hand()->ItemPosition->GetGameObject()->Children())
      n += c->Name == "Seed" && !c->IsDestroyed();
    return n;
  };
  EXPECT_EQ(liveSeeds(), 1);
  for (int i = 0; i < Holes; ++i) {
    ASSERT_TRUE(Hole(i)->SeedDropzone->Owner().ActiveSelf());
    // The dropped seed goes (its drop list hides it), the hole is sown.
    for (auto& c : Get("Trash")->Children()) {
      if (c->Name == "Seed") c->SetActive(false);
    }
    Hole(i)->OnDrop();
    RunFor(1.8);
    EXPECT_TRUE(Hole(i)->Bush->ActiveSelf());
    if (i + 1 < Holes) {
      EXPECT_EQ(Stage(), 1);
      EXPECT_EQ(liveSeeds(), 1) << "a new seed after hole " << i;
    }
  }
  EXPECT_EQ(Stage(), 2);
  int seeds = 0;
  for (auto& c : Get("Trash")->Children()) seeds += c->Name == "Seed" && c->ActiveSelf();
  EXPECT_EQ(seeds, 0) << "no seed after the last hole";
}

// Water over a hole grows its bush only while it is there; a pause keeps the pose, watering again
// resumes without starting afresh, and the bush counts once.
struct WaterStep {
  bool on;
  double seconds;
};
struct WateringCase {
  const char* name;
  std::vector<WaterStep> steps;
  bool grown;
  int progress;
};

class TomatoesWatering : public TomatoesPlay, public ::testing::WithParamInterface<WateringCase> {};

TEST_P(TomatoesWatering, GrowsOnlyWhileWateredAndCountsOnce) {
  LoadScene();
  StartGame();
  SkipTo(2);
  TomatoesHole* hole = Hole(1);
  ASSERT_TRUE(hole->BushAnimator->Owner().ActiveSelf());
  ASSERT_TRUE(hole->Collider2D->Enabled());
  for (const WaterStep& step : GetParam().steps) {
    if (step.on) {
      hole->OnTriggerEnter2D(Water());
    } else {
      hole->OnTriggerExit2D(Water());
    }
    RunFor(step.seconds);
  }
  EXPECT_EQ(hole->IsGrown(), GetParam().grown);
  EXPECT_EQ(Progress(), GetParam().progress);
  if (!GetParam().grown && !GetParam().steps.back().on) {
    EXPECT_EQ(hole->BushAnimator->Speed, 0) << "paused";
    EXPECT_TRUE(hole->IsBushAnimationStarted());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Steps, TomatoesWatering,
    ::testing::Values(
        WateringCase{"Held", {{true, 3}}, true, 1},
        WateringCase{"TakenAwayEarly", {{true, 1}, {false, 4}}, false, 0},
        WateringCase{"Resumed", {{true, 1}, {false, 2}, {true, 2}}, true, 1},
        WateringCase{"ResumedTooShort", {{true, 1}, {false, 2}, {true, 0.5}, {false, 1}}, false, 0},
        WateringCase{"WateredAgainOnceGrown", {{true, 3}, {false, 1}, {true, 3}}, true, 1}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(TomatoesPlay, TheCaterpillarsComeThreeThenFourAtTheThirdCatchAndFillTheJar) {
  LoadScene();
  StartGame();
  SkipTo(3);
  EXPECT_TRUE(Get("Jar")->ActiveSelf());
  EXPECT_TRUE(Spawner()->Enabled());
  RunFor(3);
  EXPECT_EQ(LiveCaterpillars(), TomatoesSceneManager::FirstWave);
  auto* bar = GetOn<ProgressBarBehaviour>("ProgressBar");
  ASSERT_NE(bar, nullptr);
  for (int caught = 1; caught <= TomatoesSceneManager::Caterpillars; ++caught) {
    ASSERT_GT(RunUntil([&] { return CatchOne(); }, 600), 0) << caught;
    EXPECT_EQ(Progress(), caught);
    for (int j = 0; j < TomatoesSceneManager::Caterpillars; ++j) {
      EXPECT_EQ(game->JarCaterpillars[j]->ActiveSelf(), j < caught) << caught << " " << j;
    }
    if (caught == TomatoesSceneManager::FirstWave) {
      RunFor(5);
      EXPECT_EQ(LiveCaterpillars(), TomatoesSceneManager::SecondWave);
    }
  }
  RunFor(0.5);
  EXPECT_EQ(LiveCaterpillars(), 0);
  EXPECT_TRUE(Asked(*log, "JarMove"));
  EXPECT_EQ(Stage(), 3) << "the jar's return is the last unit";
}

// The second wave starts while the first wave's run may still be going (a child quick to catch
// each caterpillar as it comes): the spawner's second activation never runs beside the first,
// so exactly four more come.
struct WaveCase {
  const char* name;
  double catchDelay;  // seconds after a caterpillar appears before it is caught
};

class TomatoesSecondWave : public TomatoesPlay, public ::testing::WithParamInterface<WaveCase> {};

TEST_P(TomatoesSecondWave, BringsExactlyFourMore) {
  LoadScene();
  StartGame();
  SkipTo(3);
  for (int i = 0; i < TomatoesSceneManager::FirstWave; ++i) {
    ASSERT_GT(RunUntil([&] { return LiveCaterpillars() > 0; }, 600), 0);
    RunFor(GetParam().catchDelay);
    ASSERT_TRUE(CatchOne());
    RunFor(Caterpillar::CatchTime + 0.1);
  }
  ASSERT_EQ(Progress(), TomatoesSceneManager::FirstWave);
  RunFor(8);
  EXPECT_EQ(LiveCaterpillars(), TomatoesSceneManager::SecondWave);
  EXPECT_FALSE(Spawner()->IsRunning());
}

INSTANTIATE_TEST_SUITE_P(Speeds, TomatoesSecondWave,
                         ::testing::Values(WaveCase{"CaughtAtOnce", 0},
                                           WaveCase{"CaughtSlowly", 1.5}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever is still on a bush when the last caterpillar is caught goes with the jar: nothing is
// left to tap that would count in the tomato stage.
TEST_F(TomatoesPlay, NoCaterpillarOutlivesTheJar) {
  LoadScene();
  StartGame();
  SkipTo(3);
  RunFor(3);
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(CatchOne());
  RunFor(0.5);
  // A stray extra copy, as a second run beside the first would have made.
  Spawner()->SpawnNext();
  for (int caught = 3; caught < TomatoesSceneManager::Caterpillars; ++caught) {
    ASSERT_GT(RunUntil([&] { return CatchOne(); }, 600), 0);
  }
  RunFor(0.5);
  EXPECT_EQ(LiveCaterpillars(), 0);
  ASSERT_GT(RunUntil([&] { return Stage() == 4; }, 600), 0);
  EXPECT_EQ(Progress(), 0);
}

// The hand takes the jar back and never destroys the scene's own jar, even when it is reset while
// it carries the jar; the jar's reset puts it back under the root, hidden and empty.
struct JarCase {
  const char* name;
  bool resetWhileCarried;
};

class TomatoesJar : public TomatoesPlay, public ::testing::WithParamInterface<JarCase> {};

TEST_P(TomatoesJar, TheHandNeverDestroysTheScenesJar) {
  LoadScene();
  StartGame();
  SkipTo(3);
  RunFor(3);
  for (int i = 0; i < TomatoesSceneManager::Caterpillars; ++i) {
    ASSERT_TRUE(RunUntil([&] { return CatchOne(); }, 600) > 0) << i;
    Frame();
  }
  Handle<GameObject> jar(Get("Jar"));
  GameObject* root = Get("");
  if (GetParam().resetWhileCarried) {
    ASSERT_GT(RunUntil([&] { return jar->Parent() != root; }, 300), 0) << "the hand takes it";
    ResetLevel();
  } else {
    ASSERT_GT(RunUntil([&] { return Stage() == 4; }, 600), 0);
  }
  ASSERT_TRUE(jar) << "the jar is not destroyed";
  EXPECT_FALSE(jar->IsDestroyed());
  EXPECT_EQ(jar->Parent(), root);
  EXPECT_FALSE(jar->ActiveSelf());
  EXPECT_NEAR(jar->GetTransform().Position().x, -2.7f, 1e-3);
  for (auto& c : game->JarCaterpillars) {
    if (GetParam().resetWhileCarried) {
      EXPECT_FALSE(c->ActiveSelf());
    }
  }
  // The next level brings it in again.
  if (GetParam().resetWhileCarried) {
    game->Owner().SetActive(true);
    RunFor(2.8);
    SkipTo(3);
    EXPECT_TRUE(jar->ActiveSelf());
    for (auto& c : game->JarCaterpillars) EXPECT_FALSE(c->ActiveSelf());
  }
}

INSTANTIATE_TEST_SUITE_P(Moments, TomatoesJar,
                         ::testing::Values(JarCase{"TakenBackToTheEnd", false},
                                           JarCase{"ResetWhileCarried", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// No watering-can copy survives the level reset, wherever it lies.
struct CanCase {
  const char* name;
  bool parentInFile;  // the can's drag names the trash as its parent
  double after;       // seconds into Stage3
};

class TomatoesCan : public TomatoesPlay, public ::testing::WithParamInterface<CanCase> {};

TEST_P(TomatoesCan, NoCopySurvivesTheReset) {
  std::string text = GameFile();
  if (!GetParam().parentInFile) {
    text = Replace(text,
                   R"("DragOffset": [0.28, 0.3, 0],
        "IsSetParent": true, "Parent": "Tomatoes/Trash#Transform",)",
                   R"("DragOffset": [0.28, 0.3, 0],)");
  }
  LoadScene(text);
  StartGame();
  while (Stage() < 2) game->FinishStage();
  RunFor(GetParam().after);
  ASSERT_EQ(CountNamed("Can"), 1);
  ResetLevel();
  EXPECT_EQ(CountNamed("Can"), 0);
  game->Owner().SetActive(true);
  RunFor(2.8);
  EXPECT_EQ(CountNamed("Can"), 0);
  EXPECT_EQ(CountNamed("Shovel"), 1) << "the next level's shovel only";
}

INSTANTIATE_TEST_SUITE_P(Places, TomatoesCan,
                         ::testing::Values(CanCase{"InTheTrash", true, 2},
                                           CanCase{"AtTheSceneRoot", false, 2},
                                           CanCase{"StillInTheHand", true, 0.3}),
                         [](const auto& info) { return std::string(info.param.name); });

// A reset in the middle of any stage hides the sun, destroys the caterpillars and the trash, and
// returns every hole to undug.
class TomatoesMidStageReset : public TomatoesPlay, public ::testing::WithParamInterface<int> {};

TEST_P(TomatoesMidStageReset, PutsEverythingBack) {
  LoadScene();
  StartGame();
  const int stage = GetParam();
  if (stage >= 1) {
    PlayStage1();
    ASSERT_GT(RunUntil([&] { return Stage() == 1; }, 600), 0);
  }
  if (stage >= 2) {
    SkipTo(2);
    Hole(0)->OnTriggerEnter2D(Water());
    RunFor(1);
  }
  if (stage >= 3) {
    SkipTo(3);
    RunFor(3);
    CatchOne();
  }
  if (stage >= 4) {
    SkipTo(4);
    RunFor(3.5);
  }
  ResetLevel();
  EXPECT_FALSE(Get("SunRays")->ActiveSelf());
  EXPECT_EQ(LiveCaterpillars(), 0);
  EXPECT_EQ(LiveChildren("Trash"), 0);
  EXPECT_FALSE(Get("Jar")->ActiveSelf());
  EXPECT_FALSE(Spawner()->Enabled());
  for (int i = 0; i < Holes; ++i) {
    TomatoesHole* hole = Hole(i);
    EXPECT_FALSE(hole->IsDigDone()) << i;
    EXPECT_FALSE(hole->IsBushAnimationStarted()) << i;
    EXPECT_TRUE(hole->HoleEarthHolder->ActiveSelf()) << i;
    EXPECT_FALSE(hole->Bush->ActiveSelf()) << i;
    EXPECT_FALSE(hole->BushAnimator->Owner().ActiveSelf()) << i;
    EXPECT_FALSE(hole->SeedDropzone->Owner().ActiveSelf()) << i;
    EXPECT_TRUE(hole->Collider2D->Enabled()) << i;
    EXPECT_TRUE(hole->EarthCollider2D->Enabled()) << i;
    for (auto& pile : hole->Earth) EXPECT_FALSE(pile->ActiveSelf()) << i;
  }
  for (auto& tomato : game->Tomatoes) {
    EXPECT_FALSE(tomato->IsGrowing());
    EXPECT_FALSE(tomato->Collider2D->Enabled()) << "no invisible tomato can be dragged";
  }
  // The next level starts from the first stage with a fresh shovel.
  game->Owner().SetActive(true);
  RunFor(2.8);
  EXPECT_EQ(Stage(), 0);
  EXPECT_EQ(Progress(), 0);
  EXPECT_EQ(CountNamed("Shovel"), 1);
}

INSTANTIATE_TEST_SUITE_P(Stages, TomatoesMidStageReset, ::testing::Range(0, 5),
                         [](const auto& info) { return "Stage" + std::to_string(info.param + 1); });

TEST_F(TomatoesPlay, TheSunMakesTheTomatoesGrowAndTheBasketComesFiveSecondsLater) {
  LoadScene();
  StartGame();
  SkipTo(4);
  EXPECT_TRUE(Get("SunRays")->ActiveSelf());
  EXPECT_TRUE(Asked(*log, "MainMagic"));
  for (auto& tomato : game->Tomatoes) EXPECT_TRUE(tomato->IsGrowing());
  EXPECT_FALSE(Get("Basket")->ActiveSelf());
  RunFor(TomatoesSceneManager::SunRaysBasketDelay - 1.8 + 0.1);
  EXPECT_TRUE(Get("Basket")->ActiveSelf());
  EXPECT_TRUE(Asked(*log, "BasketJoin"));
  for (auto& tomato : game->Tomatoes) EXPECT_TRUE(tomato->IsPickable());
}

// The ground zones take earth only from the shovel's throw, whatever type the file gives them.
TEST_F(TomatoesPlay, APlainDropOnTheGroundZoneIsRefusedWhateverTheFileSays) {
  LoadScene(Replace(GameFile(), R"({"type": "Dropzone", "Type": "Ignore", "UseDropPosition": false,
         "OnDropEvent": [{"target": "..#TomatoesHole", "method": "OnThrow"}]})",
                    R"({"type": "Dropzone", "Type": "Any", "UseDropPosition": false,
         "OnDropEvent": [{"target": "..#TomatoesHole", "method": "OnThrow"}]})"));
  StartGame();
  for (int i = 0; i < Holes; ++i) EXPECT_EQ(Hole(i)->GroundDropzone->Type, DropzoneType::Ignore);
}

}  // namespace
}  // namespace farm
