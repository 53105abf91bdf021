/*
 * Directs the milk game's scene by telling the cow, cans, baskets and table what to do as the
 * stages change. OnLoaded refuses a scene whose stage counts don't match the places offered, Awake
 * lists the objects to reset, and OnStageChange passes the stage to the cow and then shows or
 * moves what the stage needs. Within a stage, Cow and Table report their own steps to it.
 */
#include "minigames/milk/MilkSceneManager.h"

#include <stdexcept>

#include "minigames/milk/Cow.h"
#include "minigames/milk/Table.h"
#include "platform/core/TypeRegistry.h"
#include "shell/Effects.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(MilkSceneManager);

void MilkSceneManager::Describe(Schema<MilkSceneManager>& s) {
  using Self = MilkSceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("Cow", &Self::Cow).Required();
  s.Field("Hans", &Self::Hans).Required();
  s.Field("SpawnTemplate", &Self::SpawnTemplate).Required();
  s.Field("CansHolder", &Self::CansHolder).Required();
  s.Field("CanBasket", &Self::CanBasket).Required();
  s.Field("Table", &Self::Table).Required();
  s.Field("IsTestTable", &Self::IsTestTable);
  s.Method("ShowSpawnTemplate", &Self::ShowSpawnTemplate);
}

// Every full can needs a place of its own, and every bottle before the basket's step: a scene
// that offers fewer stops here, naming the counts.
void MilkSceneManager::OnLoaded() {
  // Must come first: the checks below index stages 1 and 3.
  if (Stages.size() < 4) {
    throw std::runtime_error("Stages: " + std::to_string(Stages.size()) + " stages, needs 4");
  }
  const int cans = Stages[1].ProgressToDone;
  const int canPlaces = static_cast<int>(Cow->FullCanPositions.size());
  if (canPlaces < cans) {
    throw std::runtime_error("Cow.FullCanPositions: " + std::to_string(canPlaces) +
                             " places for the " + std::to_string(cans) + " cans of Stage2");
  }
  const int bottles = Stages[3].ProgressToDone - 1;
  const int bottlePlaces = static_cast<int>(Table->FullBottlePositions.size());
  // The basket's move is the last step, so a ProgressToDone of 4 leaves 3 bottles, exactly the
  // count at which Table starts that move. Spare places are accepted, but a different bottle count
  // is not.
  if (bottles != Table::BottlesBeforeBasket || bottlePlaces < bottles) {
    throw std::runtime_error("Table.FullBottlePositions: " + std::to_string(bottlePlaces) +
                             " places; Stage4 needs " + std::to_string(Table::BottlesBeforeBasket) +
                             " bottles and the basket (ProgressToDone " +
                             std::to_string(Table::BottlesBeforeBasket + 1) + "), has " +
                             std::to_string(Stages[3].ProgressToDone));
  }
}

void MilkSceneManager::Awake() {
  // Filled before the base Awake runs, so that it finds the list complete.
  for (auto& r : Hans) ResetList.Add(r.Get());
  ResetList.Add(CanBasket.Get());
  ResetList.Add(CansHolder.Get());
  ResetList.Add(Cow.Get());
  ResetList.Add(Table.Get());
  BaseSceneManager::Awake();
}

void MilkSceneManager::OnEnable() {
  BaseSceneManager::OnEnable();
  // The cow switches itself off in OnMoveDone, so a replay has to switch it on again; that also
  // refills its free places through Cow::OnEnable.
  Cow->Owner().SetActive(true);
}

void MilkSceneManager::ShowSpawnTemplate(Vector3 position) {
  SpawnEffect(*SpawnTemplate, position, Quaternion::Identity(), &Owner(), SpawnLifetime);
  GameManager::Instance().PlayFarmSound("MainMagic", 3);
}

void MilkSceneManager::OnStageChange(StageType stage) {
  // The cow learns the stage before the switch runs, so its own record already matches when Stage3
  // calls Remove.
  Cow->OnStageChange(stage);
  GameManager& game = GameManager::Instance();
  switch (stage) {
    case StageType::Stage1:
      Cow->Owner().SetActive(true);
      if (IsTestTable) FinishStage();
      break;
    case StageType::Stage2:
      CansHolder->Owner().SetActive(true);
      game.PlayAndRepeatSound(SoundType::Farm, "3CansApper", 3, CansSoundDelay, CansSoundRepeats);
      if (IsTestTable) FinishStage();
      break;
    case StageType::Stage3:
      Cow->Remove();
      ShowSpawnTemplate(CanBasket->Position);
      CanBasket->Owner().SetActive(true);
      game.PlaySecondSound(SoundType::Farm, "BasketJoin");
      // A table test skips the carrying, so Hans and the cans' holder are hidden by hand before
      // the stage is finished.
      if (IsTestTable) {
        for (auto& r : Hans) r->Owner().SetActive(false);
        CansHolder->Owner().SetActive(false);
        FinishStage();
      }
      break;
    case StageType::Stage4:
      if (auto* move = CanBasket->Owner().GetComponent<farm::Move>()) move->StartMove();
      game.PlaySecondSound(SoundType::Farm, "BasketLeft");
      Basket->Owner().SetActive(true);
      Table->Owner().SetActive(true);
      game.PlayFarmSound("MilkTableMove", 2);
      break;
    default:
      break;
  }
}

// Nothing is needed here per step; Table's own OnUpdateProgress reacts to the third bottle of
// Stage4.
void MilkSceneManager::OnUpdateProgress(int /*currentStage*/, int /*progress*/) {}

}  // namespace farm
