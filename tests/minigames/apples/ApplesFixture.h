#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "framework/Apple.h"
#include "framework/FrameworkFixture.h"
#include "framework/HandController.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/apples/ApplesSceneManager.h"
#include "minigames/apples/Fertilizer.h"
#include "minigames/apples/LadyBird.h"
#include "minigames/apples/Tree.h"
#include "platform/anim/Animator.h"
#include "platform/app/Settings.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AssetFile.h"
#include "platform/core/Trace.h"
#include "platform/physics/Collider2D.h"
#include "platform/physics/CollisionLayers.h"
#include "platform/render/SpriteAtlas.h"
#include "shell/Reset.h"
#include "support/ScratchFolder.h"
#include "toolkit/DragBehaviour.h"

namespace farm::testing {

// One sound the game played: its clip and the channel it went to ("Effect2", "Repeat").
struct PlayedSound {
  double t;
  std::string clip;
  std::string channel;
};

// The apple game's real scene file on a live scene of its own, with the built asset tree
// (sprites, controllers, sounds, the collision layers of the settings), stand-ins for the scene
// holder and the sticker at the paths the scene names, and a sound manager holding the game's
// sounds whose every play is read back from the trace.
class ApplesTest : public FrameworkTest {
 protected:
  static constexpr float Width = 1920, Height = 1080, PixelsPerUnit = 540;

  ApplesTest() {
    if (const char* assets = std::getenv("FARM_ASSETS")) SetAssetRoot(assets);
    std::string error;
    EXPECT_TRUE(SpriteAtlas::Instance().Load("sprites.json", error)) << error;
    EXPECT_TRUE(Settings::Instance().Load(&error)) << error;
    EXPECT_TRUE(CollisionLayers::LoadSettings(Settings::Instance(), &error)) << error;
    EXPECT_TRUE(Trace::Open(tracePath_)) << tracePath_;
    MakeSounds();
    log = std::make_unique<LogRecorder>();
  }
  void TearDown() override {
    Trace::Close();
    FrameworkTest::TearDown();
  }

  // The stand-ins the scene names, as entries of an object list.
  static std::string StandIns() {
    return R"(
      {"name": "CurvesHolder", "components": [{"type": "CurvesHolder", "CurvesFile": "anim/curves.json"}]},
      {"name": "Managers", "children": [
        {"name": "SceneHolder", "components": [{"type": "LevelDoneProbe"}]}]},
      {"name": "Crossp", "children": [{"name": "Sticker", "components": [{"type": "StickerProbe"}]}]},
      )";
  }
  // The apple scene's own text.
  static std::string GameFile() {
    auto text = ReadAssetFile("scenes/apples/apples.json");
    EXPECT_TRUE(text.has_value());
    return text.value_or("");
  }
  // A copy of the game's text (changed by a test) with the stand-ins put first in its objects.
  static std::string SceneText(std::string game) {
    const std::string objects = R"("objects": [)";
    auto at = game.find(objects);
    EXPECT_NE(at, std::string::npos);
    if (at != std::string::npos) game.insert(at + objects.size(), StandIns());
    return game;
  }
  // Loads the apple scene, or a changed copy of its text.
  void LoadScene() {
    Load(R"({"objects": [)" + StandIns() + R"({"include": "scenes/apples/apples.json"}]})");
    Found();
  }
  void LoadScene(const std::string& game) {
    Load(SceneText(game));
    Found();
  }
  void Found() {
    game_ = Find<ApplesSceneManager>("Apples");
    tree = Find<Tree>("Apples/Tree");
  }

  GameObject* Get(const std::string& path) {
    GameObject* g = scene().Find("Apples/" + path);
    EXPECT_NE(g, nullptr) << path;
    return g;
  }
  template <typename T>
  T* GetOn(const std::string& path) {
    GameObject* g = Get(path);
    return g ? g->GetComponent<T>() : nullptr;
  }
  ApplesSceneManager* game() { return game_; }
  int Stage() const { return game_->CurrentStageIndex(); }
  int Progress() { return game_->CurrentStage() ? game_->CurrentStage()->CurrentProgress : -1; }
  // Activates the game and runs until Stage1 has begun.
  void StartGame() {
    game_->Owner().SetActive(true);
    RunFor(1.0 + Step);
  }
  // Jumps to `stage` (an index) through FinishStage; the seedling is planted on the way.
  void SkipTo(int stage) {
    while (Stage() < stage) {
      if (Stage() == 1) {
        tree->OnSeedDrop();
      } else {
        game_->FinishStage();
      }
    }
  }
  LadyBird* Bird(int i) { return GetOn<LadyBird>("LadyBirds/LadyBird" + std::to_string(i + 1)); }
  Apple* AppleAt(int i) { return GetOn<Apple>("Fruit/Apple" + std::to_string(i + 1)); }
  int BirdsShown() {
    int n = 0;
    for (int i = 0; i < 16; ++i) n += Bird(i)->Owner().ActiveSelf() ? 1 : 0;
    return n;
  }
  // The tool the hand left in the holder ("Shovel", "Seedling", "Fertilizer"), or null.
  GameObject* Tool(const std::string& name) { return scene().Find("Apples/ShovelHolder/" + name); }

