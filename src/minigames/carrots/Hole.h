#pragma once
#include "shell/Reset.h"

namespace platform {
class Animator;
class Collider2D;
}  // namespace platform

namespace farm {

class BaseSceneManager;
class Scale;

// One hole of the carrot bed: its mole pops up and is tapped away, then the hole shrinks into a
// planting spot with a seed drop zone, is watered until its earth animation has played, and
// finally shows a carrot to pick.
class Hole : public Reset {
 public:
  // Mole z by the hole's row: lower rows are drawn in front of higher ones.
  static constexpr float LowRowZ = -0.65f;
  static constexpr float MiddleRowZ = -0.599f;
  static constexpr float HighRowZ = -0.498f;
  static constexpr float HighRowY = 0.258f;
  static constexpr float HitWait = 0.25f;
  static constexpr float KillSoundDelay = 0.3f;
  static constexpr float ParticlesLifetime = 1;

  Handle<BaseSceneManager> SceneManager;
  Handle<GameObject> Mole;
  Handle<farm::Scale> ScaleScript;
  Handle<platform::Animator> EarthAnimator;
  Handle<GameObject> Carrot;
  Handle<GameObject> SeedsDropzone;
  Handle<GameObject> Particles;
  Handle<platform::Animator> MoleAnimator;

  // The mole z for a hole at local height `localY`.
  static float MoleZ(float localY);

  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;

  // Bound to the mole's click list.
  void OnMoleClick();
  // The mole ducks away without scoring (the manager's mole timer).
  void HideMole();
  void ScaleDown();
  void ActivateCarrot();
  // Once per reset: a sparkle at the hole for a second.
  void ShowParticles();
  void UpdateProgress();
  void ResetToDefault() override;

  bool IsClick() const { return _isClick; }
  bool IsParticlesShowed() const { return _isParticlesShowed; }
  bool IsMoleUp() const;

  static void Describe(Schema<Hole>& s);

 private:
  Routine Hit();
  Routine Hide();
  Routine EarthWait();
  bool IsWater(const platform::Collider2D& other) const;

  bool _isParticlesShowed = false;
  bool _isClick = false;
};

}  // namespace farm
