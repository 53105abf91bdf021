#pragma once
#include "shell/LevelEnd.h"
#include "shell/SharedTypes.h"

namespace farm {

// Stand-ins for the scene holder and the sticker, for a mini-game played on its own (a scene of
// its own, tests): they only log what the level end tells them.

// Opens the mini-game root `Level` on its first frame (without one: the scene's first root object
// with a scene manager) and logs "LevelDone received" when told. With Replay set, it then plays
// the level again (hides and shows the root, as the scene holder does between levels).
class LevelDoneProbe : public Component, public ILevelDone {
 public:
  // Optional: the root to open (and replay); a probe that only listens has none.
  Handle<GameObject> Level;
  bool Replay = false;

  void Start() override;
  void LevelDone() override;
  int Calls() const { return calls_; }

  static void Describe(Schema<LevelDoneProbe>& s);

 private:
  int calls_ = 0;
};

// A sticker that is ready when Ready is set; logs "Sticker shown", "Sticker playing" and
// "Sticker hidden".
class StickerProbe : public Component, public ILevelEndSticker {
 public:
  bool Ready = false;

  bool IsReady() const override { return Ready; }
  void Show() override;
  void Play() override;
  void Hide() override;

  static void Describe(Schema<StickerProbe>& s);
};

}  // namespace farm
