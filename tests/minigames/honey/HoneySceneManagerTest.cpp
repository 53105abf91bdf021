#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "minigames/honey/HoneyFixture.h"
#include "platform/core/SceneLoader.h"
#include "platform/physics/CircleCollider2D.h"
#include "platform/physics/Collider2D.h"
#include "shell/GameManager.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"

namespace farm {
namespace {

using testing::HoneyTest;

TEST(HoneyBeeWaves, BeesComeOneTwoThreeFourAtZeroOneThreeSix) {
  struct Row {
    int progress, first, count;
  };
  const Row rows[] = {{0, 0, 1}, {1, 1, 2}, {2, 0, 0}, {3, 3, 3}, {4, 0, 0},
                      {5, 0, 0}, {6, 6, 4}, {7, 0, 0}, {9, 0, 0}, {10, 0, 0}};
  for (const Row& r : rows) {
    auto wave = HoneySceneManager::WaveAt(r.progress);
    EXPECT_EQ(wave.count, r.count) << r.progress;
    if (r.count > 0) {
      EXPECT_EQ(wave.first, r.first) << r.progress;
    }
  }
}

class HoneySceneTest : public HoneyTest {};

TEST_F(HoneySceneTest, TheSceneFileIsWiredToItsComponents) {
  LoadScene();
  ASSERT_NE(game, nullptr);
  EXPECT_FALSE(game->Owner().ActiveSelf()) << "inactive until the scene holder opens it";
  ASSERT_EQ(game->Stages.size(), 5u);
  EXPECT_EQ(game->Bees.size(), 10u);
  EXPECT_EQ(game->Stages[0].ProgressToDone, 10) << "one per bee";
  EXPECT_EQ(game->Stages[1].ProgressToDone, static_cast<int>(game->Hives.size()));
  EXPECT_EQ(game->Stages[2].ProgressToDone, static_cast<int>(game->Hives.size()))
      << "one comb each";
  EXPECT_EQ(game->Stages[3].ProgressToDone, game->HoneyHeathBig->MaxJarCount);
  EXPECT_EQ(game->Stages[4].ProgressToDone, static_cast<int>(game->FullJars.size()));
  EXPECT_EQ(game->Fade.Get(), fade);
  // Every bee's mover leaves the input free, so a finger lifted while a bee flies ends the drag.
  for (int i = 0; i < 10; ++i) {
    auto* move = Get(Bee(i))->GetComponent<Move>();
    ASSERT_NE(move, nullptr) << i;
    EXPECT_FALSE(move->IsBlockInput) << Bee(i);
    EXPECT_TRUE(Get(Bee(i))->CompareTag("Bee")) << Bee(i);
  }
  // The smoker the hand brings is dropped where the reset empties it.
  auto* drag = game->HandItem->GetComponent<DragBehaviour>();
  ASSERT_NE(drag, nullptr);
  EXPECT_EQ(drag->Parent.Get(), game->TrashHolder.Get());
}

// The bee and hive lists are checked when the scene loads: a short or broken list fails the load
// with the field named.
TEST_F(HoneySceneTest, ShortOrBrokenBeeAndHiveListsFailTheLoad) {
  std::ifstream in(AssetPath("scenes/honey/honey.json"));
  ASSERT_TRUE(in) << "the built honey scene";
  std::stringstream text;
  text << in.rdbuf();
  const std::string original = text.str();
  const std::string bees = "\"Honey/Bees/Bee10#Reset\"]";
  const std::string hives =
      "\"Hives\": [\"Honey/Hives/Hive1#Hive\", \"Honey/Hives/Hive2#Hive\", "
      "\"Honey/Hives/Hive3#Hive\"]";
  struct Case {
    const char* name;
    std::string from, to, error;
  };
  const std::vector<Case> cases = {
      {"nine bees", ", " + bees, "]", "field 'Bees'"},
      {"an empty bee entry", bees, "\"\"]", "/Bees/9"},
      {"no hives", hives, "\"Hives\": []", "field 'Hives'"},
      {"an empty hive entry", hives, "\"Hives\": [\"Honey/Hives/Hive1#Hive\", \"\"]", "/Hives/1"},
      {"no fade", "\"Fade\": \"Fade#Fade\"", "\"Fade\": \"\"", "/Fade"},
  };
  for (const Case& c : cases) {
    std::string broken = original;
    const size_t at = broken.find(c.from);
    ASSERT_NE(at, std::string::npos) << c.name;
    broken.replace(at, c.from.size(), c.to);
    // The stand-ins go first among the file's objects, so that only the break is wrong.
    const std::string objects = "\"objects\": [";
    broken.replace(broken.find(objects), objects.size(), objects + Stand_ins());
    NewScene();
    std::vector<platform::LoadError> errors;
    bool ok = platform::SceneLoader::LoadText(scene(), broken, "honey.json", errors);
    EXPECT_FALSE(ok) << c.name;
    EXPECT_NE(platform::SceneLoader::FormatErrors(errors).find(c.error), std::string::npos)
        << c.name << ": " << platform::SceneLoader::FormatErrors(errors);
  }
}

TEST_F(HoneySceneTest, BeesArriveInWavesAsTheyAreChased) {
  LoadScene();
  StartGame();
  ASSERT_NE(smoker, nullptr);
  EXPECT_EQ(SoundCount("HandWithSmoker"), 1);
  EXPECT_EQ(SoundCount("FlyBeeSound"), 1);
  // Bees shown after each chase: the second, fourth and seventh come exactly at 1, 3 and 6.
  const int shown[] = {3, 3, 6, 6, 6, 10, 10, 10, 10, 10};
  EXPECT_EQ(BeesShown(), 1);
  for (int i = 0; i < 10; ++i) {
    Smoke(i);
    EXPECT_EQ(BeesShown(), shown[i]) << "after " << i + 1 << " bees";
    EXPECT_EQ(Stage(), i < 9 ? 0 : 1) << i;
  }
  EXPECT_EQ(SoundCount("FlyBeeSoundMany"), 1);
  EXPECT_EQ(SoundCount("ActiveSmoke"), 10);
}

TEST_F(HoneySceneTest, OnlyAListedBeeTouchedOnceWhileTheSmokerWorksCounts) {
  struct Case {
    const char* name;
    bool active;
    bool bee;     // the object is one of the smoker's bees
    bool tagged;  // it carries the tag "Bee"
    bool twice;   // touched a second time
    int progress;
  };
  const Case cases[] = {
      {"a bee", true, true, true, false, 1},
      {"smoker switched off", false, true, true, false, 0},
      {"the same bee twice", true, true, true, true, 1},
      {"a bee-tagged stranger", true, false, true, false, 0},
      {"a listed bee without its tag", true, true, false, false, 0},
  };
  for (const Case& c : cases) {
    Fresh();
    LoadScene();
    StartGame();
    ASSERT_NE(smoker, nullptr) << c.name;
    GameObject* other = Get(Bee(0));
    if (!c.bee) {
      other = Make("Stranger", nullptr, Vector3{0, 0, 0});
      other->AddComponent<platform::CircleCollider2D>();
      other->Tag = "Bee";
    }
    if (!c.tagged) other->Tag = "Untagged";
    c.active ? smoker->Activate() : smoker->Deactivate();
    auto* collider = other->GetComponent<platform::Collider2D>();
    smoker->OnTriggerEnter2D(*collider);
    if (c.twice) smoker->OnTriggerEnter2D(*collider);
    EXPECT_EQ(Progress(), c.progress) << c.name;
  }
}

// A finger lifted while a chased bee flies off ends the smoker's drag: the smoker stops working
// and its collider stays on, and nothing holds the input.
TEST_F(HoneySceneTest, AFingerLiftedWhileABeeFliesEndsTheSmokersDrag) {
  LoadScene();
  StartGame();
  ASSERT_NE(smoker, nullptr);
  RunFor(1.5);  // the first bee is at its spot
  GameObject& item = smoker->Owner();
  Vector3 from = item.GetTransform().Position();
  Vector3 bee = Get(Bee(0))->GetTransform().Position();
  Press(from);
  for (int i = 1; i <= 20; ++i) MoveTo(from + (bee - from) * (i / 20.0f));
  RunUntil([&] { return Progress() == 1; }, 30);
  ASSERT_EQ(Progress(), 1) << "the smoker reached the bee";
  EXPECT_TRUE(smoker->IsActive());
  Release(bee);
  Frame();
  EXPECT_FALSE(GameManager::IsBlockInput()) << "the bee flies without the block";
  EXPECT_FALSE(smoker->IsActive()) << "the drag has ended";
  auto* drag = item.GetComponent<DragBehaviour>();
  EXPECT_FALSE(drag->IsDragStarted);
  EXPECT_TRUE(item.GetComponent<platform::Collider2D>()->Enabled());
  EXPECT_EQ(item.GetTransform().Parent(), game->TrashHolder.Get());
}

TEST_F(HoneySceneTest, NoSmokerCopySurvivesTheReset) {
  LoadScene();
  StartGame();
  ASSERT_NE(smoker, nullptr);
  Handle<GameObject> copy = &smoker->Owner();
  // Wherever its drag took it: even out from under the trash holder.
  copy->GetTransform().SetParent(nullptr, true);
  game->Owner().SetActive(false);
  Frame();
  EXPECT_FALSE(copy) << "the smoker copy is gone";
  EXPECT_TRUE(game->TrashHolder->Owner().Children().empty());
}

// Leaving the level mid-fade (the close-up's or the way back) leaves no dark screen and no block.
TEST_F(HoneySceneTest, TheLevelLeftMidFadeLeavesNoDarkScreenAndNoBlock) {
  struct Case {
    const char* name;
    int stage;
    double after;
  };
  const Case cases[] = {{"darkening to the close-up", 3, 0.5},
                        {"at full cover", 3, 1.25},
                        {"clearing from the close-up", 3, 2.0},
                        {"darkening back to the meadow", 4, 0.6}};
  for (const Case& c : cases) {
    Fresh();
    LoadScene();
    StartGame();
    RunFor(3);  // the opening fade of the stand-in is over
    SkipTo(c.stage);
    RunFor(c.after);
    EXPECT_EQ(fade->Running(), 1) << c.name;
    game->Owner().SetActive(false);
    RunFor(2);
    EXPECT_EQ(fade->Running(), 0) << c.name;
    EXPECT_FLOAT_EQ(fade->Alfa(), 0) << c.name;
    EXPECT_FALSE(fade->RaycastBlock->ActiveSelf()) << c.name;
    EXPECT_FALSE(GameManager::IsBlockInput()) << c.name;
  }
}

TEST_F(HoneySceneTest, TheFadesSwapTheMeadowAndTheCloseUp) {
  LoadScene();
  StartGame();
  SkipTo(2);
  EXPECT_TRUE(Get("Extractor")->ActiveSelf());
  SkipTo(3);
  RunFor(0.5);
  EXPECT_TRUE(Get("Extractor")->ActiveSelf()) << "behind the fade only at full cover";
  RunFor(1.0);
  EXPECT_FALSE(Get("Extractor")->ActiveSelf());
  EXPECT_TRUE(Get("CloseUpBackground")->ActiveSelf());
  EXPECT_TRUE(Get("CloseUp")->ActiveSelf());
  SkipTo(4);
  for (int i = 1; i <= 3; ++i) {
    EXPECT_TRUE(Get("FullJars/Jar" + std::to_string(i))->ActiveSelf()) << "at once";
  }
  RunFor(1.5);
  EXPECT_FALSE(Get("CloseUp")->ActiveSelf());
  EXPECT_FALSE(Get("CloseUpBackground")->ActiveSelf());
  EXPECT_TRUE(Get("Basket")->ActiveSelf());
}

// A level left at any stage is put back whole for the next one.
TEST_F(HoneySceneTest, AResetMidStagePutsEverythingBack) {
  for (int stage = 0; stage < 5; ++stage) {
    Fresh();
    LoadScene();
    StartGame();
    SkipTo(stage);
    RunFor(2);
    game->Owner().SetActive(false);
    Frame();
    const std::string name = "stage " + std::to_string(stage + 1);
    EXPECT_TRUE(game->TrashHolder->Owner().Children().empty()) << name;
    EXPECT_FALSE(Get("CloseUpBackground")->ActiveSelf()) << name;
    EXPECT_FALSE(Get("CloseUp")->ActiveSelf()) << name;
    EXPECT_FALSE(Get("Extractor")->ActiveSelf()) << name;
    EXPECT_EQ(BeesShown(), 0) << name;
    for (auto& hive : game->Hives) {
      EXPECT_FALSE(hive->IsOpen()) << name;
      EXPECT_FALSE(hive->HoneyComb->Owner().ActiveSelf()) << name;
    }
    game->Owner().SetActive(true);
    RunFor(1.1);
    EXPECT_EQ(Stage(), 0) << name;
    EXPECT_EQ(Progress(), 0) << name;
    EXPECT_EQ(BeesShown(), 1) << name;
  }
}

}  // namespace
}  // namespace farm
