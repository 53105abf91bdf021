#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "minigames/GameSceneFixture.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/fishing/Boat.h"
#include "minigames/fishing/Fish.h"
#include "minigames/fishing/FishList.h"
#include "minigames/fishing/FishRodBehaviour.h"
#include "minigames/fishing/FishSceneManager.h"
#include "platform/core/AssetFile.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/Camera.h"
#include "platform/render/SpriteAtlas.h"
#include "toolkit/Move.h"

namespace farm::testing {

// The framework's live scene with the built asset tree, and the fishing game's own scene file
// with the stand-ins of the scene holder and the sticker at the paths it names.
class FishingTest : public GameSceneTest<FishSceneManager> {
 protected:
  FishingTest() : GameSceneTest("Fishing") {}

  void LoadScene() {
    LoadGameScene("scenes/fishing/fishing.json");
    boat = Find<Boat>("Fishing/Boat");
    rod = Find<FishRodBehaviour>("Fishing/Rod");
    list = Find<FishList>("Fishing/Board/FishList");
  }

  Fish* FishAt(int i) { return Find<Fish>("Fishing/Pond/Fishes/Fish" + std::to_string(i)); }
  // A tap at world point `p`, as the water's pointer event hands it over.
  PointerEventData TapAt(Vector3 p) {
    PointerEventData data;
    data.Position = Camera::Main()->WorldToScreenPoint(p);
    data.WorldPosition = p;
    return data;
  }
  // Puts fish `i` in the water at `p`, still.
  Fish* FishInWater(int i, Vector3 p) {
    Fish* f = FishAt(i);
    f->Owner().SetActive(true);
    f->Stop();
    f->GetTransform().SetPosition(p);
    return f;
  }
  // Catches fish `i` at the resting hook and runs until it is on the list.
  void CatchOne(int i) {
    Vector3 hook = rod->GetTransform().Position();
    Fish* f = FishAt(i);
    f->Owner().SetActive(true);
    f->Stop();
    f->BoxCollider2D->SetEnabled(false);
    boat->CatchFish(f);
    ASSERT_GT(RunUntil([&] { return !boat->IsFishCatch; }, 600), 0);
    (void)hook;
  }

  Boat* boat = nullptr;
  FishRodBehaviour* rod = nullptr;
  FishList* list = nullptr;
};

}  // namespace farm::testing
