#pragma once
#include <vector>

#include "framework/BaseSceneManager.h"
#include "platform/render/SpriteRef.h"

namespace farm {

class HandController;
class Hole;
class ProgressBarBehaviour;

// The carrot mini-game: moles are tapped away in waves (Stage1), seeds are sown in the holes
// (Stage2), the hose waters every hole (Stage3) and the carrots go into the basket (Stage4).
class CarrotsSceneManager : public BaseSceneManager {
 public:
  static constexpr float MoleShowTime = 4;
  static constexpr float MoleHideTime = 1;
  static constexpr float HoseDelay = 1;
  static constexpr int MolesPerStep = 5;

  std::vector<Handle<Hole>> Holes;
  Handle<GameObject> RightFitter;
  Handle<GameObject> SeedsHolder;
  Handle<farm::Reset> Background;
  Handle<ProgressBarBehaviour> ProgressBar;
  SpriteRef HandSkin;
  Handle<GameObject> HandItem;
  Handle<HandController> Hand;
  Handle<GameObject> HandItem2;
  Handle<farm::Reset> Hose;

  // Where the basket slides in, before the screen factor is applied to x.
  static Vector3 BasketPosition() { return {-1.27f, -0.626f, -3.35f}; }
  // Moles of the wave that starts at `count` of `target` hits.
  static int WaveSize(int count, int target);

  void Awake() override;
  // Holes still free in the current mole wave.
  const std::vector<Handle<Hole>>& CurrentHoles() const { return _currentHoles; }

  static void Describe(Schema<CarrotsSceneManager>& s);

 protected:
  void OnReset() override;
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;

 private:
  void StartMoleWave();
  Routine MoleTimer();
  Routine HoseRoutine();

  std::vector<Handle<Hole>> _currentHoles;
};

}  // namespace farm
