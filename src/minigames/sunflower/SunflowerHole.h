#pragma once
#include "shell/Reset.h"

namespace platform {
class Animator;
class BoxCollider2D;
class Collider2D;
}  // namespace platform

namespace farm {

class BaseSceneManager;
class Disolve;

// One hole of the sunflower row: opened by the tractor (its drop zone and arrow), seeded by the
// bag, watered until its sunflower has grown, and ripe in the last stage (its head and top).
class SunflowerHole : public Reset {
 public:
  static constexpr float WatchInterval = 0.5f;
  static constexpr float ParticlesLifetime = 1;

  Handle<BaseSceneManager> SceneManager;
  Handle<GameObject> Arrow;
  Handle<farm::Disolve> Earth;
  Handle<GameObject> Sunflower;
  Handle<GameObject> SeedDropzone;
  Handle<platform::Animator> SunflowerAnimator;
  Handle<farm::Reset> Seed;
  // The sparkle template; ShowParticles copies it.
  Handle<GameObject> Particles;
  Handle<farm::Reset> Top;

  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;

  void ActivateDropzone();
  // Bound to the drop zone's drop event: the seeds are in.
  void OnSeedDrop();
  void Grow();
  // Once per reset: a sparkle where the head is, for a second.
  void ShowParticles();
  void UpdateProgress();
  void ResetToDefault() override;

  bool IsSunflowerAnimationStarted() const { return _isSunflowerAnimationStarted; }
  bool IsParticlesShowed() const { return _isParticlesShowed; }
  platform::BoxCollider2D* TriggerCollider();

  static void Describe(Schema<SunflowerHole>& s);

 private:
  Routine SeedDrop();
  Routine GrowWatch();
  bool IsWater(const platform::Collider2D& other) const;

  Handle<platform::BoxCollider2D> _triggerCollider;
  bool _isSunflowerAnimationStarted = false;
  bool _isParticlesShowed = false;
};

}  // namespace farm
