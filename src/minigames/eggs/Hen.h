#pragma once
#include "shell/Reset.h"

namespace platform {
class Animator;
}  // namespace platform

namespace farm {

class BaseSceneManager;
class Dropzone;

// A hen of the egg game: it opens its beak while a worm is dragged, eats two worms (one progress
// step each) and then keeps its beak shut; later it lays the eggs that fall to the basket.
class Hen : public Reset {
 public:
  static constexpr int WormsToFill = 2;

  Handle<BaseSceneManager> SceneManager;
  // The egg to copy; carries an Egg.
  Handle<GameObject> EggTemplate;
  // Bool IsOpenMouth, trigger IsLayEgg.
  Handle<platform::Animator> Animator;
  // Where a new egg appears.
  Handle<platform::Transform> EggPosition;
  // The beak as a drop target for worms; its drop event calls OnWormDrop.
  Handle<farm::Dropzone> Dropzone;
  // The hen's hint arrow ("feed here").
  Handle<GameObject> Arrow;
  // Show the arrow at the next opening of the beak.
  bool IsFirstTime = false;

  // A worm was dropped on the beak.
  void OnWormDrop();
  void UpdateProgress();
  // A copy of the egg at EggPosition, as the hen's child, falling at `speed`.
  GameObject* LayEgg(float speed);
  void OpenMouse(bool isOpen);
  void ResetToDefault() override;

  int WormsCount() const { return _wormsCount; }
  bool IsFull() const { return _wormsCount >= WormsToFill; }

  static void Describe(Schema<Hen>& s);

 private:
  int _wormsCount = 0;
};

}  // namespace farm
