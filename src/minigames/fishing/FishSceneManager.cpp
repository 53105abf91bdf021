/*
 * Runs a two-stage round on top of the base scene manager. OnStageChange brings in what each stage
 * needs, while OnUpdateProgress follows the counts within it: Stage1 feeds the progress bar, and
 * the end of Stage2 sends the board away. What OnStageChange switches on is put back through
 * OnReset and the objects entered in ResetList.
 */
#include "minigames/fishing/FishSceneManager.h"

#include <algorithm>

#include "minigames/fishing/Board.h"
#include "minigames/fishing/Boat.h"
#include "minigames/fishing/FishList.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/Move.h"
#include "toolkit/ProgressBarBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(FishSceneManager);

void FishSceneManager::Describe(Schema<FishSceneManager>& s) {
  using Self = FishSceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("Board", &Self::Board).Required();
  s.Field("Boat", &Self::Boat).Required();
  s.Field("Crab", &Self::Crab).Required();
  s.Field("FishList", &Self::FishList).Required();
  s.Field("ProgressBar", &Self::ProgressBar).Required();
  s.Field("Background2", &Self::Background2).Required();
}

void FishSceneManager::Awake() {
  // The list is filled before the base Awake runs, so the base finds it complete.
  ResetList.Add(Crab.Get());
  ResetList.Add(Board.Get());
  ResetList.Add(Boat.Get());
  BaseSceneManager::Awake();
}

void FishSceneManager::OnReset() {
  ProgressBar->ResetToDefault();
  Background2->SetActive(false);
}

void FishSceneManager::OnStageChange(StageType stage) {
  GameManager& game = GameManager::Instance();
  // Sits outside the switch, so it plays on every stage change, even for stages that set up
  // nothing here.
  game.PlayFarmSound("WaterSplashes", 4);
  switch (stage) {
    case StageType::Stage1:
      ProgressBar->Show();
      Crab->Owner().SetActive(true);
      break;
    case StageType::Stage2: {
      game.PlayFarmSound("BasketMove", 0);
      GameObject& basketObject = Basket->Owner();
      basketObject.SetActive(true);
      Background2->SetActive(true);
      // A Move is optional on both objects. The board's uses its own settings, while the basket's
      // is given its target here.
      if (Move* move = Board->Owner().GetComponent<Move>()) move->StartMove();
      if (Move* move = basketObject.GetComponent<Move>()) move->StartMove(BasketPosition());
      Boat->OnBasketActivate();
      FishList->ActivateFishes();
      break;
    }
    default:
      break;
  }
}

void FishSceneManager::OnUpdateProgress(int currentStage, int /*progress*/) {
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  switch (static_cast<StageType>(currentStage)) {
    case StageType::Stage1:
      // The bar gets its last fraction before the test for hiding it.
      ProgressBar->SetProgress(stage->Fraction());
      if (stage->IsDone()) ProgressBar->Hide();
      break;
    case StageType::Stage2:
      if (stage->IsDone()) {
        Vector3 exit = BoardExitPosition();
        // The factor is held at 1 or more, so the exit never comes closer than 2.5: a screen
        // factor of 0.8 leaves x at 2.5, and 1.2 takes it to 3.0.
        exit.x *= std::max(1.0f, ScreenDifference());
        if (Move* move = Board->Owner().GetComponent<Move>()) move->StartMove(exit);
      }
      break;
    default:
      break;
  }
}

}  // namespace farm
