#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "framework/FrameworkFixture.h"
#include "minigames/LevelEndProbes.h"
#include "platform/core/AssetFile.h"
#include "platform/render/SpriteAtlas.h"

namespace farm::testing {

// A mini-game's own scene file in the framework's live scene, on the built asset tree (sprites,
// controllers, curves), with stand-ins for what the game scene gives it at the paths it names:
// the scene holder ("Managers/SceneHolder", a LevelDoneProbe) and the sticker
// ("Crossp/Sticker", a StickerProbe). `Manager` is the game's scene manager on object `root`.
template <typename Manager>
class GameSceneTest : public FrameworkTest {
 protected:
  explicit GameSceneTest(std::string root) : root_(std::move(root)) {
    if (const char* assets = std::getenv("FARM_ASSETS")) SetAssetRoot(assets);
    std::string error;
    EXPECT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    log = std::make_unique<LogRecorder>();
  }

  // The stand-in objects, each followed by a comma.
  static std::string StandIns() {
    return R"(
      {"name": "CurvesHolder", "components": [{"type": "CurvesHolder", "CurvesFile": "anim/curves.json"}]},
      {"name": "Managers", "children": [
        {"name": "SceneHolder", "components": [{"type": "LevelDoneProbe"}]}]},
      {"name": "Crossp", "children": [{"name": "Sticker", "components": [{"type": "StickerProbe"}]}]},)";
  }

  // Loads the stand-ins, then `extra` (objects, each followed by a comma), then the game's scene
  // `file` (under the asset tree), and finds its manager.
  void LoadGameScene(const std::string& file, const std::string& extra = "") {
    Load("{\"objects\": [" + StandIns() + extra + R"({"include": ")" + file + "\"}]}");
    game = Find<Manager>(root_);
  }

  GameObject* Get(const std::string& path) { return scene().Find(root_ + "/" + path); }
  int Stage() const { return game->CurrentStageIndex(); }
  int Progress() { return game->CurrentStage() ? game->CurrentStage()->CurrentProgress : -1; }
  // How many times the game asked for the sound `name`.
  int SoundCount(const std::string& name) const {
    int n = 0;
    for (auto& s : SoundsAsked(*log)) n += s == name ? 1 : 0;
    return n;
  }
  // Activates the game and runs until Stage1 has begun.
  void StartGame() {
    game->Owner().SetActive(true);
    RunFor(1.0 + Step);
  }

  Manager* game = nullptr;
  std::unique_ptr<LogRecorder> log;

 private:
  std::string root_;
};

}  // namespace farm::testing
