#pragma once
#include <vector>

#include "framework/BaseSceneManager.h"
#include "platform/render/SpriteRef.h"

namespace farm {

class Fade;
class HandController;
class Hive;
class HoneyHeath;
class HoneyHeathBig;
class ProgressBarBehaviour;
class Smoker;

// The honey mini-game: the smoker chases the bees away (Stage1), the hives are tapped open
// (Stage2), each comb is spun out in the extractor (Stage3), three jars are filled in the
// close-up (Stage4) and the full jars go into the basket (Stage5).
class HoneySceneManager : public BaseSceneManager {
 public:
  static constexpr int BeeCount = 10;
  // Bees flying in when this many have been chased: 0 (one), 1 (two), 3 (three), 6 (four).
  struct BeeWave {
    int progress;
    int first;
    int count;
  };
  static constexpr BeeWave BeeWaves[] = {{0, 0, 1}, {1, 1, 2}, {3, 3, 3}, {6, 6, 4}};

  Handle<HandController> Hand;
  SpriteRef HandSkin;
  // Parent of what is made during play; emptied by the reset.
  Handle<platform::Transform> TrashHolder;
  Handle<ProgressBarBehaviour> ProgressBar;
  std::vector<Handle<farm::Reset>> Bees;
  Handle<GameObject> HandItem;
  Handle<farm::Smoker> Smoker;
  std::vector<Handle<Hive>> Hives;
  Handle<farm::HoneyHeath> HoneyHeath;
  Handle<GameObject> Background2;
  Handle<farm::HoneyHeathBig> HoneyHeathBig;
  std::vector<Handle<farm::Reset>> FullJars;
  // The screen fade for the close-up and back (the game scene's, or the stand-alone scene's).
  Handle<farm::Fade> Fade;

  // Where the basket slides in, before the screen factor is applied to x.
  static Vector3 BasketPosition() { return {0.442f, -0.437f, -7}; }
  // Bees that fly in when `progress` bees have been chased: [first, first + count).
  static BeeWave WaveAt(int progress);

  void Awake() override;
  // The smoker copy the hand brought this level, if it is still there.
  GameObject* SmokerCopy() const { return _smokerCopy.Get(); }

  static void Describe(Schema<HoneySceneManager>& s);

 protected:
  void OnReset() override;
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;

 private:
  void ActivateBees(int progress);
  // The bees are gone: the smoker leaves the meadow (its own Move), out of the hives' way.
  void PutSmokerAway();
  void ShowCloseUp();
  void HideCloseUp();

  Handle<GameObject> _smokerCopy;
  // The bees' buzz is on the repeat channel.
  bool _isBeeSound = false;
};

}  // namespace farm
