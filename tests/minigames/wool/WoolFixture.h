#pragma once
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

#include "minigames/GameSceneFixture.h"
#include "minigames/LevelEndProbes.h"
#include "minigames/wool/Clipper.h"
#include "minigames/wool/MakeWool.h"
#include "minigames/wool/Sheep.h"
#include "minigames/wool/SheepWool.h"
#include "minigames/wool/WoolSceneManager.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/AssetFile.h"
#include "platform/physics/Collider2D.h"
#include "platform/render/SpriteAtlas.h"
#include "platform/render/SpriteRenderer.h"
#include "toolkit/Disolve.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"

namespace farm::testing {

// The wool game's own scene file on the built asset tree (sprites, controllers, sounds), with
// stand-ins for the scene holder and the sticker at the paths it names and a sound manager with
// real channels, so a test can read what each channel holds.
class WoolTest : public GameSceneTest<WoolSceneManager> {
 protected:
  WoolTest() : GameSceneTest("Wool") {}

  void LoadScene() {
    LoadGameScene("scenes/wool/wool.json", R"(      {"name": "Sounds", "components": [
        {"type": "SoundManager", "Path": "sound", "Manifest": "sound/sounds.json",
         "BackgroundAudio": "./Background#AudioSource", "RepeatAudioSource": "./Repeat#AudioSource",
         "AudioSources": ["./E0#AudioSource", "./E1#AudioSource", "./E2#AudioSource",
                          "./E3#AudioSource", "./E4#AudioSource"]}],
       "children": [
        {"name": "Background", "components": [{"type": "AudioSource", "Kind": "Background"}]},
        {"name": "Repeat", "components": [{"type": "AudioSource", "Kind": "Repeat"}]},
        {"name": "E0", "components": [{"type": "AudioSource", "Kind": "Effect"}]},
        {"name": "E1", "components": [{"type": "AudioSource", "Kind": "Effect"}]},
        {"name": "E2", "components": [{"type": "AudioSource", "Kind": "Effect"}]},
        {"name": "E3", "components": [{"type": "AudioSource", "Kind": "Effect"}]},
        {"name": "E4", "components": [{"type": "AudioSource", "Kind": "Effect"}]}]},)");
    GameManager::Instance().SoundManagerRef = Find<SoundManager>("Sounds");
    clipper = Find<Clipper>("Wool/Clipper");
    wheel = Find<MakeWool>("Wool/Table/Wheel");
  }

  farm::Sheep* SheepAt(int i) { return game->Sheep[static_cast<size_t>(i)].Get(); }
  SheepWool* Patch(int sheep, int patch) {
    return SheepAt(sheep)->SheepWools[static_cast<size_t>(patch)].Get();
  }

  // The clip an audio channel holds: "Repeat" or "E0".."E4"; "" when none.
  std::string On(const std::string& channel) {
    auto* source = scene().Find("Sounds/" + channel)->GetComponent<AudioSource>();
    const auto& clip = source->Clip();
    return clip ? clip->Name() : std::string();
  }

  // Runs until the sheep stands (and, for the first, the clipper has come).
  void WaitForSheep(int i) {
    ASSERT_GT(RunUntil([&] { return SheepAt(i)->HasArrived(); }, 900), 0) << "sheep " << i;
  }
  void WaitForClipper() {
    ASSERT_GT(
        RunUntil(
            [&] { return clipper->Owner().ActiveInHierarchy() && !GeneralSettings::IsBlockInput; },
            900),
        0);
  }

  // The pointer, in window pixels (top-left origin) through the main camera.
  static Vector2 Window(Vector3 world) { return Camera::Main()->WorldToWindowPixels(world); }
  static Vector3 At(GameObject* g) { return g->GetTransform().Position(); }
  void Press(Vector3 world) {
    pointer_ = Window(world);
    PointerInput::Press(pointer_, PointerSource::Script);
    Frame();
  }
  // Moves the pointer in `frames` even steps, one frame each.
  void MoveTo(Vector3 world, int frames = 6) {
    const Vector2 from = pointer_;
    const Vector2 to = Window(world);
    for (int i = 1; i <= frames; ++i) {
      const float t = static_cast<float>(i) / static_cast<float>(frames);
      pointer_ = {from.x + (to.x - from.x) * t, from.y + (to.y - from.y) * t};
      PointerInput::Move(pointer_, PointerSource::Script);
      Frame();
    }
  }
  void Release() {
    PointerInput::Release(pointer_, PointerSource::Script);
    Frame();
  }
  // Picks the clipper up and holds it over a patch.
  void GrabClipperOnto(SheepWool* patch) {
    Press(At(&clipper->Owner()));
    MoveTo(At(&patch->Owner()));
  }
  // Cuts every patch of sheep `i` with the pointer, then lets go.
  void ShearByPointer(int i) {
    GrabClipperOnto(Patch(i, 0));
    for (int p = 0; p < 4; ++p) {
      SheepWool* patch = Patch(i, p);
      if (p > 0) MoveTo(At(&patch->Owner()), 3);
      RunUntil([&] { return !patch->Owner().ActiveSelf() || GeneralSettings::IsBlockInput; }, 300);
    }
    Release();
  }

  Clipper* clipper = nullptr;
  MakeWool* wheel = nullptr;
  Vector2 pointer_{};
};

}  // namespace farm::testing
