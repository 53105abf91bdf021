#pragma once
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "framework/Apple.h"
#include "framework/HandController.h"
#include "framework/ItemSpawner.h"
#include "minigames/GameSceneFixture.h"
#include "minigames/tomatoes/Caterpillar.h"
#include "minigames/tomatoes/TomatoesHole.h"
#include "minigames/tomatoes/TomatoesSceneManager.h"
#include "platform/app/Settings.h"
#include "platform/core/AssetFile.h"
#include "platform/physics/CollisionLayers.h"

namespace farm::testing {

// The tomato game's real scene file (or a changed copy of its text) on a live scene of its own,
// with the stand-ins of the shared base and the collision layers of the settings. Sounds are read
// back from the silent sound manager's log (SoundsAsked).
class TomatoesTest : public GameSceneTest<TomatoesSceneManager> {
 protected:
  static constexpr int Holes = 4;

  TomatoesTest() : GameSceneTest("Tomatoes") {
    std::string error;
    EXPECT_TRUE(Settings::Instance().Load(&error)) << error;
    EXPECT_TRUE(CollisionLayers::LoadSettings(Settings::Instance(), &error)) << error;
  }

  static std::string GameFile() {
    auto text = ReadAssetFile("scenes/tomatoes/tomatoes.json");
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
  }
  // Replaces the one occurrence of `from` in `text`.
  static std::string Replace(std::string text, const std::string& from, const std::string& to) {
    auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
  }
  // Loads the scene file, or a changed copy of its text, after the stand-ins.
  void LoadScene(std::string text = GameFile()) {
    const std::string objects = R"("objects": [)";
    auto at = text.find(objects);
    ASSERT_NE(at, std::string::npos);
    text.insert(at + objects.size(), StandIns());
    Load(text);
    game = Find<TomatoesSceneManager>("Tomatoes");
    ASSERT_NE(game, nullptr);
  }

  GameObject* Get(const std::string& path) {
    GameObject* g = scene().Find("Tomatoes/" + path);
    EXPECT_NE(g, nullptr) << path;
    return g;
  }
  template <typename T>
  T* GetOn(const std::string& path) {
    GameObject* g = Get(path);
    return g ? g->GetComponent<T>() : nullptr;
  }
  TomatoesHole* Hole(int i) { return GetOn<TomatoesHole>("Holes/Hole" + std::to_string(i + 1)); }
  ItemSpawner* Spawner() { return GetOn<ItemSpawner>("Caterpillars"); }
  HandController* Hand() { return GetOn<HandController>("HandHolder/Hand"); }
  int Target(int stage) { return game->Stages[stage].ProgressToDone; }

  // Activates the game and runs until Stage1 has begun and the hand has let go of the shovel.
  void StartGame() {
    GameSceneTest::StartGame();
    RunFor(1.8);
  }
  // Jumps to `stage` (an index); the hand's items are let go on the way.
  void SkipTo(int stage) {
    while (Stage() < stage) game->FinishStage();
    RunFor(1.8);
  }
  // The level reset the scene holder makes when it hides the game and shows it again.
  void ResetLevel() {
    game->Owner().SetActive(false);
    Frame();
  }
  // Live objects named `name` anywhere in the scene outside the templates.
  int CountNamed(const std::string& name) {
    int n = 0;
    std::function<void(GameObject&)> walk = [&](GameObject& o) {
      if (o.Name == "Templates") return;
      if (o.Name == name && !o.IsDestroyed()) ++n;
      for (auto& c : o.Children()) walk(*c);
    };
    for (auto& r : scene().Roots()) walk(*r);
    return n;
  }
  int LiveChildren(const std::string& path) {
    int n = 0;
    for (auto& c : Get(path)->Children()) n += c->IsDestroyed() ? 0 : 1;
    return n;
  }
  // Caterpillars on the bushes, not yet caught.
  int LiveCaterpillars() {
    int n = 0;
    for (auto& c : Get("Caterpillars")->Children()) {
      auto* caterpillar = c->GetComponent<Caterpillar>();
      n += caterpillar && !c->IsDestroyed() && !caterpillar->IsCaught() ? 1 : 0;
    }
    return n;
  }
  // Catches one live caterpillar; false when none is there.
  bool CatchOne() {
    for (auto& c : Get("Caterpillars")->Children()) {
      auto* caterpillar = c->GetComponent<Caterpillar>();
      if (caterpillar && !c->IsDestroyed() && c->ActiveSelf() && !caterpillar->IsCaught()) {
        caterpillar->Catch();
        return true;
      }
    }
    return false;
  }
};

}  // namespace farm::testing
