#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "minigames/GameSceneFixture.h"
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
class MilkTest : public GameSceneTest<MilkSceneManager> {
 protected:
  MilkTest() : GameSceneTest("Milk") {}

  static std::string SceneText() {
    std::string error;
    auto text = ReadAssetFile("scenes/milk/milk.json", &error);
    EXPECT_TRUE(text.has_value()) << error;
    return text.value_or("");
  }
  // The stand-ins alone, as a scene file.
  static std::string StandInScene() {
    std::string objects = StandIns();
    objects.pop_back();  // the comma after the last
    return "{\"objects\": [" + objects + "]}";
  }
  // Loads the stand-ins, then the game file (optionally edited).
  void LoadScene(const std::string& game = SceneText()) {
    Load(StandInScene());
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

  std::vector<double> SoundTimes(const std::string& name) const {
    std::vector<double> out;
    const std::string line = "Clip with name \" " + name + " \" not found)";
    for (auto& l : log->Lines()) {
      if (l.text == line) out.push_back(l.time);
    }
    return out;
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

  Cow* cow = nullptr;
  Table* table = nullptr;
};

}  // namespace farm::testing
