/*
 * Runs the carrot game in stages: OnStageChange sets a stage up and OnUpdateProgress reacts to the
 * progress that the holes report. In Stage1, StartMoleWave and MoleTimer keep each other going,
 * and the hit that brings down the last raised mole starts the next wave at once. Finishing Stage1
 * turns the holes into seed zones ready for Stage2, and Stage4 turns those zones off again as it
 * shows the carrots.
 */
#include "minigames/carrots/CarrotsSceneManager.h"

#include <algorithm>
#include <cmath>

#include "framework/HandController.h"
#include "minigames/carrots/Hole.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"
#include "toolkit/ProgressBarBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(CarrotsSceneManager);

void CarrotsSceneManager::Describe(Schema<CarrotsSceneManager>& s) {
  using Self = CarrotsSceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("Holes", &Self::Holes).Required();
  s.Field("RightFitter", &Self::RightFitter).Required();
  s.Field("SeedsHolder", &Self::SeedsHolder).Required();
  s.Field("Background", &Self::Background).Required();
  s.Field("ProgressBar", &Self::ProgressBar).Required();
  s.Field("HandSkin", &Self::HandSkin);
  s.Field("HandItem", &Self::HandItem).Required();
  s.Field("Hand", &Self::Hand).Required();
  s.Field("HandItem2", &Self::HandItem2).Required();
  s.Field("Hose", &Self::Hose).Required();
}

// The wave grows by one mole for about every five hits and is capped by the hits still needed.
// With a target of 15, 0 hits give 1 mole; 8 hits give 1.6, rounded to 2, plus 1, so 3; 14 hits
// would give 4 but are cut to 1.
int CarrotsSceneManager::WaveSize(int count, int target) {
  int k = static_cast<int>(std::lround(static_cast<double>(count) / MolesPerStep)) + 1;
  return std::min(k, target - count);
}

void CarrotsSceneManager::Awake() {
  for (auto& hole : Holes) ResetList.Add(hole.Get());
  ResetList.Add(Background.Get());
  ResetList.Add(Hose.Get());
  BaseSceneManager::Awake();
  RightFitter->SetActive(true);
}

void CarrotsSceneManager::OnReset() {
  Hand->ResetToDefault();
  // The loop walks a snapshot, so destroying a child cannot disturb the list being iterated.
  for (auto& child : ChildSnapshot(SeedsHolder->Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
  ProgressBar->ResetToDefault();
}

void CarrotsSceneManager::OnStageChange(StageType stage) {
  GameManager& game = GameManager::Instance();
  switch (stage) {
    case StageType::Stage1:
      ProgressBar->Show();
      StartMoleWave();
      break;
    case StageType::Stage2:
      Hand->SetSkin(HandSkin);
      Hand->SetItem(HandItem.Get(), {0, 0, 0}, true);
      Hand->Owner().SetActive(true);
      game.PlayFarmSound("HandWithSeeds", 2);
      break;
    case StageType::Stage3:
      Hand->SetItem(HandItem2.Get(), {0.1f, -0.4f, 0}, true);
      Hand->Show();
      game.PlayFarmSound("HandWithSeeds", 2);
      StartRoutine(HoseRoutine());
      break;
    case StageType::Stage4: {
      game.PlayFarmSound("BasketJoin", 0);
      GameObject& basketObject = Basket->Owner();
      basketObject.SetActive(true);
      if (Move* move = basketObject.GetComponent<Move>()) {
        Vector3 target = BasketPosition();
        // Only x follows the screen: a factor of 0.5 would turn -1.27 into -0.635 and leave y and
        // z as they are.
        target.x *= ScreenDifference();
        move->StartMove(target);
      }
      for (auto& hole : Holes) hole->ActivateCarrot();
      break;
    }
    default:
      break;
  }
}

void CarrotsSceneManager::OnUpdateProgress(int currentStage, int /*progress*/) {
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  switch (static_cast<StageType>(currentStage)) {
    case StageType::Stage1:
      ProgressBar->SetProgress(stage->Fraction());
      if (!stage->IsDone()) {
        StartMoleWave();
        break;
      }
      // Ends MoleTimer, which would otherwise go on calling StartMoleWave after the last hit.
      StopAllRoutines();
      ProgressBar->Hide();
      Background->Owner().SetActive(false);
      for (auto& hole : Holes) hole->ScaleDown();
      break;
    case StageType::Stage3: {
      if (!stage->IsDone()) break;
      GameManager::Instance().PlayFarmSound("BasketJoin", 0);
      GameObject& hoseObject = Hose->Owner();
      if (Move* move = hoseObject.GetComponent<Move>()) move->StartMove();
      // With dragging off, the child cannot pull the hose about while it moves away.
      if (auto* drag = hoseObject.GetComponent<DragBehaviour>()) drag->SetEnabled(false);
      break;
    }
    default:
      break;
  }
}

void CarrotsSceneManager::StartMoleWave() {
  _currentHoles = Holes;
  if (_currentHoles.empty()) return;
  for (auto& hole : _currentHoles) {
    // A mole still up means the current wave and its timer go on, so a tap that leaves others
    // standing changes nothing here.
    if (hole->IsMoleUp()) return;
  }
  // Drops the timer of the previous wave, so that two timers never hide and raise moles against
  // each other.
  StopAllRoutines();
  StartRoutine(MoleTimer());
  SceneStage* stage = CurrentStage();
  const int count = stage ? stage->CurrentProgress : 0;
  const int target = stage ? stage->ProgressToDone : 0;
  int k = WaveSize(count, target);
  GameManager::Instance().PlayFarmSound("MoleJoin", 0);
  for (; k > 0 && !_currentHoles.empty(); --k) {
    int i = Random::Range(0, static_cast<int>(_currentHoles.size()));
    Handle<Hole> hole = _currentHoles[i];
    // A drawn hole leaves the list, so one wave cannot pick it twice.
    _currentHoles.erase(_currentHoles.begin() + i);
    hole->Mole->SetActive(true);
  }
}

// The pause after hiding has to outlast Hole::HitWait (1 s against 0.25 s): if a mole were still
// up, StartMoleWave would return without starting a new timer. That call comes last because it
// stops the running routines.
Routine CarrotsSceneManager::MoleTimer() {
  co_await Seconds(MoleShowTime);
  for (auto& hole : Holes) hole->HideMole();
  co_await Seconds(MoleHideTime);
  StartMoleWave();
}

Routine CarrotsSceneManager::HoseRoutine() {
  co_await Seconds(HoseDelay);
  Hand->ClearChilds();
  Hose->Owner().SetActive(true);
  Hand->Hide();
}

}  // namespace farm
