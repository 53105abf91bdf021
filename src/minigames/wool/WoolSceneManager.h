#pragma once
#include <vector>

#include "framework/BaseSceneManager.h"

namespace farm {

class Clipper;
class Disolve;
class Sheep;

// The wool mini-game: three sheep are shorn with the clipper one after the other (Stage1), the
// wool is spun into balls on the wheel (Stage2) and the balls go into the basket (Stage3).
class WoolSceneManager : public BaseSceneManager {
 public:
  static constexpr int PatchesPerSheep = 4;
  static constexpr float NextSheepDelay = 2;

  // Parent of what is made during play; emptied by the reset.
  Handle<GameObject> TrashHolder;
  // In order of arrival.
  std::vector<Handle<farm::Sheep>> Sheep;
  Handle<farm::Clipper> Clipper;
  // One pile per sheep, shown when that sheep has been shorn.
  std::vector<Handle<Disolve>> GroundWool;
  // The spinning table; its reset prepares the wheel.
  Handle<farm::Reset> Table;

  // Where the basket slides in, before the screen factor is applied to x.
  static Vector3 BasketPosition() { return {0.171F, -0.58F, -5}; }

  void Awake() override;

  static void Describe(Schema<WoolSceneManager>& s);

 protected:
  void OnReset() override;
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;
};

}  // namespace farm
