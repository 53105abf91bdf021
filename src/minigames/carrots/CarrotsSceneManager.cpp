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
  s.Base<BaseSceneManager>("BaseSceneManager")
      .Field("Holes", &Self::Holes)
      .Field("RightFitter", &Self::RightFitter)
      .Field("SeedsHolder", &Self::SeedsHolder)
      .Field("Background", &Self::Background)
      .Field("ProgressBar", &Self::ProgressBar)
      .Field("HandSkin", &Self::HandSkin)
      .Field("HandItem", &Self::HandItem)
      .Field("Hand", &Self::Hand)
      .Field("HandItem2", &Self::HandItem2)
      .Field("Hose", &Self::Hose);
}

int CarrotsSceneManager::WaveSize(int count, int target) {
  int k = static_cast<int>(std::lround(static_cast<double>(count) / MolesPerStep)) + 1;
  return std::min(k, target - count);
}

void CarrotsSceneManager::Awake() {
  for (auto& hole : Holes) ResetList.Add(hole.Get());
  ResetList.Add(Background.Get());
  ResetList.Add(Hose.Get());
  BaseSceneManager::Awake();
  if (GameObject* fitter = RightFitter.Get()) fitter->SetActive(true);
}

void CarrotsSceneManager::OnReset() {
  if (HandController* hand = Hand.Get()) hand->ResetToDefault();
  if (GameObject* holder = SeedsHolder.Get()) {
    for (auto& child : ChildSnapshot(holder->Children())) {
      if (GameObject* g = child.Get()) platform::Destroy(g);
    }
  }
  if (ProgressBarBehaviour* bar = ProgressBar.Get()) bar->ResetToDefault();
}

void CarrotsSceneManager::OnStageChange(StageType stage) {
  GameManager& game = GameManager::Instance();
  HandController* hand = Hand.Get();
  switch (stage) {
    case StageType::Stage1:
      if (ProgressBarBehaviour* bar = ProgressBar.Get()) bar->Show();
      StartMoleWave();
      break;
    case StageType::Stage2:
      if (hand) {
        hand->SetSkin(HandSkin);
        hand->SetItem(HandItem.Get(), {0, 0, 0}, true);
        hand->Owner().SetActive(true);
      }
      game.PlayFarmSound("HandWithSeeds", 2);
      break;
    case StageType::Stage3:
      if (hand) {
        hand->SetItem(HandItem2.Get(), {0.1f, -0.4f, 0}, true);
        hand->Show();
      }
      game.PlayFarmSound("HandWithSeeds", 2);
      StartRoutine(HoseRoutine());
      break;
    case StageType::Stage4: {
      game.PlayFarmSound("BasketJoin", 0);
      if (farm::Reset* basket = Basket.Get()) {
        GameObject& basketObject = basket->Owner();
        basketObject.SetActive(true);
        if (Move* move = basketObject.GetComponent<Move>()) {
          Vector3 target = BasketPosition();
          target.x *= ScreenDifference();
          move->StartMove(target);
        }
      }
      for (auto& hole : Holes) {
        if (Hole* h = hole.Get()) h->ActivateCarrot();
      }
      break;
    }
    default:
      break;
  }
}

void CarrotsSceneManager::OnUpdateProgress(int currentStage, int progress) {
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  switch (static_cast<StageType>(currentStage)) {
    case StageType::Stage1:
      if (ProgressBarBehaviour* bar = ProgressBar.Get()) {
        bar->SetProgress(stage->ProgressToDone > 0
                             ? static_cast<float>(progress) / stage->ProgressToDone
                             : 1.0f);
      }
      if (!stage->IsDone()) {
        StartMoleWave();
        break;
      }
      StopAllRoutines();
      if (ProgressBarBehaviour* bar = ProgressBar.Get()) bar->Hide();
      if (farm::Reset* background = Background.Get()) background->Owner().SetActive(false);
      for (auto& hole : Holes) {
        if (Hole* h = hole.Get()) h->ScaleDown();
      }
      break;
    case StageType::Stage3:
      if (!stage->IsDone()) break;
      GameManager::Instance().PlayFarmSound("BasketJoin", 0);
      if (farm::Reset* hose = Hose.Get()) {
        GameObject& hoseObject = hose->Owner();
        if (Move* move = hoseObject.GetComponent<Move>()) move->StartMove();
        if (auto* drag = hoseObject.GetComponent<DragBehaviour>()) drag->SetEnabled(false);
      }
      break;
    default:
      break;
  }
}

void CarrotsSceneManager::StartMoleWave() {
  _currentHoles = Holes;
  if (_currentHoles.empty()) return;
  for (auto& hole : _currentHoles) {
    if (Hole* h = hole.Get(); h && h->IsMoleUp()) return;
  }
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
    _currentHoles.erase(_currentHoles.begin() + i);
    if (Hole* h = hole.Get()) {
      if (GameObject* mole = h->Mole.Get()) mole->SetActive(true);
    }
  }
}

Routine CarrotsSceneManager::MoleTimer() {
  co_await Seconds(MoleShowTime);
  for (auto& hole : Holes) {
    if (Hole* h = hole.Get()) h->HideMole();
  }
  co_await Seconds(MoleHideTime);
  StartMoleWave();
}

Routine CarrotsSceneManager::HoseRoutine() {
  co_await Seconds(HoseDelay);
  HandController* hand = Hand.Get();
  if (hand) hand->ClearChilds();
  if (farm::Reset* hose = Hose.Get()) hose->Owner().SetActive(true);
  if (hand) hand->Hide();
}

}  // namespace farm
