#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkFixture.h"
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
class SunflowerTest : public FrameworkTest {
 public:
  static constexpr int HoleCount = 7;

  SunflowerTest() {
    if (const char* assets = std::getenv("FARM_ASSETS")) SetAssetRoot(assets);
    std::string error;
    EXPECT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    log = std::make_unique<LogRecorder>();
  }

  void LoadScene() {
    Load(R"({"objects": [
      {"name": "CurvesHolder", "components": [{"type": "CurvesHolder", "CurvesFile": "anim/curves.json"}]},
      {"name": "Managers", "children": [
        {"name": "SceneHolder", "components": [{"type": "LevelDoneProbe"}]}]},
      {"name": "Crossp", "children": [{"name": "Sticker", "components": [{"type": "StickerProbe"}]}]},
      {"name": "Drop", "tag": "Water", "transform": {"position": [20, 20, 0]},
       "components": [{"type": "CircleCollider2D", "Radius": 0.1, "IsTrigger": true}]},
      {"include": "scenes/sunflower/sunflower.json"}]})");
    game = Find<SunfloweSceneManager>("Sunflower");
    tractor = Find<Tractor>("Sunflower/Tractor");
    bag = Find<SeedBehaviour>("Sunflower/Tractor/SeedBag");
    for (int i = 1; i <= HoleCount; ++i)
      holes.push_back(Find<SunflowerHole>("Sunflower/Holes/Hole" + std::to_string(i)));
    for (int i = 1; i <= 6; ++i)
      ravens.push_back(Find<Raven>("Sunflower/Ravens/Raven" + std::to_string(i)));
  }

  GameObject* Get(const std::string& path) { return scene().Find("Sunflower/" + path); }
  int Stage() const { return game->CurrentStageIndex(); }
  int Progress() { return game->CurrentStage() ? game->CurrentStage()->CurrentProgress : -1; }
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

  SunfloweSceneManager* game = nullptr;
  Tractor* tractor = nullptr;
  SeedBehaviour* bag = nullptr;
  std::vector<SunflowerHole*> holes;
  std::vector<Raven*> ravens;
  std::unique_ptr<LogRecorder> log;
};

}  // namespace farm::testing
