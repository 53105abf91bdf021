#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/ItemSpawner.h"
#include "minigames/GameSceneFixture.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/eggs/Egg.h"
#include "minigames/eggs/EggsSceneManager.h"
#include "minigames/eggs/Hen.h"
#include "minigames/eggs/Worm.h"
#include "platform/app/Settings.h"
#include "platform/core/AssetFile.h"
#include "platform/physics/CollisionLayers.h"
#include "platform/render/SpriteAtlas.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"

namespace farm::testing {

// The egg game's own scene file in the framework's live scene, with the built asset tree
// (sprites, the hens' and worms' controllers) and the shipped collision layers, and stand-ins for
// the scene holder and the sticker at the paths the game names.
class EggsTest : public GameSceneTest<EggsSceneManager> {
 protected:
  EggsTest() : GameSceneTest("Eggs") {
    std::string error;
    Settings settings;
    EXPECT_TRUE(settings.Load(&error) && CollisionLayers::LoadSettings(settings, &error)) << error;
  }

  void LoadScene() {
    LoadGameScene("scenes/eggs/eggs.json");
    for (int i = 1; i <= 3; ++i) hens.push_back(Find<Hen>("Eggs/Hens/Hen" + std::to_string(i)));
    probe = Find<LevelDoneProbe>("Managers/SceneHolder");
  }

  // Activates the game and runs until Stage1 has begun.
  void StartGame() {
    game->Owner().SetActive(true);
    RunFor(1.0 + Step);
    Frame();  // the first worm's first frame
  }

  // The worms under the spawner that are not on their way out.
  std::vector<Worm*> Worms() {
    std::vector<Worm*> out;
    for (auto& child : Get("WormSpawner")->Children()) {
      GameObject* g = child.get();
      if (g && !g->IsDestroyed()) {
        if (Worm* w = g->GetComponent<Worm>()) out.push_back(w);
      }
    }
    return out;
  }
  // The eggs laid and not yet gone.
  std::vector<Egg*> LiveEggs() {
    std::vector<Egg*> out;
    for (auto& e : game->Eggs()) {
      GameObject* g = e.Get();
      if (g && !g->IsDestroyed()) out.push_back(g->GetComponent<Egg>());
    }
    return out;
  }

  static PointerEventData PointerOn(GameObject& dragged) {
    PointerEventData d;
    d.Position = Camera::Main()->WorldToScreenPoint(dragged.GetTransform().Position());
    d.PointerDrag = &dragged;
    d.Dragging = true;
    return d;
  }
  // A worm dragged onto `hen` and let go there, as the pointer delivers it: the drop, then the
  // drag end.
  void FeedWorm(Worm& worm, Hen& hen) {
    auto* drag = worm.Owner().GetComponent<DragBehaviour>();
    PointerEventData d = PointerOn(worm.Owner());
    drag->OnBeginDrag(d);
    worm.GetTransform().SetPosition(hen.GetTransform().Position());
    d = PointerOn(worm.Owner());
    hen.Owner().GetComponent<Dropzone>()->OnDrop(d);
    drag->OnEndDrag(d);
    Frame();
  }
  // Feeds every hen its two worms, in order, until Stage2 begins.
  void FeedAll() {
    for (Hen* hen : hens) {
      for (int i = 0; i < Hen::WormsToFill; ++i) {
        std::vector<Worm*> worms = Worms();
        ASSERT_EQ(worms.size(), 1u) << "one worm at a time";
        FeedWorm(*worms[0], *hen);
      }
    }
  }
  // Off the screen, where no falling egg meets it.
  void MoveBasketAway() { Get("Basket")->GetTransform().SetPosition({-3, -0.58f, -5}); }
  // Puts an egg on `where` (world) so its next physics step meets what lies there.
  static void PlaceEgg(Egg& egg, Vector3 where) { egg.GetTransform().SetPosition(where); }

  LevelDoneProbe* probe = nullptr;
  std::vector<Hen*> hens;
};

}  // namespace farm::testing
