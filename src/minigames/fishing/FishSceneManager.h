#pragma once
#include "framework/BaseSceneManager.h"

namespace farm {

class Board;
class Boat;
class FishList;
class ProgressBarBehaviour;
class Reset;

// The fishing mini-game: the child casts the rod until enough fish are on the catch list
// (Stage1), then drags the rows of the list into the basket (Stage2).
class FishSceneManager : public BaseSceneManager {
 public:
  Handle<farm::Board> Board;
  Handle<farm::Boat> Boat;
  Handle<farm::Reset> Crab;
  Handle<farm::FishList> FishList;
  Handle<ProgressBarBehaviour> ProgressBar;
  Handle<GameObject> Background2;

  // Where the basket comes to in Stage2.
  static Vector3 BasketPosition() { return {-0.4240001f, -0.63f, -4}; }
  // Where the board leaves to once every row is in the basket, before the screen factor is
  // applied to x.
  static Vector3 BoardExitPosition() { return {2.5f, 0.107f, -3.418f}; }

  void Awake() override;

  static void Describe(Schema<FishSceneManager>& s);

 protected:
  void OnReset() override;
  void OnStageChange(StageType stage) override;
  void OnUpdateProgress(int currentStage, int progress) override;
};

}  // namespace farm
