#pragma once
#include "shell/Reset.h"

namespace platform {
class Collider2D;
class SpriteRenderer;
}  // namespace platform

namespace farm {

class Clipper;
class Sheep;

// One wool patch on a sheep: it fades while the dragged clipper is on it and counts once, when
// its opacity is down to MinValue (it then hides). Cutting stops when the clipper leaves it or is
// let go, and resumes from the opacity it had.
class SheepWool : public Reset {
 public:
  Handle<farm::Sheep> Sheep;
  Handle<platform::Collider2D> Collider2D;
  Handle<platform::SpriteRenderer> Sprite;
  // Opacity lost per second of cutting.
  float Speed = 1;
  // Opacity at or below which the patch counts as cut.
  float MinValue = 0.3F;

  bool IsDisolveDone() const;
  bool IsFading() const { return _fadeRoutine.IsRunning(); }
  float CurrentValue() const { return _currentValue; }

  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerStay2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;
  void ResetToDefault() override;

  static void Describe(Schema<SheepWool>& s);

 private:
  void TryStartFade(platform::Collider2D& other);
  Routine Fade();

  float _currentValue = 1;
  RoutineHandle _fadeRoutine;
  // The clipper cutting this patch while a fade runs.
  Handle<farm::Clipper> _cutter;
};

}  // namespace farm
