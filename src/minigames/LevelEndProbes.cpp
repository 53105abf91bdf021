/*
 * Opens a mini-game root without the full shell and records what the level end reports. Start
 * settles which root Level refers to, and LevelDone counts each call before it looks at Replay.
 */
#include "minigames/LevelEndProbes.h"

#include "framework/BaseSceneManager.h"
#include "platform/core/TypeRegistry.h"

namespace farm {

FARM_REGISTER_COMPONENT(LevelDoneProbe);
FARM_REGISTER_COMPONENT(StickerProbe);

void LevelDoneProbe::Describe(Schema<LevelDoneProbe>& s) {
  s.Field("Level", &LevelDoneProbe::Level)
      .Field("Replay", &LevelDoneProbe::Replay)
      .Method("LevelDone", &LevelDoneProbe::LevelDone);
}

void LevelDoneProbe::Start() {
  // An assigned Level is kept. Otherwise the first root carrying a BaseSceneManager is taken, and
  // when there is none nothing is activated.
  if (!Level) {
    if (Scene* scene = Owner().GetScene()) {
      for (const auto& root : scene->Roots()) {
        if (root->GetComponent<BaseSceneManager>()) {
          Level = root.get();
          break;
        }
      }
    }
  }
  if (GameObject* level = Level.Get()) level->SetActive(true);
}

void LevelDoneProbe::LevelDone() {
  ++calls_;
  LogInfo("LevelDone received");
  if (!Replay) return;
  if (GameObject* level = Level.Get()) {
    // The root is already active, so it is switched off first to give it a fresh activation.
    level->SetActive(false);
    level->SetActive(true);
  }
}

void StickerProbe::Describe(Schema<StickerProbe>& s) { s.Field("Ready", &StickerProbe::Ready); }

void StickerProbe::Show() { LogInfo("Sticker shown"); }
void StickerProbe::Play() { LogInfo("Sticker playing"); }
void StickerProbe::Hide() { LogInfo("Sticker hidden"); }

}  // namespace farm
