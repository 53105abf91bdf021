#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "minigames/GameSceneFixture.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/honey/HandSmoker.h"
#include "minigames/honey/Hive.h"
#include "minigames/honey/HoneyHeath.h"
#include "minigames/honey/HoneyHeathBig.h"
#include "minigames/honey/HoneySceneManager.h"
#include "platform/core/AssetFile.h"
#include "platform/input/PointerInput.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteAtlas.h"
#include "shell/Fade.h"

namespace farm::testing {

// The honey game's own scene file in the framework's live scene, with stand-ins for the scene
// holder and the sticker, the shared curves and a screen fade at the paths the game names.
class HoneyTest : public GameSceneTest<HoneySceneManager> {
 protected:
  HoneyTest() : GameSceneTest("Honey") {}

  // A screen fade at the path the game names.
  static std::string FadeStandIn() {
    return R"(
      {"name": "Fade", "components": [
        {"type": "Fade", "FadeTexture": "ui/fade", "FadeSpeed": 0.8, "RaycastBlock": "Fade/Blocker"}],
       "children": [{"name": "Blocker", "active": false}]},)";
  }
  // Every stand-in the game's scene file needs.
  static std::string Stand_ins() { return StandIns() + FadeStandIn(); }

  // A new scene and a new log, for the next case of a table.
  void Fresh() {
    log.reset();
    NewScene();
    log = std::make_unique<LogRecorder>();
  }

  void LoadScene() {
    LoadGameScene("scenes/honey/honey.json", FadeStandIn());
    fade = Find<Fade>("Fade");
  }

  template <typename T>
  T* At(const std::string& path) {
    GameObject* g = Get(path);
    EXPECT_NE(g, nullptr) << path;
    return g ? g->GetComponent<T>() : nullptr;
  }
  std::string Bee(int i) { return "Bees/Bee" + std::to_string(i + 1); }
  int BeesShown() {
    int n = 0;
    for (int i = 0; i < HoneySceneManager::BeeCount; ++i) n += Get(Bee(i))->ActiveSelf() ? 1 : 0;
    return n;
  }

  // Activates the game and runs until Stage1 has begun and the hand has let go of the smoker.
  void StartGame() {
    game->Owner().SetActive(true);
    RunFor(1.0 + 1.0);
    smoker = game->SmokerCopy() ? game->SmokerCopy()->GetComponent<HandSmoker>() : nullptr;
  }
  // Jumps to `stage` (an index) through FinishStage.
  void SkipTo(int stage) {
    while (Stage() < stage) game->FinishStage();
  }
  // The smoker, switched on, touches bee `i`.
  void Smoke(int i) {
    smoker->Activate();
    smoker->OnTriggerEnter2D(*Get(Bee(i))->GetComponent<platform::Collider2D>());
  }

  // Window pixels (top left) of a world point.
  static Vector2 Px(Vector3 world) { return Camera::Main()->WorldToWindowPixels(world); }
  void Press(Vector3 world) {
    PointerInput::Press(Px(world), PointerSource::Mouse);
    Frame();
  }
  void MoveTo(Vector3 world) {
    PointerInput::Move(Px(world), PointerSource::Mouse);
    Frame();
  }
  void Release(Vector3 world) {
    PointerInput::Release(Px(world), PointerSource::Mouse);
    Frame();
  }

  Fade* fade = nullptr;
  HandSmoker* smoker = nullptr;
};

}  // namespace farm::testing
