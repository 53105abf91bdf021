#pragma once
#include <vector>

#include "shell/Reset.h"

namespace platform {
class Animator;
class Collider2D;
}  // namespace platform

namespace farm {

class BaseSceneManager;
class Disolve;
class Dropzone;

// The apple tree's spot: dug three times with the shovel (each load thrown onto the heap), planted
// with the seedling, fertilised by the bag held over it and watered until the tree has grown.
class Tree : public Reset {
 public:
  // Digs and throws of the first stage; the shovel leaves after the last.
  static constexpr int Throws = 3;
  // The digging spot is hidden this long after each dig.
  static constexpr float DigHideTime = 1;
  // From the shovel's throw to the earth landing on the heap.
  static constexpr float ThrowTime = 3;
  static constexpr float ParticlesLifetime = 1;

  Handle<BaseSceneManager> SceneManager;
  Handle<GameObject> ShovelDropzone;
  Handle<GameObject> DigShovel;
  Handle<farm::Dropzone> GroundDropzone;
  std::vector<Handle<GameObject>> TreeEarth;
  Handle<farm::Disolve> TreeEarthHolder;
  std::vector<Handle<GameObject>> Earth;
  Handle<farm::Disolve> EarthHolder;
  Handle<farm::Dropzone> SeedDropzone;
  Handle<GameObject> TreeImage;
  Handle<platform::Collider2D> Collider2D;
  Handle<platform::Animator> FertilizerAnimator;
  Handle<platform::Animator> TreeAnimator;
  Handle<GameObject> Particles;

  // Called by the scene manager at every stage change, before its own steps.
  void OnStageChange(StageType stage);

  // Bound to the shovel's OnDigDone.
  void Dig();
  // Bound to the heap zone's OnDropEvent (fired by the shovel's throw).
  void Throw();
  // Bound to the seedling zone's OnDropEvent.
  void OnSeedDrop();

  void Awake() override;
  void OnTriggerEnter2D(platform::Collider2D& other) override;
  void OnTriggerExit2D(platform::Collider2D& other) override;
  void ResetToDefault() override;

  // Throws done (and digs matched) so far.
  int CurrentEarthIndex() const { return _currentEarthIndex; }
  // True once the watering has grown the tree, until the reset.
  bool IsGrown() const { return _isGrown; }

  static void Describe(Schema<Tree>& s);

 private:
  Routine DigRoutine();
  Routine ThrowRoutine();
  Routine FinishWait(Handle<platform::Animator> animator, bool isDisable);
  void ShowParticles();

  int _currentEarthIndex = 0;
  bool _isGrown = false;
};

}  // namespace farm
