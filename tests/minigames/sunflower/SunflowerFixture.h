#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "minigames/GameSceneFixture.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/sunflower/Raven.h"
#include "minigames/sunflower/SeedBehaviour.h"
#include "minigames/sunflower/SunfloweSceneManager.h"
#include "minigames/sunflower/SunflowerHole.h"
#include "minigames/sunflower/Tractor.h"
#include "platform/anim/Animator.h"
#include "platform/core/AssetFile.h"
#include "platform/physics/BoxCollider2D.h"
#include "platform/render/SpriteAtlas.h"
#include "toolkit/Disolve.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"

namespace farm::testing {

// The sunflower game's own scene file (its real layout, animations and wiring) with stand-ins
// for the game scene's scene holder and sticker at the paths it names, and a water drop tagged
// "Water" kept out of the way until a test moves it.
class SunflowerTest : public GameSceneTest<SunfloweSceneManager> {
 public:
  static constexpr int HoleCount = 7;

  SunflowerTest() : GameSceneTest("Sunflower") {}

  void LoadScene() {
    LoadGameScene("scenes/sunflower/sunflower.json",
                  R"(      {"name": "Drop", "tag": "Water", "transform": {"position": [20, 20, 0]},
       "components": [{"type": "CircleCollider2D", "Radius": 0.1, "IsTrigger": true}]},)");
    tractor = Find<Tractor>("Sunflower/Tractor");
    bag = Find<SeedBehaviour>("Sunflower/Tractor/SeedBag");
    for (int i = 1; i <= HoleCount; ++i)
      holes.push_back(Find<SunflowerHole>("Sunflower/Holes/Hole" + std::to_string(i)));
    for (int i = 1; i <= 6; ++i)
      ravens.push_back(Find<Raven>("Sunflower/Ravens/Raven" + std::to_string(i)));
  }

  void SkipTo(int stage) {
    while (Stage() < stage) game->FinishStage();
  }
  // Runs until the tractor has stopped (or left); false if it is still driving after 20 s.
  bool UntilStopped() {
    return RunUntil([&] { return !tractor->IsDriving(); }, 1200) >= 0;
  }
  GameObject* Zone(int hole) { return holes[hole]->SeedDropzone.Get(); }
  Dropzone* ZoneOf(int hole) { return Zone(hole)->GetComponent<Dropzone>(); }
  DragBehaviour* BagDrag() { return bag->DragBehaviour.Get(); }
  // The child takes the bag (its drag begins) and holds it over `hole`'s zone, or away from
  // every zone.
  void Take() { BagDrag()->OnBeginDragEvent.Invoke(); }
  void Let() { BagDrag()->OnEndDragEvent.Invoke(); }
  void HoldOver(int hole) {
    bag->GetTransform().SetPosition(Zone(hole)->GetTransform().Position() + Vector3{0, 0.1f, -3});
  }
  void HoldAway() { bag->GetTransform().SetPosition({0, 0.9f, -3}); }
  // The open zone raises its drop event, as a finished pouring does.
  void SowOpenHole() {
    for (int i = 0; i < HoleCount; ++i) {
      if (Zone(i)->ActiveSelf()) {
        ZoneOf(i)->OnDropEvent.Invoke();
        return;
      }
    }
    ADD_FAILURE() << "no hole is open";
  }
  // Stage1 done the way the tractor and the bag do it, one hole after the other.
  void SowEveryHole() {
    for (int i = 0; i < HoleCount; ++i) {
      ASSERT_TRUE(UntilStopped());
      SowOpenHole();
    }
    ASSERT_TRUE(UntilStopped());
  }
  void WaterAt(int hole) {
    scene().Find("Drop")->GetTransform().SetPosition(holes[hole]->GetTransform().Position() +
                                                     Vector3{0, 0.2f, 0});
  }
  void WaterAway() { scene().Find("Drop")->GetTransform().SetPosition({20, 20, 0}); }

  Tractor* tractor = nullptr;
  SeedBehaviour* bag = nullptr;
  std::vector<SunflowerHole*> holes;
  std::vector<Raven*> ravens;
};

}  // namespace farm::testing
