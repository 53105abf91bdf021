#pragma once
#include <vector>

#include "shell/Reset.h"
#include "shell/SharedTypes.h"

namespace platform {
class Animator;
class Collider2D;
}  // namespace platform

namespace farm {

class BaseSceneManager;
class Disolve;
class Dropzone;

// One hole of the tomato row: dug with the shovel and its earth thrown aside, sown with a seed,
// watered until its bush has grown. Reset returns it to undug ground.
class TomatoesHole : public Reset, public IStageChange {
 public:
  // The shovel tipping its earth beside the hole.
  static constexpr float ThrowTime = 3;
  static constexpr float ParticlesLifetime = 1;
  // The grown bush's sparkle stands this much above the hole.
  static constexpr float BushParticlesRise = 0.6f;

  Handle<BaseSceneManager> SceneManager;
  Handle<GameObject> Particles;
  Handle<farm::Disolve> HoleEarthDisolve;
  Handle<GameObject> HoleEarthHolder;
  Handle<farm::Disolve> EarthHolder;
  std::vector<Handle<GameObject>> Earth;
  Handle<farm::Dropzone> GroundDropzone;
  Handle<GameObject> DigShovel;
  Handle<platform::Collider2D> Collider2D;
  Handle<platform::Collider2D> EarthCollider2D;
  Handle<farm::Dropzone> SeedDropzone;
  Handle<platform::Animator> BushAnimator;
  Handle<GameObject> Seed;
  Handle<GameObject> Bush;

  // Bound to the shovel's OnDigDoneWithObject: marks the hole dug when `gameObj` is this hole.
  void OnDig(GameObject* gameObj);
  // Bound to the ground zone's OnDropEvent (the shovel's throw).
  void OnThrow();
  // Bound to the seed zone's OnDropEvent.
  void OnDrop();
  void UpdateProgress();

  void OnStageChange(StageType stage) override;
  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;
  void ResetToDefault() override;

  bool IsDigDone() const { return _isDigDone; }
  bool IsBushAnimationStarted() const { return _isBushAnimationStarted; }
  // True once the bush has grown and counted, until the reset.
  bool IsGrown() const { return _isGrown; }

  static void Describe(Schema<TomatoesHole>& s);

 private:
  Routine ThrowRoutine();
  Routine CompletionWatch();
  void SpawnParticles(Vector3 at);

  bool _isDigDone = false;
  bool _isThrown = false;
  bool _isPlanted = false;
  bool _isBushAnimationStarted = false;
  bool _isGrown = false;
};

}  // namespace farm
