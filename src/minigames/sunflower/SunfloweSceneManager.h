#pragma once
#include <vector>

#include "framework/BaseSceneManager.h"

namespace farm {

class HandController;
class ProgressBarBehaviour;
class SunflowerHole;
class Tractor;

// The sunflower mini-game: the tractor stops at each hole and the child pours seeds into it
// (Stage1), the hose waters every sunflower until it has grown (Stage2), the ravens are chased
// away in three waves (Stage3) and, after the sun has shone, the heads go into the basket
// (Stage4).
class SunfloweSceneManager : public BaseSceneManager {
 public:
  static constexpr float HoseDelay = 1;
  static constexpr float SunRaysTime = 5;
  static constexpr float GrowDelay = 1;
  // Ravens the waves bring: {0} at the start, {1, 2} at one chased, {3, 4, 5} at three.
  static constexpr int RavenCount = 6;

  Handle<HandController> Hand;
  // Every child is destroyed by the reset.
  Handle<platform::Transform> TrashHolder;
  std::vector<Handle<SunflowerHole>> Holes;
  Handle<farm::Tractor> Tractor;
  Handle<GameObject> HandItem;
  Handle<farm::Reset> Hose;
  Handle<ProgressBarBehaviour> ProgressBar;
  std::vector<Handle<farm::Reset>> Crows;
  Handle<GameObject> SunRays;

  // Where the basket slides in, before the screen factor is applied to x.
  static Vector3 BasketPosition() { return {1.35f, -0.58f, -5}; }
  // The ravens that arrive when the chased count reaches `progress` (none for other counts).
  static std::vector<int> RavenWave(int progress);

  void Awake() override;
  // Opens the hole the current count points at (the tractor's stop); none past the last.
  void ActivateHoleDropzone();

  static void Describe(Schema<SunfloweSceneManager>& s);

 protected:
  void OnReset() override;
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;

 private:
  Routine ActivateHose();
  Routine ActivateSunRays();
  void ActivateCrows(int progress);
};

}  // namespace farm
