#pragma once
#include <vector>

#include "framework/BaseSceneManager.h"

namespace farm {

class Hen;
class ItemSpawner;
class ProgressBarBehaviour;

// The egg mini-game: worms spring up one at a time and are dragged to the hens, two for each hen
// (Stage1); then the basket comes and the hens lay eggs that fall, a little faster with each one
// caught, and the child slides the basket under them (Stage2).
class EggsSceneManager : public BaseSceneManager {
 public:
  static constexpr float FirstEggDelay = 2;
  static constexpr float EggInterval = 1.5f;
  static constexpr float EggBaseSpeed = 0.5f;
  static constexpr float EggSpeedStep = 0.05f;

  Handle<ItemSpawner> WormSpawner;
  Handle<ProgressBarBehaviour> ProgressBar;
  std::vector<Handle<Hen>> Chickens;
  // The ground that breaks the eggs; on only while eggs fall.
  Handle<GameObject> EggCollider;
  // The eggs shown in the basket, one more per caught egg.
  std::vector<Handle<GameObject>> BasketEggs;
  // The first-time hint: on from the start of the worms until the first worm is eaten.
  bool IsFirstTime = true;

  // Where the basket slides in for the eggs.
  static Vector3 BasketPosition() { return {0, -0.58f, -5}; }
  // The falling speed of the next egg after `caught` eggs.
  static float EggSpeed(int caught);

  void Awake() override;

  // Bound to every worm's drag: the beaks open while a worm is dragged and close when it is let
  // go.
  void OpenMouth(bool isOpen);

  // Eggs laid since the eggs were last cleared (some may be gone).
  const std::vector<Handle<GameObject>>& Eggs() const { return _eggs; }

  static void Describe(Schema<EggsSceneManager>& s);

 protected:
  void OnReset() override;
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;

 private:
  // Lays one egg after `delay`, then one every EggInterval while `stage` runs and is not done;
  // clears the eggs when it ends.
  Routine EggRoutine(int stage, float delay);
  void ClearEggs();

  std::vector<Handle<GameObject>> _eggs;
};

}  // namespace farm