  // The pointer, by world position on the 1920x1080 screen.
  static Vector2 WindowOf(Vector3 world) {
    return {Width / 2 + world.x * PixelsPerUnit, Height / 2 - world.y * PixelsPerUnit};
  }
  void Press(Vector3 world) {
    pointer_ = world;
    PointerInput::Press(WindowOf(world), PointerSource::Touch);
    Frame();
  }
  // Moves the pressed pointer to `world` over `frames` frames.
  void MoveTo(Vector3 world, int frames = 12) {
    Vector3 from = pointer_;
    for (int i = 1; i <= frames; ++i) {
      pointer_ = from + (world - from) * (static_cast<float>(i) / frames);
      PointerInput::Move(WindowOf(pointer_), PointerSource::Touch);
      Frame();
    }
  }
  void Release() {
    PointerInput::Release(WindowOf(pointer_), PointerSource::Touch);
    Frame();
  }
  void Tap(Vector3 world) {
    Press(world);
    Release();
  }
  Vector3 At(GameObject* g) { return g->GetTransform().Position(); }
  // The centre of an object's collider (where a child's finger goes).
  Vector3 TouchPoint(GameObject* g) {
    Vector2 px;
    EXPECT_TRUE(PointerInput::ObjectToWindow(*g, px));
    return {(px.x - Width / 2) / PixelsPerUnit, (Height / 2 - px.y) / PixelsPerUnit, 0};
  }

  // Every sound played so far, in order.
  std::vector<PlayedSound> Sounds() const {
    std::vector<PlayedSound> out;
    std::ifstream in(tracePath_);
    std::string line;
    while (std::getline(in, line)) {
      auto j = nlohmann::json::parse(line, nullptr, false);
      if (!j.is_object() || j.value("kind", "") != "sound") continue;
      std::string source = j.value("source", "");
      out.push_back({j.value("t", 0.0), j.value("clip", ""), source.substr(source.rfind('/') + 1)});
    }
    return out;
  }
  int SoundCount(const std::string& clip) const {
    int n = 0;
    for (auto& s : Sounds()) n += s.clip == clip ? 1 : 0;
    return n;
  }
  // The clip the looping repeat channel plays, or "" when it is silent.
  std::string Repeating() const {
    AudioSource* repeat = sounds_->RepeatAudioSource.Get();
    if (!repeat || !repeat->IsPlaying() || !repeat->Clip()) return "";
    return repeat->Clip()->Name();
  }

  std::unique_ptr<LogRecorder> log;
  Tree* tree = nullptr;

 private:
  // A sound manager with the game's sounds, in place of the framework's silent one.
  void MakeSounds() {
    GameObject* root = Make("Sounds", nullptr, false);
    sounds_ = root->AddComponent<SoundManager>();
    sounds_->Path = "sound";
    sounds_->Holders = {{"Farm",
                         SoundType::Farm,
                         {"BasketJoin", "BasketLeft", "BugFly", "BugFlyMany", "Celebrate",
                          "DropFertilizer", "GetGroundByShovel1", "HandWithShovel", "HandWithTree",
                          "MagicShort", "MainMagic", "MainMagic1", "PourGround", "TreeGrowing"}}};
    auto channel = [&](const std::string& name, AudioKind kind) {
      auto* source = Make(name, root)->AddComponent<AudioSource>();
      source->Kind = kind;
      return Handle<AudioSource>(source);
    };
    sounds_->BackgroundAudio = channel("Background", AudioKind::Background);
    sounds_->RepeatAudioSource = channel("Repeat", AudioKind::Repeat);
    for (int i = 0; i < 5; ++i) {
      sounds_->AudioSources.push_back(channel("Effect" + std::to_string(i), AudioKind::Effect));
    }
    root->SetActive(true);
    GameManager::Instance().SoundManagerRef = sounds_;
  }

  ScratchFolder scratch_{"apples"};
  std::string tracePath_ = scratch_.Path() + "/trace.jsonl";
  SoundManager* sounds_ = nullptr;
  ApplesSceneManager* game_ = nullptr;
  Vector3 pointer_{};
};

}  // namespace farm::testing
