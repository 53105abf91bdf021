#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "framework/FrameworkFixture.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/milk/Cow.h"
#include "minigames/milk/MilkSceneManager.h"
#include "minigames/milk/Table.h"
#include "platform/anim/Animator.h"
#include "platform/core/AssetFile.h"
#include "platform/render/SpriteAtlas.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Dropzone.h"

namespace farm::testing {

// The milk game's own scene file in the framework's live scene, with stand-ins for the game
// scene's scene holder and sticker at the paths it names.
class MilkTest : public FrameworkTest {
 protected:
  MilkTest() {
    if (const char* assets = std::getenv("FARM_ASSETS")) SetAssetRoot(assets);
    std::string error;
    EXPECT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    log = std::make_unique<LogRecorder>();
  }

  static std::string SceneText() {
    std::string error;
    auto text = ReadAssetFile("scenes/milk/milk.json", &error);
    EXPECT_TRUE(text.has_value()) << error;
    return text.value_or("");
  }
  static std::string StandIns() {
    return R"({"objects": [
      {"name": "CurvesHolder", "components": [{"type": "CurvesHolder", "CurvesFile": "anim/curves.json"}]},
      {"name": "Managers", "children": [
        {"name": "SceneHolder", "components": [{"type": "LevelDoneProbe"}]}]},
      {"name": "Crossp", "children": [{"name": "Sticker", "components": [{"type": "StickerProbe"}]}]}]})";
  }
  // Loads the stand-ins, then the game file (optionally edited).
  void LoadScene(const std::string& game = SceneText()) {
    Load(StandIns());
    std::vector<LoadError> errors;
    ASSERT_TRUE(SceneLoader::LoadTextUnder(scene(), game, "scenes/milk/milk.json", nullptr, errors))
        << SceneLoader::FormatErrors(errors);
    GoLive();
    Bind();
  }
  void Bind() {
    game = Find<MilkSceneManager>("Milk");
    cow = Find<Cow>("Milk/Cow");
    table = Find<Table>("Milk/Table");
  }

  GameObject* Get(const std::string& path) { return scene().Find("Milk/" + path); }
  int Stage() const { return game->CurrentStageIndex(); }
  int Progress() { return game->CurrentStage() ? game->CurrentStage()->CurrentProgress : -1; }
  int SoundCount(const std::string& name) const {
    int n = 0;
    for (auto& s : SoundsAsked(*log)) n += s == name ? 1 : 0;
    return n;
  }
  std::vector<double> SoundTimes(const std::string& name) const {
    std::vector<double> out;
    const std::string line = "Clip with name \" " + name + " \" not found)";
    for (auto& l : log->Lines()) {
      if (l.text == line) out.push_back(l.time);
    }
    return out;
  }
  void StartGame() {
    game->Owner().SetActive(true);
    RunFor(1.0 + Step);
  }
  // Drags `item` onto `zone` as the pointer would: begin, drop, end.
  void DropOn(GameObject* item, Dropzone* zone) {
    ASSERT_NE(item, nullptr);
    PointerEventData data;
    data.PointerDrag = item;
    auto* drag = item->GetComponent<DragBehaviour>();
    drag->OnBeginDrag(data);
    zone->OnDrop(data);
    drag->OnEndDrag(data);
  }
  bool Blocked() const { return GeneralSettings::IsBlockInput; }
  // Stage1 done: the hay eaten.
  void Feed() {
    DropOn(Get("Hay"), cow->HayDropzone.Get());
    ASSERT_GE(RunUntil([&] { return Stage() == 1; }, 600), 0);
  }
  // One can put under the cow and milked full, until it is in its place.
  void MilkOneCan(const std::string& can) {
    DropOn(Get("CansHolder/" + can), cow->CanDropzone.Get());
    cow->OnClick();
    RunUntil([&] { return !cow->IsFillCan(); }, 600);
    cow->OnClick();
    RunUntil([&] { return !cow->IsFillCan(); }, 600);
  }
  void MilkAll() {
    for (const char* can : {"Can1", "Can2", "Can3"}) MilkOneCan(can);
  }
  void CarryAll() {
    auto* zone = Get("CanBasket")->GetComponent<Dropzone>();
    for (auto& can : std::vector<Handle<GameObject>>(cow->FullCans())) {
      DropOn(can.Get(), zone);
      RunFor(1);
    }
  }

  MilkSceneManager* game = nullptr;
  Cow* cow = nullptr;
  Table* table = nullptr;
  std::unique_ptr<LogRecorder> log;
};

}  // namespace farm::testing
