/*
 * Plays the egg level from its own scene file: worms are fed to the hens until all are full, then
 * the hens lay eggs that the basket catches or the ground breaks. LoadScene, StartGame and FeedAll
 * bring a test to the egg stage in that order, and most later checks count their time from the end
 * of FeedAll. Eggs are then put straight onto what they should meet and given frames for the
 * contact, so the outcome does not depend on which hen laid them. Table-driven cases cover faulty
 * hen lists, repeated drops, falling speed and contacts.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "minigames/eggs/EggsFixture.h"
#include "platform/anim/Animator.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteRenderer.h"
#include "shell/GeneralSettings.h"
#include "support/CaseNames.h"

namespace farm {
namespace {

using testing::EggsTest;

class EggsSceneTest : public EggsTest {};

// The targets are tied to the scene's contents. Two worms for each of three hens make 6 units, and
// the egg stage needs as many catches as the basket has pictures, so changing one side alone fails
// here.
TEST_F(EggsSceneTest, TheSceneFileIsWiredToItsComponents) {
  LoadScene();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Owner().ActiveSelf()) << "inactive until the scene holder opens it";
  ASSERT_EQ(game->Stages.size(), 2u);
  ASSERT_EQ(game->Chickens.size(), 3u);
  EXPECT_EQ(game->Stages[0].ProgressToDone, Hen::WormsToFill * 3) << "two worms a hen";
  EXPECT_EQ(game->Stages[1].ProgressToDone, static_cast<int>(game->BasketEggs.size()))
      << "every caught egg shows in the basket";
  // The eggs touch only the basket and the ground, by their layers.
  GameObject* egg = Get("Templates/Egg");
  EXPECT_FALSE(egg->ActiveSelf()) << "its speed is set before it falls";
  EXPECT_EQ(egg->Layer, CollisionLayers::Find("Eggs"));
  EXPECT_EQ(Get("Ground")->Layer, CollisionLayers::Find("Ground"));
  GameObject* basket = Get("Basket");
  EXPECT_EQ(basket->Layer, CollisionLayers::Find("Basket"));
  EXPECT_TRUE(basket->CompareTag("Basket"));
  auto* drag = basket->GetComponent<DragBehaviour>();
  ASSERT_NE(drag, nullptr);
  EXPECT_TRUE(drag->BlockY) << "sideways only";
  EXPECT_FALSE(drag->DisableCollider) << "the eggs must still land in it while dragged";
  EXPECT_FALSE(drag->ClearParent) << "it stays under the game for the reset";
  // Layer 0 is the default layer. The contact cases further down rely on the hens being there,
  // because an egg has to pass through a hen's collider without stopping.
  for (Hen* hen : hens) EXPECT_EQ(hen->Owner().Layer, 0) << hen->Owner().Name;
}

// A hen list the game cannot pick from is refused when the scene loads, with the place named.
struct HenListCase {
  // Becomes part of the test's name, so it may hold only letters and digits.
  const char* name;
  // JSON text that replaces the whole value of the scene's "Chickens" field.
  const char* chickens;
  // A piece of the expected report, searched for as a substring, so the report may say more around
  // it.
  const char* error;
};

class EggsHenListTest : public EggsTest, public ::testing::WithParamInterface<HenListCase> {};

TEST_P(EggsHenListTest, IsCheckedAtLoad) {
  // The scene is read as text and not through LoadScene, because the list has to be altered before
  // the loader sees it.
  std::ifstream in(std::string(AssetRoot()) + "/scenes/eggs/eggs.json");
  ASSERT_TRUE(in) << AssetRoot();
  std::stringstream text;
  text << in.rdbuf();
  std::string scene = text.str();
  // This must match the scene file character for character, spaces included. If the list there is
  // edited or laid out differently, the search below fails and stops the test before anything is
  // loaded.
  const std::string from =
      R"("Chickens": ["Eggs/Hens/Hen1#Hen", "Eggs/Hens/Hen2#Hen", "Eggs/Hens/Hen3#Hen"])";
  const auto at = scene.find(from);
  ASSERT_NE(at, std::string::npos);
  scene.replace(at, from.size(), std::string(R"("Chickens": )") + GetParam().chickens);
  std::vector<LoadError> errors;
  // The local string named scene hides the fixture's function of the same name, so the call needs
  // this-> to reach it.
  EXPECT_FALSE(SceneLoader::LoadText(this->scene(), scene, "eggs.json", errors));
  const std::string report = SceneLoader::FormatErrors(errors);
  EXPECT_NE(report.find(GetParam().error), std::string::npos) << report;
}

// The cases are a list that is too short, a list with a hole in it, and a path whose object is the
// ground. For the last one only the path is looked for in the report.
INSTANTIATE_TEST_SUITE_P(
    Cases, EggsHenListTest,
    ::testing::Values(
        HenListCase{"Empty", "[]", "field 'Chickens' (list of ref Hen): 0 entries, needs 1"},
        HenListCase{"EntryLeftEmpty", R"(["Eggs/Hens/Hen1#Hen", null])",
                    "field 'Chickens' (list of ref Hen) is required: entry 1 left empty"},
        HenListCase{"NotAHen", R"(["Eggs/Hens/Hen1#Hen", "Eggs/Ground#Hen"])", "Eggs/Ground"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EggsSceneTest, WormsComeOneAtATimeAndEveryHenEatsTwo) {
  LoadScene();
  StartGame();
  ASSERT_EQ(Stage(), 0);
  EXPECT_TRUE(Get("ProgressBar")->ActiveSelf());
  EXPECT_EQ(Worms().size(), 1u);
  EXPECT_EQ(SoundCount("MagicWormAppear"), 1);
  // Three hens eat two worms each, which is the 6 units of the first stage. One worm is there from
  // the start and five more follow the first five meals, so six appearances are heard in all.
  FeedAll();
  EXPECT_EQ(Stage(), 1) << "every hen full: the eggs";
  EXPECT_EQ(SoundCount("HenEatWorm"), 6);
  EXPECT_EQ(SoundCount("MagicWormAppear"), 6) << "a new worm after each eaten one but the last";
  Frame();
  EXPECT_TRUE(Worms().empty()) << "the last worm is gone with the stage";
  for (Hen* hen : hens) EXPECT_EQ(hen->WormsCount(), 2);
}

// What a hen does with each worm dropped on its beak, and with the beaks' opening after it.
struct HenDropCase {
  const char* name;
  int drops;
  int eaten;        // worms the hen counts
  int progress;     // units reported
  bool opensAfter;  // the beak opens for the next worm
};

class EggsHenDropTest : public EggsTest, public ::testing::WithParamInterface<HenDropCase> {};

// The drops are calls to the hen's own handler with no worm dragged, so the result depends on the
// hen's count alone. The beaks are then opened and closed through the game, as for a new worm.
TEST_P(EggsHenDropTest, CountsTwoWormsAndThenStaysShut) {
  const HenDropCase& c = GetParam();
  LoadScene();
  StartGame();
  Hen& hen = *hens[0];
  for (int i = 0; i < c.drops; ++i) hen.OnWormDrop();
  EXPECT_EQ(hen.WormsCount(), c.eaten);
  EXPECT_EQ(Progress(), c.progress);
  EXPECT_EQ(SoundCount("HenEatWorm"), c.eaten);
  EXPECT_FALSE(hen.Animator->GetBool("IsOpenMouth"));
  game->OpenMouth(true);
  EXPECT_EQ(hen.Animator->GetBool("IsOpenMouth"), c.opensAfter);
  // The second hen has been given nothing, so its open beak proves that the call reached the hens,
  // and a shut beak on the first hen is then its own refusal.
  EXPECT_TRUE(hens[1]->Animator->GetBool("IsOpenMouth")) << "a hungry hen opens";
  game->OpenMouth(false);
  EXPECT_FALSE(hen.Animator->GetBool("IsOpenMouth"));
}

// The limit is two worms. Three and five drops must give the same result as two, in the count, the
// progress and the sounds alike.
INSTANTIATE_TEST_SUITE_P(Cases, EggsHenDropTest,
                         ::testing::Values(HenDropCase{"None", 0, 0, 0, true},
                                           HenDropCase{"One", 1, 1, 1, true},
                                           HenDropCase{"Two", 2, 2, 2, false},
                                           HenDropCase{"ThreeIgnoresTheLast", 3, 2, 2, false},
                                           HenDropCase{"Five", 5, 2, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EggsSceneTest, AFullHenIgnoresADropButHidesItsArrow) {
  LoadScene();
  StartGame();
  Hen& hen = *hens[2];
  hen.OnWormDrop();
  hen.OnWormDrop();
  // The arrow is switched on by hand so that the next drop has something to hide. The hen is
  // already full, and its count must stay at 2.
  hen.Arrow->SetActive(true);
  hen.OnWormDrop();
  EXPECT_FALSE(hen.Arrow->ActiveSelf());
  EXPECT_EQ(hen.WormsCount(), 2);
}

TEST_F(EggsSceneTest, TheHintShowsBeforeTheFirstWormOnlyOnTheWormAndTheLastHen) {
  LoadScene();
  StartGame();
  Worm* worm = Worms().at(0);
  EXPECT_TRUE(worm->Arrow->ActiveSelf()) << "drag me";
  auto* drag = worm->Owner().GetComponent<DragBehaviour>();
  // The drag is played by calling the handlers directly, so the effects of its start and its end
  // can be checked separately.
  PointerEventData d = PointerOn(worm->Owner());
  drag->OnBeginDrag(d);
  EXPECT_FALSE(worm->Arrow->ActiveSelf()) << "hidden while dragged";
  EXPECT_EQ(SoundCount("PickWorm"), 1);
  for (Hen* hen : hens) EXPECT_TRUE(hen->Animator->GetBool("IsOpenMouth")) << hen->Owner().Name;
  EXPECT_FALSE(hens[0]->Arrow->ActiveSelf());
  EXPECT_FALSE(hens[1]->Arrow->ActiveSelf());
  EXPECT_TRUE(hens[2]->Arrow->ActiveSelf()) << "feed here, on the last hen";
  // No drop is delivered to a hen before the drag ends, so nothing is eaten and the first-time
  // hint must come back.
  drag->OnEndDrag(d);  // let go away from the hens
  EXPECT_TRUE(worm->Arrow->ActiveSelf()) << "back until a worm is eaten";
  EXPECT_FALSE(hens[2]->Arrow->ActiveSelf());
  RunFor(0.5);  // the worm glides back
  // The worm is eaten by the first hen although the arrow pointed at the last one. Any first meal
  // ends the hint.
  FeedWorm(*Worms().at(0), *hens[0]);
  EXPECT_FALSE(game->IsFirstTime);
  // The eaten worm is gone, so the pointer has to be fetched again and must not be reused from
  // above.
  Worm* next = Worms().at(0);
  EXPECT_FALSE(next->Arrow->ActiveSelf()) << "no hint after the first worm";
  game->OpenMouth(true);
  for (Hen* hen : hens) EXPECT_FALSE(hen->Arrow->ActiveSelf()) << hen->Owner().Name;
  game->OpenMouth(false);
  // The next level hints again.
  game->Owner().SetActive(false);
  // The deactivation before this resets the level, and the new start must bring the hint back as
  // if nothing had been eaten.
  StartGame();
  EXPECT_TRUE(game->IsFirstTime);
  EXPECT_TRUE(Worms().at(0)->Arrow->ActiveSelf());
}

TEST_F(EggsSceneTest, AWormWrigglesInItsRangeFacingWhereItGoesWithItsSound) {
  LoadScene();
  StartGame();
  Worm* worm = Worms().at(0);
  EXPECT_NEAR(worm->MaxRight() - worm->MaxLeft(), worm->MoveRange, 1e-5);
  auto* sprite = worm->Owner().GetComponent<SpriteRenderer>();
  bool wentLeft = false, wentRight = false;
  float lastX = worm->GetTransform().Position().x;
  // Sounds played before the loop are left out by comparing with this count.
  const int soundsBefore = SoundCount("WormMove");
  // Ten seconds at 60 frames a second. A sound every 2 s makes about five, and the limits of 4 and
  // 6 leave room for where in its rhythm the loop begins and ends.
  for (int i = 0; i < 60 * 10; ++i) {
    Frame();
    const float x = worm->GetTransform().Position().x;
    EXPECT_GE(x, worm->MaxLeft() - 0.01f);
    EXPECT_LE(x, worm->MaxRight() + 0.01f);
    // A frame in which x does not change proves nothing about the facing, so neither branch is
    // taken for it.
    if (x > lastX) {
      wentRight = true;
      EXPECT_TRUE(sprite->FlipX) << "mirrored while moving right";
    } else if (x < lastX) {
      wentLeft = true;
      EXPECT_FALSE(sprite->FlipX);
    }
    lastX = x;
  }
  // Without these two checks a worm that never moved would pass the range and facing checks above.
  EXPECT_TRUE(wentLeft);
  EXPECT_TRUE(wentRight);
  EXPECT_GE(SoundCount("WormMove") - soundsBefore, 4) << "every 2 s";
  EXPECT_LE(SoundCount("WormMove") - soundsBefore, 6);
}

// Times are counted from the end of FeedAll. The looks at 1.9 s and 2.1 s enclose the first egg at
// 2 s, and those at 3.4 s and 3.6 s enclose the second at 3.5 s.
TEST_F(EggsSceneTest, TheBasketComesAndTheHensLayAfterTwoSecondsThenEveryOneAndAHalf) {
  LoadScene();
  StartGame();
  FeedAll();
  ASSERT_EQ(Stage(), 1);
  EXPECT_TRUE(Get("Basket")->ActiveSelf());
  EXPECT_TRUE(Get("Ground")->ActiveSelf());
  EXPECT_EQ(SoundCount("BasketJoin"), 1);
  RunFor(1.9);
  EXPECT_EQ(game->Eggs().size(), 0u);
  Vector3 b = Get("Basket")->GetTransform().Position();
  EXPECT_NEAR(b.x, 0, 1e-3);
  EXPECT_NEAR(b.y, -0.58f, 1e-3);
  EXPECT_NEAR(b.z, -5, 1e-3);
  // The basket is taken out of the way so that no falling egg is caught, since the loop at the end
  // needs both eggs still alive.
  MoveBasketAway();
  RunFor(0.2);
  EXPECT_EQ(game->Eggs().size(), 1u) << "the first egg at 2 s";
  RunFor(1.3);
  EXPECT_EQ(game->Eggs().size(), 1u);
  RunFor(0.2);
  EXPECT_EQ(game->Eggs().size(), 2u) << "the next 1.5 s later";
  EXPECT_EQ(log->Find("lays an egg").size(), 2u);
  // Every egg is a child of a hen, laid where the hen lays.
  for (auto& e : game->Eggs()) {
    GameObject* g = e.Get();
    ASSERT_NE(g, nullptr) << "still falling";
    bool underAHen = false;
    for (Hen* hen : hens) underAHen |= g->GetTransform().Parent() == &hen->GetTransform();
    EXPECT_TRUE(underAHen);
  }
}

// The eggs' speed grows with the caught eggs only.
struct SpeedCase {
  const char* name;
  int caught;
  int broken;
  float speed;
};

class EggsSpeedTest : public EggsTest, public ::testing::WithParamInterface<SpeedCase> {};

// Each case catches and breaks a given number of eggs and then reads the speed of the newest one.
// The formula is checked first by itself, then through the game, where only the catches may have
// changed it.
TEST_P(EggsSpeedTest, TheNextEggFallsFasterForEachCaughtOne) {
  const SpeedCase& c = GetParam();
  EXPECT_NEAR(EggsSceneManager::EggSpeed(c.caught), c.speed, 1e-5);
  LoadScene();
  StartGame();
  FeedAll();
  // With the target raised to 50, the catches made here cannot end the stage and stop the laying.
  game->Stages[1].ProgressToDone = 50;
  RunFor(2.05);
  // The basket's resting place is kept because it is brought back for each catch and sent away
  // again afterwards.
  const Vector3 basket = Get("Basket")->GetTransform().Position();
  MoveBasketAway();  // only the eggs put there land in it
  for (int i = 0; i < c.caught + c.broken; ++i) {
    std::vector<Egg*> eggs = LiveEggs();
    ASSERT_FALSE(eggs.empty());
    // The newest egg is taken, as older ones may already be broken or close to the ground.
    Egg* egg = eggs.back();
    if (i < c.caught) {
      Get("Basket")->GetTransform().SetPosition(basket);
      PlaceEgg(*egg, basket);
      // Two frames let the contact be noticed and handled before the basket leaves again.
      Frames(2);
      MoveBasketAway();
    } else {
      PlaceEgg(*egg, Get("Ground")->GetTransform().Position());
    }
    // One laying interval passes, so the next round has a fresh egg to work with.
    RunFor(1.5);
  }
  // Confirms that the eggs met what they were meant to meet. Otherwise a matching speed would say
  // nothing about catches and breaks.
  ASSERT_EQ(Progress(), c.caught);
  const size_t laid = game->Eggs().size();
  RunFor(1.5);
  ASSERT_GT(game->Eggs().size(), laid);
  Egg* next = game->Eggs().back()->GetComponent<Egg>();
  EXPECT_NEAR(next->Speed, c.speed, 1e-5);
}

// The speed starts at 0.5 and grows by 0.05 for each catch, so three catches give 0.65. Two caught
// and two broken give 0.6, the same as two catches alone.
INSTANTIATE_TEST_SUITE_P(Cases, EggsSpeedTest,
                         ::testing::Values(SpeedCase{"First", 0, 0, 0.5f},
                                           SpeedCase{"OneCaught", 1, 0, 0.55f},
                                           SpeedCase{"ThreeCaught", 3, 0, 0.65f},
                                           SpeedCase{"BrokenDoNotCount", 0, 2, 0.5f},
                                           SpeedCase{"MixedCountsTheCaught", 2, 2, 0.6f}),
                         [](const auto& info) { return std::string(info.param.name); });

// An egg breaks only on the ground: what else it meets neither breaks nor stops it.
struct ContactCase {
  const char* name;
  const char* where;  // the object the egg is put on
  bool stops;
  bool caught;
  bool broken;
};

class EggsContactTest : public EggsTest, public ::testing::WithParamInterface<ContactCase> {};

// One egg is put onto the object named by the case, and its state, the progress and the two sounds
// are compared. The expected values differ only for the basket and the ground, and the other cases
// must leave the egg falling.
TEST_P(EggsContactTest, OnlyTheBasketAndTheGroundStopAnEgg) {
  const ContactCase& c = GetParam();
  LoadScene();
  StartGame();
  FeedAll();
  // The first egg is laid at 2 s and the second at 3.5 s, so exactly one is in the air here.
  RunFor(2.05);
  ASSERT_EQ(LiveEggs().size(), 1u);
  Egg* egg = LiveEggs()[0];
  const std::string where = c.where;
  Vector3 at{};
  if (where == "Egg") {
    // A second egg where the first is.
    at = egg->GetTransform().Position();
    // Laid by a direct call, outside the game's timer, and moved onto the first egg.
    hens[0]->LayEgg(0.5f)->GetTransform().SetPosition(at);
  } else if (where == "Stray") {
    // Some other collider on the hens' layer.
    at = egg->GetTransform().Position();
    GameObject* stray = Make("Stray", nullptr, at);
    stray->AddComponent<BoxCollider2D>()->Size = {0.4f, 0.4f};
  } else {
    GameObject* other = Get(where);
    ASSERT_NE(other, nullptr) << where;
    // Inside a hen's collider (its beak zone), or on the basket or the ground.
    at = other->GetTransform().Position() + Vector3{0, where.starts_with("Hens") ? 0.28f : 0.0f, 0};
  }
  // An egg the basket catches is destroyed at once: gone counts as stopped.
  Handle<Egg> placed(egg);
  PlaceEgg(*egg, at);
  Frame();
  Frame();
  // An empty handle means that the egg was caught and destroyed, while a broken egg is still there
  // and reports itself as triggered.
  EXPECT_EQ(!placed || placed->IsTriggered(), c.stops);
  EXPECT_EQ(Progress(), c.caught ? 1 : 0);
  EXPECT_EQ(SoundCount("DropEggToBasket1"), c.caught ? 1 : 0);
  EXPECT_EQ(SoundCount("BrokenEgg"), c.broken ? 1 : 0);
  if (c.broken) {
    ASSERT_TRUE(placed) << "a broken egg lies on the ground a while";
    EXPECT_EQ(placed->Owner().GetComponent<SpriteRenderer>()->Sprite.Name(), "eggs/egg_broken");
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EggsContactTest,
    ::testing::Values(ContactCase{"Basket", "Basket", true, true, false},
                      ContactCase{"Ground", "Ground", true, false, true},
                      ContactCase{"ItsHen", "Hens/Hen1", false, false, false},
                      ContactCase{"AnotherHen", "Hens/Hen3", false, false, false},
                      ContactCase{"AnotherEgg", "Egg", false, false, false},
                      ContactCase{"AnythingOnTheDefaultLayer", "Stray", false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(EggsSceneTest, AnEggCountsOnceAndABrokenOneGoesAfterTwoSeconds) {
  LoadScene();
  StartGame();
  FeedAll();
  game->Stages[1].ProgressToDone = 50;
  RunFor(2.05);
  Egg* egg = LiveEggs().at(0);
  PlaceEgg(*egg, Get("Ground")->GetTransform().Position());
  Frame();
  // Read one frame after the egg was placed, when breaking has already moved it back. A second
  // contact that moved it again would show as a different z.
  const float z = egg->GetTransform().Position().z;
  // The basket comes over the broken egg: it does not count.
  Get("Basket")->GetTransform().SetPosition(egg->GetTransform().Position());
  Frame();
  Frame();
  EXPECT_EQ(Progress(), 0);
  EXPECT_EQ(SoundCount("BrokenEgg"), 1);
  EXPECT_NEAR(egg->GetTransform().Position().z, z, 1e-5) << "moved back once";
  // A handle turns empty when its object is destroyed, so it can be tested after the egg is gone,
  // which the plain pointer cannot.
  Handle<GameObject> broken = &egg->Owner();
  RunFor(1.9);
  EXPECT_TRUE(broken);
  RunFor(0.2);
  EXPECT_FALSE(broken) << "gone 2 s after breaking";
}

TEST_F(EggsSceneTest, CaughtEggsShowInTheBasketAndExtraOnesCountWithoutAPicture) {
  LoadScene();
  StartGame();
  FeedAll();
  // Eight is two more than the six pictures in the basket, so the seventh and eighth catches have
  // no picture of their own.
  game->Stages[1].ProgressToDone = 8;
  RunFor(2.05);
  for (int caught = 1; caught <= 8; ++caught) {
    Egg* egg = LiveEggs().back();
    PlaceEgg(*egg, Get("Basket")->GetTransform().Position());
    Frame();
    Frame();
    EXPECT_EQ(Progress(), caught);
    for (int i = 0; i < 6; ++i) {
      // Picture i shows once more than i eggs are caught. After three catches pictures 0 to 2 are
      // on and 3 to 5 are off, and from the sixth on all of them stay lit.
      EXPECT_EQ(game->BasketEggs[i]->ActiveSelf(), i < caught) << caught << " " << i;
    }
    // Each further catch needs a newly laid egg. There is no wait after the eighth, because the
    // level end is checked straight away.
    if (caught < 8) RunFor(1.5);
  }
  EXPECT_TRUE(game->IsLevelEnd());
}

TEST_F(EggsSceneTest, EggsLandingAfterTheLevelEndHasBegunPayNothingTwice) {
  LoadScene();
  StartGame();
  FeedAll();
  // With a target of 2, the catch below leaves a single unit open, and the next egg in the basket
  // starts the level end.
  game->Stages[1].ProgressToDone = 2;
  RunFor(2.05);
  PlaceEgg(*LiveEggs().back(), Get("Basket")->GetTransform().Position());
  RunFor(1.5);
  // Two eggs in the air: one finishes the level, the other lands in the basket after it.
  ASSERT_EQ(LiveEggs().size(), 1u);
  Egg* last = LiveEggs()[0];
  // These two eggs are laid by hand so that they exist before the end begins, whatever the laying
  // timer does then.
  Egg* late = hens[1]->LayEgg(0.5f)->GetComponent<Egg>();
  Egg* broken = hens[2]->LayEgg(0.5f)->GetComponent<Egg>();
  PlaceEgg(*last, Get("Basket")->GetTransform().Position());
  Frame();
  Frame();
  ASSERT_TRUE(game->IsLevelEnd());
  EXPECT_EQ(Progress(), 2);
  // The log may hold such lines from before, so only the increase is compared later.
  const int levelDoneLogs = log->CountLine("LevelDone");
  // The late egg is caught (and destroyed at once): it stopped either way.
  Handle<Egg> lateHandle(late);
  PlaceEgg(*late, Get("Basket")->GetTransform().Position());
  PlaceEgg(*broken, Get("Ground")->GetTransform().Position());
  Frame();
  Frame();
  EXPECT_TRUE(!lateHandle || lateHandle->IsTriggered());
  EXPECT_EQ(Progress(), 2) << "no unit after the end has begun";
  // Long enough for the whole level end to play out, so a second call or a second reward would
  // have shown itself by then.
  RunFor(9);
  EXPECT_EQ(probe->Calls(), 1) << "one level end, one reward";
  EXPECT_EQ(log->CountLine("LevelDone"), levelDoneLogs + 1);
  EXPECT_TRUE(LiveEggs().empty()) << "the egg routine cleared what was left";
}

// One drag is held through the whole test. It must leave the collider on at every step, because an
// egg can only land in a basket whose collider is enabled.
TEST_F(EggsSceneTest, TheDraggedBasketKeepsItsColliderMovesSidewaysOnlyAndCatches) {
  LoadScene();
  StartGame();
  FeedAll();
  RunFor(1.9);  // the basket is in
  GameObject& basket = *Get("Basket");
  auto* drag = basket.GetComponent<DragBehaviour>();
  auto* collider = basket.GetComponent<Collider2D>();
  PointerEventData d = PointerOn(basket);
  drag->OnBeginDrag(d);
  ASSERT_TRUE(drag->IsDragStarted);
  EXPECT_TRUE(collider->Enabled());
  const Vector3 hen = hens[2]->GetTransform().Position();
  // The pointer goes to a height of 0.4, well above the basket, so a drag that followed it upwards
  // would show in the y checked below.
  d.Position = Camera::Main()->WorldToScreenPoint({hen.x, 0.4f, 0});
  drag->OnDrag(d);
  Vector3 p = basket.GetTransform().Position();
  EXPECT_NEAR(p.x, hen.x, 1e-3);
  EXPECT_NEAR(p.y, -0.58f, 1e-3) << "sideways only";
  // Far past the last hen: it stays on the screen.
  d.Position = Camera::Main()->WorldToScreenPoint({3, -0.58f, 0});
  drag->OnDrag(d);
  // The pointer is at x = 3 but the basket must stop at 1, give or take rounding.
  EXPECT_LE(basket.GetTransform().Position().x, 1.0f + 1e-4);
  // Brings the basket back from the edge to below the last hen, with the drag still held for the
  // catch that follows.
  d.Position = Camera::Main()->WorldToScreenPoint({hen.x, -0.58f, 0});
  drag->OnDrag(d);
  // Still held: an egg dropped over it lands in it.
  RunFor(0.2);
  ASSERT_EQ(LiveEggs().size(), 1u);
  Egg* egg = LiveEggs()[0];
  // The egg starts a little above the basket, and the drag has not ended yet, so the catch happens
  // while the basket is held.
  PlaceEgg(*egg, basket.GetTransform().Position() + Vector3{0, 0.2f, 0});
  Frame();
  Frame();
  EXPECT_EQ(Progress(), 1);
  EXPECT_TRUE(collider->Enabled());
  drag->OnEndDrag(d);
  EXPECT_TRUE(collider->Enabled());
}

TEST_F(EggsSceneTest, AResetDuringTheEggsPutsEverythingBack) {
  LoadScene();
  StartGame();
  FeedAll();
  game->Stages[1].ProgressToDone = 50;
  RunFor(2.05);
  PlaceEgg(*LiveEggs().back(), Get("Basket")->GetTransform().Position());
  // Another egg is laid in this time, so the reset meets both a counted catch and an egg still
  // falling.
  RunFor(1.6);
  ASSERT_EQ(Progress(), 1);
  ASSERT_FALSE(LiveEggs().empty());
  // The handles are copied first, so each egg can still be checked whatever the reset does to the
  // game's own list.
  std::vector<Handle<GameObject>> eggs = game->Eggs();
  game->Owner().SetActive(false);
  // The frame lets the destruction take effect before the handles are tested.
  Frame();
  for (auto& e : eggs) EXPECT_FALSE(e) << "every egg destroyed";
  EXPECT_TRUE(game->IsFirstTime);
  EXPECT_FALSE(Get("Basket")->ActiveSelf());
  EXPECT_FALSE(Get("Ground")->ActiveSelf());
  EXPECT_FALSE(Get("WormSpawner")->ActiveSelf());
  for (auto& e : game->BasketEggs) EXPECT_FALSE(e->ActiveSelf());
  for (Hen* hen : hens) {
    EXPECT_EQ(hen->WormsCount(), 0);
    EXPECT_FALSE(hen->Arrow->ActiveSelf());
    // The drop zone keeps a count of its own next to the hen's worm count, and both have to start
    // from zero for the next level.
    EXPECT_EQ(hen->Dropzone->CurrentDropCount(), 0);
  }
  // The next level: one worm, the hens hungry, the eggs from the start.
  StartGame();
  EXPECT_EQ(Stage(), 0);
  EXPECT_EQ(Worms().size(), 1u);
  FeedAll();
  ASSERT_EQ(Stage(), 1);
  RunFor(1.9);
  EXPECT_TRUE(LiveEggs().empty()) << "no egg before 2 s";
  RunFor(0.2);
  EXPECT_EQ(LiveEggs().size(), 1u);
}

TEST_F(EggsSceneTest, TheBasketCanBeDraggedAgainAfterALevelEnd) {
  LoadScene();
  StartGame();
  FeedAll();
  // The egg stage is the last one, so finishing it by hand starts the level end without a single
  // catch.
  game->FinishStage();
  ASSERT_TRUE(game->IsLevelEnd());
  EXPECT_FALSE(Get("Basket")->GetComponent<DragBehaviour>()->Enabled()) << "it leaves";
  // The level end runs its course before the level is switched off, so the reset has to undo a
  // completed end and not an interrupted one.
  RunFor(8);
  game->Owner().SetActive(false);
  StartGame();
  FeedAll();
  // Dragging was disabled while the basket left. If it stayed so, the next level could not be
  // played.
  EXPECT_TRUE(Get("Basket")->GetComponent<DragBehaviour>()->Enabled());
}

}  // namespace
}  // namespace farm
