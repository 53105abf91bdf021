/*
 * Checks the hub's shell parts as time runs on: the screen fade, the walking character and the
 * basket. HubTest builds a live scene with a sound manager and a game manager, and three fixtures
 * add the part under test, the character from JSON text and the other two from code. A test starts
 * something, runs frames or seconds and compares alpha, positions, sounds and active flags at
 * moments worked out beforehand. Those moments follow from the fade and walk speeds, so a changed
 * speed moves the checkpoints too.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/anim/AnimationSystem.h"
#include "platform/anim/Animator.h"
#include "platform/core/SceneLoader.h"
#include "platform/render/ParticleBurst.h"
#include "platform/render/ScreenOverlay.h"
#include "shell/Character.h"
#include "shell/Fade.h"
#include "shell/GameManager.h"
#include "shell/MenuBasket.h"
#include "shell/ShellFixture.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::ShellTest;

// One frame at 60 a second, for a check that must fall a frame after the computed moment rather
// than on it.
constexpr double Step = 1.0 / 60.0;

// A component to start routines on.
class Caller : public Component {};

// Derived fixtures add their objects in their own constructors, which run after this one, so the
// live scene, the animation system and the sounds are in place before a Fade or a Character is
// made.
class HubTest : public ShellTest {
 protected:
  HubTest() {
    WriteClips("Farm", {"StepIn", "StepOut"});
    GoLive();
    AnimationSystem::Install(scene());
    sounds = MakeSoundManager({{"Farm", SoundType::Farm, {"StepIn", "StepOut"}}});
    Make("GameManager")->AddComponent<GameManager>()->SoundManagerRef = sounds;
  }
  void Load(const std::string& text) {
    std::vector<LoadError> errors;
    // ASSERT_TRUE needs a function that returns void, which a constructor is not. On failure it
    // leaves this method only.
    ASSERT_TRUE(SceneLoader::LoadText(scene(), text, "hub.json", errors))
        << SceneLoader::FormatErrors(errors);
    scene().Go();
  }
  // The walk tests read both step sounds from source 3 of the sound manager, so AudioSources must
  // hold at least four.
  std::string OnChannel3() const { return ClipOn(sounds->AudioSources[3]); }

  SoundManager* sounds = nullptr;
};

// --- Fade ---

class FadeTest : public HubTest {
 protected:
  // The blocker starts inactive, so finding it active means that a fade raised it. Routines run on
  // holder and not on the Fade object, so a test can stop a fade by stopping its owner.
  FadeTest() {
    blocker = Make("RaycastBlock", nullptr, false);
    fade = Make("Fade")->AddComponent<Fade>();
    fade->RaycastBlock = blocker;
    holder = Make("SceneHolder")->AddComponent<Caller>();
  }
  // Runs until `seconds` after `start`.
  void RunUntil(double start, double seconds) {
    // Measured from start and not from the last check, so a small overrun at one moment does not
    // shift the later ones. A moment that is already reached runs no frame.
    double remaining = start + seconds - Time::TimeSinceStart();
    if (remaining > 0) RunFor(remaining);
  }
  // Read from the overlay itself, so a test can tell that the value Alfa() reports has reached the
  // screen.
  float OverlayAlpha() const { return fade->Owner().GetComponent<ScreenOverlay>()->Alpha(); }

  GameObject* blocker = nullptr;
  Fade* fade = nullptr;
  Caller* holder = nullptr;
};

// FadeSpeed is alpha per second: at 0.8 a half takes 1 / 0.8 = 1.25 s, and 0.625 s leaves 1 -
// 0.625 * 0.8 = 0.5. Direction -1 clears and 1 darkens.
TEST_F(FadeTest, TheGameOpensCoveredAndClearsInOneHalf) {
  auto* overlay = fade->Owner().GetComponent<ScreenOverlay>();
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->Depth, -1000);
  EXPECT_FLOAT_EQ(overlay->Alpha(), 1);
  EXPECT_EQ(fade->FadeDirection(), -1);
  RunFor(0.625);
  EXPECT_NEAR(fade->Alfa(), 0.5f, 0.02f);
  RunFor(0.625);
  EXPECT_NEAR(fade->Alfa(), 0, 0.02f);
  // A further second past the end shows that the alpha is held at 0 and does not run on below it.
  RunFor(1);
  EXPECT_FLOAT_EQ(fade->Alfa(), 0);
  EXPECT_FLOAT_EQ(OverlayAlpha(), 0);
  EXPECT_FALSE(blocker->ActiveSelf());
}

// The state expected `at` seconds after a fade began. The two counts are totals so far, so a
// callback that comes early or twice shows in the next row.
struct FadeMoment {
  double at;
  float alpha;
  bool blocked;
  int actions, dones;
};

// A whole fade darkens for 1.25 s, runs the action at full cover, clears for 1.25 s and then runs
// the completion. At 1.2 s the alpha is 1.2 * 0.8 = 0.96, at 2.45 s it is 1 - 1.2 * 0.8 = 0.04.
TEST_F(FadeTest, DarkensActsClearsAndFinishesOnTimeWithTheBlockerUpThroughout) {
  RunFor(2);  // the opening fade is over
  int actions = 0, dones = 0;
  double actionAt = -1, doneAt = -1;
  const double start = Time::TimeSinceStart();
  // The callbacks write to locals of this test through references, so those locals must live until
  // the fade has ended.
  holder->StartRoutine(fade->BeginFade(
      [&] {
        ++actions;
        actionAt = Time::TimeSinceStart() - start;
      },
      [&] {
        ++dones;
        doneAt = Time::TimeSinceStart() - start;
      }));
  // The row at 0 is checked before a frame has run: the blocker must be up as soon as the routine
  // starts. The row at 3.5 s shows that nothing runs a second time.
  const std::vector<FadeMoment> moments{
      {0, 0, true, 0, 0},    {0.625, 0.5f, true, 0, 0}, {1.2, 0.96f, true, 0, 0},
      {1.25, 1, true, 1, 0}, {1.875, 0.5f, true, 1, 0}, {2.45, 0.04f, true, 1, 0},
      {2.5, 0, false, 1, 1}, {3.5, 0, false, 1, 1},
  };
  for (const FadeMoment& m : moments) {
    RunUntil(start, m.at);
    SCOPED_TRACE("at " + std::to_string(m.at) + " s");
    EXPECT_NEAR(fade->Alfa(), m.alpha, 0.015f);
    EXPECT_FLOAT_EQ(OverlayAlpha(), fade->Alfa());
    EXPECT_EQ(blocker->ActiveSelf(), m.blocked);
    EXPECT_EQ(actions, m.actions);
    EXPECT_EQ(dones, m.dones);
  }
  // 1.25 s and 2.5 s are 75 and 150 whole frames, which is why so small a tolerance holds.
  EXPECT_NEAR(actionAt, 1 / fade->FadeSpeed, 1e-6);
  EXPECT_NEAR(doneAt, 2 / fade->FadeSpeed, 1e-6);
}

// The hub's store-mode fade starts inside the scene holder's, at full cover: the screen stays
// covered until the inner action and then clears over a whole half, with the blocker up.
TEST_F(FadeTest, ANestedFadeKeepsTheCoverAndClearsOverAWholeHalf) {
  RunFor(2);
  std::vector<std::string> journal;
  const double start = Time::TimeSinceStart();
  // The outer action runs at 1.25 s and starts the inner fade, whose own action is due 1.25 s
  // later, at 2.5 s. That is when the outer fade alone would have finished clearing.
  holder->StartRoutine(fade->BeginFade(
      [&] {
        journal.push_back("outer action");
        holder->StartRoutine(fade->BeginFade([&] { journal.push_back("inner action"); },
                                             [&] { journal.push_back("inner done"); }));
      },
      [&] { journal.push_back("outer done"); }));
  // The actions column holds the journal's length here. Three entries are in after 2.5 s; the
  // screen then clears until 3.75 s, so 3.125 s gives 1 - 0.625 * 0.8 = 0.5 and the fourth entry
  // is there at 3.8 s.
  const std::vector<FadeMoment> moments{
      {1.3, 1, true, 1, 0},      {2.0, 1, true, 1, 0},     {2.45, 1, true, 1, 0},
      {3.125, 0.5f, true, 3, 1}, {3.7, 0.04f, true, 3, 1}, {3.8, 0, false, 4, 1},
  };
  for (const FadeMoment& m : moments) {
    RunUntil(start, m.at);
    SCOPED_TRACE("at " + std::to_string(m.at) + " s");
    EXPECT_NEAR(fade->Alfa(), m.alpha, 0.015f);
    EXPECT_EQ(blocker->ActiveSelf(), m.blocked);
    EXPECT_EQ(static_cast<int>(journal.size()), m.actions);
  }
  // The outer completion and the inner action both fall due at 2.5 s, and the outer one comes
  // first.
  EXPECT_EQ(journal,
            (std::vector<std::string>{"outer action", "outer done", "inner action", "inner done"}));
  // A count or a routine left over would mean that one of the two fades had not finished.
  EXPECT_EQ(fade->Running(), 0);
  EXPECT_EQ(holder->RoutineCount(), 0u);
}

// A fade that starts while another clears goes on darkening from where the overlay is.
TEST_F(FadeTest, AFadeStartedWhileTheOpeningClearsDarkensFromThere) {
  RunFor(0.625);
  ASSERT_NEAR(fade->Alfa(), 0.5f, 0.02f);
  // From 0.5 the remaining half needs 0.5 / 0.8 = 0.625 s; a fade that began again from 0 would be
  // only half dark by then.
  holder->StartRoutine(fade->BeginFade([] {}));
  Frame();
  EXPECT_GT(fade->Alfa(), 0.5f) << "no snap to clear";
  RunFor(0.625);
  EXPECT_FLOAT_EQ(fade->Alfa(), 1);
}

// Its owner stopped (a sequence cancelled, a mini-game closed): the fade ends where it is. Its
// completion does not run, but the screen clears and touches come through again; another fade
// still running keeps the blocker.
TEST_F(FadeTest, AFadeWhoseOwnerStopsNeverLeavesTheScreenCoveredOrBlocked) {
  RunFor(2);
  int actions = 0, dones = 0;
  holder->StartRoutine(fade->BeginFade([&] { ++actions; }, [&] { ++dones; }));
  RunFor(0.5);
  ASSERT_NEAR(fade->Alfa(), 0.4f, 0.02f);
  holder->StopAllRoutines();
  EXPECT_FALSE(blocker->ActiveSelf());
  EXPECT_EQ(fade->FadeDirection(), -1);
  // Clearing from 0.4 at 0.8 a second takes 0.5 s, with one frame of room.
  RunFor(0.5 + Step);
  EXPECT_FLOAT_EQ(fade->Alfa(), 0);
  // Longer than a whole fade of 2.5 s, so a callback that merely came late would be counted too.
  RunFor(3);
  EXPECT_EQ(actions, 0);
  EXPECT_EQ(dones, 0);

  // Two fades on two owners; one owner goes away with its object.
  GameObject* other = Make("Other");
  auto* otherCaller = other->AddComponent<Caller>();
  otherCaller->StartRoutine(fade->BeginFade([] {}));
  holder->StartRoutine(fade->BeginFade([&] { ++actions; }, [&] { ++dones; }));
  RunFor(0.3);
  other->SetActive(false);
  EXPECT_TRUE(blocker->ActiveSelf()) << "the other fade still runs";
  EXPECT_EQ(fade->FadeDirection(), 1);
  // Together with the 0.3 s above this passes the second fade's end at 2.5 s. The counts reach
  // exactly 1 because the stopped fade before added nothing.
  RunFor(2.5);
  EXPECT_EQ(actions, 1);
  EXPECT_EQ(dones, 1);
  EXPECT_FALSE(blocker->ActiveSelf());
  EXPECT_FLOAT_EQ(fade->Alfa(), 0);
}

// These calls turn the fade and return 1 / FadeSpeed, 1.25 s at 0.8 and 0.5 s at 2, whatever the
// alpha is: from 0.5 at speed 2 the clearing itself needs just 0.25 s.
TEST_F(FadeTest, DirectionCallsReturnTheLengthOfOneHalf) {
  RunFor(2);
  EXPECT_FLOAT_EQ(fade->BeginFade(1), 1.25f);
  EXPECT_EQ(fade->FadeDirection(), 1);
  RunFor(0.625);
  EXPECT_NEAR(fade->Alfa(), 0.5f, 0.02f);
  fade->FadeSpeed = 2;
  EXPECT_FLOAT_EQ(fade->EndFade(), 0.5f);
  EXPECT_EQ(fade->FadeDirection(), -1);
  RunFor(0.5);
  EXPECT_FLOAT_EQ(fade->Alfa(), 0);
  EXPECT_FALSE(blocker->ActiveSelf()) << "only the fade routine raises the blocker";
}

// --- Character ---

const char* kHero = R"({"name": "Hero", "transform": {"position": [0, 5, 0]}, "components": [
  {"type": "Character", "IsDisableOnReset": true, "MoveScript": "Hero#Move",
   "CharacterAnimator": "Hero#Animator", "Cloud": "Hero/Cloud",
   "StartPosition": [-9, 0, 0], "NextLevelPosition": [-6, 0, 0],
   "StartLevelPosition": [-2, 0, 0], "EndPosition": [6, 0, 0],
   "BasketPosition": "Hero/BasketSpot", "CoinParticles": "Hero/Coins#ParticleBurst",
   "StartMoveSound": "StepIn", "EndMoveSound": "StepOut"},
  {"type": "Move", "Speed": 20,
   "OnMoveDone": [{"target": "Hero#Character", "method": "OnMoveDone"}]},
  {"type": "Animator"}],
 "children": [{"name": "Cloud"}, {"name": "BasketSpot"},
              {"name": "Coins", "active": false,
               "components": [{"type": "ParticleBurst", "PlayOnEnable": false}]}]})";

// The smallest controller with the IsWalk parameter, which Walking() reads back from the animator.
const char* kWalkController = R"({"parameters": {"IsWalk": "bool"},
  "states": [{"name": "Idle"}, {"name": "Walk"}],
  "transitions": [{"from": "Idle", "to": "Walk", "conditions": ["IsWalk"]},
                  {"from": "Walk", "to": "Idle", "conditions": ["!IsWalk"]}]})";

class CharacterTest : public HubTest {
 protected:
  CharacterTest() {
    // The hero stands at (0, 5, 0), away from the four positions it can be sent to, so a character
    // left where it was can be told from one that was placed.
    Load(kHero);
    hero = scene().Find("Hero")->GetComponent<Character>();
    std::vector<LoadError> errors;
    auto controller = ParseController(kWalkController, "walk.json", errors);
    // EXPECT and not ASSERT, as ASSERT cannot be used in a constructor.
    EXPECT_TRUE(controller) << SceneLoader::FormatErrors(errors);
    hero->CharacterAnimator->SetController(controller);
    mover = hero->MoveScript.Get();
    // Joins the listener bound in kHero, which calls the character's own OnMoveDone; this one just
    // counts.
    mover->OnMoveDone.AddListener([this] { ++arrivals; });
    cloud = scene().Find("Hero/Cloud");
  }
  bool Walking() const { return hero->CharacterAnimator->GetBool("IsWalk"); }
  Vector3 At() const { return hero->GetTransform().Position(); }
  // Frames until the walk arrives (at most 10 s).
  void WalkToTheEnd() {
    // A move that does not walk uses up the 600 frames. The frame after the loop gives whatever
    // follows an arrival time to take effect.
    for (int i = 0; i < 600 && arrivals == 0; ++i) Frame();
    Frame();
  }

  Character* hero = nullptr;
  Move* mover = nullptr;
  GameObject* cloud = nullptr;
  int arrivals = 0;
};

// placedAt is checked right after Move, before a frame has run. cloudAfter and activeAfter count
// only for a move that walks, as the test returns before reaching them otherwise.
struct WalkCase {
  const char* name;
  CharacterMove move;
  std::optional<Vector3> placedAt;  // at once
  bool soundAtStart;
  bool cloudWhileWalking;
  std::optional<Vector3> arrivesAt;  // none: no walk
  bool cloudAfter;
  bool activeAfter;
};

class CharacterWalkTest : public CharacterTest, public ::testing::WithParamInterface<WalkCase> {};

TEST_P(CharacterWalkTest, EachWalkPlacesWalksSoundsAndEndsAsItShould) {
  const WalkCase& c = GetParam();
  hero->Move(c.move, 0);
  EXPECT_EQ(hero->MoveType, c.move);
  EXPECT_TRUE(Walking());
  if (c.placedAt) {
    EXPECT_EQ(At(), *c.placedAt);
  } else {
    EXPECT_EQ(At(), (Vector3{0, 5, 0}));
  }
  EXPECT_EQ(OnChannel3(), c.soundAtStart ? "StepIn" : "");
  EXPECT_EQ(cloud->ActiveSelf(), c.cloudWhileWalking);

  WalkToTheEnd();
  if (!c.arrivesAt) {
    EXPECT_EQ(arrivals, 0);
    EXPECT_EQ(mover->RoutineCount(), 0u);
    EXPECT_TRUE(Walking()) << "a placement leaves IsWalk set";
    return;
  }
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(At(), *c.arrivesAt);
  EXPECT_EQ(OnChannel3(), "StepOut");
  EXPECT_EQ(cloud->ActiveSelf(), c.cloudAfter);
  EXPECT_EQ(hero->Owner().ActiveSelf(), c.activeAfter);
  // End leaves the character inactive, so IsWalk is checked just where it is still shown.
  if (c.activeAfter) {
    EXPECT_FALSE(Walking());
  }
  EXPECT_FALSE(GeneralSettings::IsBlockInput);
}

// At speed 20 NextLevel covers 4 units in 0.2 s. StartLevel and End set out from (0, 5, 0) and
// take about 5.4 units in 0.27 s and 7.8 units in 0.39 s, far inside the limit of WalkToTheEnd.
INSTANTIATE_TEST_SUITE_P(
    Walks, CharacterWalkTest,
    ::testing::Values(WalkCase{"Start", CharacterMove::Start, Vector3{-9, 0, 0}, false, true,
                               std::nullopt, true, true},
                      WalkCase{"NextLevel", CharacterMove::NextLevel, Vector3{-6, 0, 0}, true,
                               false, Vector3{-2, 0, 0}, true, true},
                      WalkCase{"StartLevel", CharacterMove::StartLevel, std::nullopt, true, true,
                               Vector3{-2, 0, 0}, true, true},
                      WalkCase{"End", CharacterMove::End, std::nullopt, true, false,
                               Vector3{6, 0, 0}, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CharacterTest, NextLevelAlwaysStartsAgainFromItsPlaceAndArrivesOnce) {
  hero->Move(CharacterMove::NextLevel, 0);
  // Six frames are 0.1 s, half of the 0.2 s walk, so the second call comes midway. The 60 frames
  // after the arrival would show a late arrival of the replaced walk as a count of 2.
  Frames(6);
  EXPECT_GT(At().x, -6) << "under way";
  hero->Move(CharacterMove::NextLevel, 0);
  EXPECT_EQ(At(), (Vector3{-6, 0, 0}));
  WalkToTheEnd();
  Frames(60);
  EXPECT_EQ(arrivals, 1);
  EXPECT_EQ(At(), (Vector3{-2, 0, 0}));
  EXPECT_TRUE(cloud->ActiveSelf());
}

TEST_F(CharacterTest, TheDelayGoesToTheMoverAndAHiddenCharacterIsShown) {
  hero->Owner().SetActive(false);
  hero->Move(CharacterMove::StartLevel, 0.5f);
  EXPECT_TRUE(hero->Owner().ActiveInHierarchy());
  EXPECT_FLOAT_EQ(mover->Delay, 0.5f);
  RunFor(0.45);
  EXPECT_EQ(At(), (Vector3{0, 5, 0})) << "still waiting";
  WalkToTheEnd();
  EXPECT_EQ(arrivals, 1);
}

TEST_F(CharacterTest, DropCoinsBurstsAndHidesTheParticlesTwoSecondsLater) {
  auto* coins = hero->CoinParticles.Get();
  hero->DropCoins(5);
  EXPECT_EQ(coins->ParticleCount(), 5u);
  EXPECT_TRUE(coins->Owner().ActiveSelf());
  RunFor(1.9);
  EXPECT_TRUE(coins->Owner().ActiveSelf());
  RunFor(0.2);
  EXPECT_FALSE(coins->Owner().ActiveSelf());
}

TEST_F(CharacterTest, CloudCallsShowAndHideIt) {
  hero->HideCloud();
  EXPECT_FALSE(cloud->ActiveSelf());
  hero->ShowCloud();
  EXPECT_TRUE(cloud->ActiveSelf());
  EXPECT_EQ(hero->BasketPosition.Get(), &scene().Find("Hero/BasketSpot")->GetTransform());
}

// --- Hub basket ---

class MenuBasketTest : public HubTest {
 protected:
  // Two of the three entries share a type, so showing just the first match would be noticed.
  MenuBasketTest() {
    GameObject* g = Make("Basket");
    basket = g->AddComponent<MenuBasket>();
    auto* mover = g->AddComponent<Move>();
    mover->Speed = 10;
    basket->MoveScript = mover;
    for (auto [name, type] :
         std::vector<std::pair<std::string, ShopItemType>>{{"Carrots", ShopItemType::Carrot},
                                                           {"Apples", ShopItemType::Apple},
                                                           {"MoreCarrots", ShopItemType::Carrot}}) {
      basket->ContentItems.push_back({type, Make(name, g)});
    }
  }
  std::vector<bool> Shown() const {
    std::vector<bool> out;
    for (auto& item : basket->ContentItems) out.push_back(item.Content->ActiveSelf());
    return out;
  }
  MenuBasket* basket = nullptr;
};

TEST_F(MenuBasketTest, SetItemShowsEveryEntryOfTheTypeAndOnlyThose) {
  struct Row {
    ShopItemType type;
    std::vector<bool> shown;
  };
  // The rows run on one basket, so SetItem must also hide what the row before showed. Wool has no
  // entry and leaves nothing shown.
  for (const Row& row : std::vector<Row>{{ShopItemType::Carrot, {true, false, true}},
                                         {ShopItemType::Apple, {false, true, false}},
                                         {ShopItemType::Wool, {false, false, false}}}) {
    basket->SetItem(row.type);
    EXPECT_EQ(Shown(), row.shown) << ShopItemName(row.type);
  }
}

TEST_F(MenuBasketTest, ItKeepsItsPlaceWhenReparentedAndWalksWhereItIsSent) {
  GameObject* spot = Make("Spot");
  spot->GetTransform().SetPosition({3, 1, 0});
  basket->GetTransform().SetPosition({1, 1, 0});
  // The world position is kept: had the local one been kept, the basket would jump to (4, 2, 0)
  // under a parent at (3, 1, 0).
  basket->SetParent(&spot->GetTransform());
  EXPECT_EQ(basket->GetTransform().Parent(), &spot->GetTransform());
  EXPECT_EQ(basket->GetTransform().Position(), (Vector3{1, 1, 0}));
  // The target is a world position although the basket has a parent. The way is sqrt(9 + 1 + 1),
  // about 3.3 units, or 0.33 s at speed 10.
  basket->StartMove(4, 2, -1);
  RunFor(1);
  EXPECT_EQ(basket->GetTransform().Position(), (Vector3{4, 2, -1}));
}

}  // namespace
}  // namespace farm
