#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/Apple.h"
#include "framework/FrameworkFixture.h"
#include "framework/HandController.h"
#include "framework/ItemSpawner.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/tomatoes/Caterpillar.h"
#include "minigames/tomatoes/TomatoesHole.h"
#include "minigames/tomatoes/TomatoesSceneManager.h"
#include "platform/app/Settings.h"
#include "platform/core/AssetFile.h"
#include "platform/physics/CollisionLayers.h"
#include "platform/render/SpriteAtlas.h"

namespace farm::testing {

// The tomato game's real scene file on a live scene of its own, with the built asset tree and
// stand-ins for the scene holder and the sticker at the paths the scene names. Sounds are read
// back from the silent sound manager's log (SoundsAsked).
class TomatoesTest : public FrameworkTest {
 protected:
  static constexpr int Holes = 4;

  TomatoesTest() {
    if (const char* assets = std::getenv("FARM_ASSETS")) SetAssetRoot(assets);
    std::string error;
    EXPECT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    EXPECT_TRUE(Settings::Instance().Load(&error)) << error;
    EXPECT_TRUE(CollisionLayers::LoadSettings(Settings::Instance(), &error)) << error;
    log = std::make_unique<LogRecorder>();
  }

  static std::string StandIns() {
    return R"(
      {"name": "CurvesHolder", "components": [{"type": "CurvesHolder", "CurvesFile": "anim/curves.json"}]},
      {"name": "Managers", "children": [
        {"name": "SceneHolder", "components": [{"type": "LevelDoneProbe"}]}]},
      {"name": "Crossp", "children": [{"name": "Sticker", "components": [{"type": "StickerProbe"}]}]},
      )";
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
  // Loads the scene file, or a changed copy of its text.
  void LoadScene(std::string game = GameFile()) {
    const std::string objects = R"("objects": [)";
    auto at = game.find(objects);
    ASSERT_NE(at, std::string::npos);
    game.insert(at + objects.size(), StandIns());
    Load(game);
    game_ = Find<TomatoesSceneManager>("Tomatoes");
    ASSERT_NE(game_, nullptr);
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
  TomatoesSceneManager* game() { return game_; }
  TomatoesHole* Hole(int i) { return GetOn<TomatoesHole>("Holes/Hole" + std::to_string(i + 1)); }
  ItemSpawner* Spawner() { return GetOn<ItemSpawner>("Caterpillars"); }
  HandController* Hand() { return GetOn<HandController>("HandHolder/Hand"); }
  int Stage() const { return game_->CurrentStageIndex(); }
  int Progress() { return game_->CurrentStage() ? game_->CurrentStage()->CurrentProgress : -1; }
  int Target(int stage) { return game_->Stages[stage].ProgressToDone; }

  // Activates the game and runs until Stage1 has begun and the hand has let go of the shovel.
  void StartGame() {
    game_->Owner().SetActive(true);
    RunFor(1.0 + Step);
    RunFor(1.8);
  }
  // Jumps to `stage` (an index); the hand's items are let go on the way.
  void SkipTo(int stage) {
    while (Stage() < stage) game_->FinishStage();
    RunFor(1.8);
  }
  // The level reset the scene holder makes when it hides the game and shows it again.
  void ResetLevel() {
    game_->Owner().SetActive(false);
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

  std::unique_ptr<LogRecorder> log;

 private:
  TomatoesSceneManager* game_ = nullptr;
};

}  // namespace farm::testing
