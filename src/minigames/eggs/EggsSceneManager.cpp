/*
 * Runs the worm feeding and then the egg catching on one shared set of hens. In Stage1 each
 * reported worm closes the beaks and brings up the next worm until the stage is done. Stage2
 * switches on the basket and the ground and starts EggRoutine, which lays eggs through the hens
 * and keeps them in _eggs, while each catch comes back through OnUpdateProgress. IsFirstTime is
 * shared with the worms, which read it before showing their arrows.
 */
#include "minigames/eggs/EggsSceneManager.h"

#include "framework/ItemSpawner.h"
#include "minigames/eggs/Hen.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/Move.h"
#include "toolkit/ProgressBarBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(EggsSceneManager);

void EggsSceneManager::Describe(Schema<EggsSceneManager>& s) {
  using Self = EggsSceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("WormSpawner", &Self::WormSpawner).Required();
  s.Field("ProgressBar", &Self::ProgressBar).Required();
  // The eggs come from a hen picked at random: a game without hens cannot be played.
  s.Field("Chickens", &Self::Chickens).Required().MinLength(1);
  s.Field("EggCollider", &Self::EggCollider).Required();
  s.Field("BasketEggs", &Self::BasketEggs).Required();
  s.Field("IsFirstTime", &Self::IsFirstTime);
  s.Method("OpenMouth", &Self::OpenMouth);
}

// Linear in the eggs caught: 0 gives 0.5, 4 give 0.7 and 10 give 1.0.
float EggsSceneManager::EggSpeed(int caught) { return EggBaseSpeed + EggSpeedStep * caught; }

void EggsSceneManager::Awake() {
  ResetList.Add(Basket.Get());
  for (auto& hen : Chickens) ResetList.Add(hen.Get());
  BaseSceneManager::Awake();
}

void EggsSceneManager::OnReset() {
  ProgressBar->ResetToDefault();
  WormSpawner->Reset();
  ClearEggs();
  IsFirstTime = true;
  // What the stages switched on goes off again: the spawner, the ground, the eggs in the basket.
  WormSpawner->Owner().SetActive(false);
  EggCollider->SetActive(false);
  for (auto& egg : BasketEggs) egg->SetActive(false);
}

void EggsSceneManager::OnStageChange(StageType stage) {
  GameManager& game = GameManager::Instance();
  game.PlayFarmSound("HenCackle", 1);
  switch (stage) {
    case StageType::Stage1:
      IsFirstTime = true;
      ProgressBar->Show();
      WormSpawner->Owner().SetActive(true);
      WormSpawner->SpawnNext();
      break;
    case StageType::Stage2: {
      ProgressBar->ResetToDefault();
      WormSpawner->Reset();
      ProgressBar->Show();
      game.PlayFarmSound("BasketJoin", 0);
      GameObject& basketObject = Basket->Owner();
      basketObject.SetActive(true);
      if (Move* move = basketObject.GetComponent<Move>()) move->StartMove(BasketPosition());
      EggCollider->SetActive(true);
      // The routine is given the index of the stage it belongs to, so it can tell later that the
      // game has moved on.
      StartRoutine(EggRoutine(CurrentStageIndex(), FirstEggDelay));
      break;
    }
    default:
      break;
  }
}

void EggsSceneManager::OnUpdateProgress(int currentStage, int progress) {
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  const float shown = stage->Fraction();
  switch (static_cast<StageType>(currentStage)) {
    case StageType::Stage1:
      // A worm has been eaten, so the arrow hints are no longer needed.
      IsFirstTime = false;
      ProgressBar->SetProgress(shown);
      if (stage->IsDone()) {
        ProgressBar->Hide();
        break;
      }
      for (auto& hen : Chickens) hen->OpenMouse(false);
      WormSpawner->Reset();
      WormSpawner->SpawnNext();
      break;
    case StageType::Stage2:
      ProgressBar->SetProgress(shown);
      if (stage->IsDone()) ProgressBar->Hide();
      // The n-th catch shows entry n - 1, so progress 3 switches on index 2. Progress of 0 or
      // beyond the end of the list shows nothing more, which keeps the index in range.
      if (progress >= 1 && static_cast<int>(BasketEggs.size()) >= progress) {
        BasketEggs[progress - 1]->SetActive(true);
      }
      break;
    default:
      break;
  }
}

void EggsSceneManager::OpenMouth(bool isOpen) {
  // The hint goes to the last hen alone. That hen clears its own flag when it shows the arrow, so
  // the flag is set again here on each call until the first worm is eaten.
  if (IsFirstTime && !Chickens.empty()) Chickens.back()->IsFirstTime = true;
  for (auto& hen : Chickens) hen->OpenMouse(isOpen);
}

// The stage is checked after the interval, not before laying, so one egg is laid in any case. With
// a first delay of 2 s and an interval of 1.5 s, eggs come at about 2, 3.5 and 5 s. When the stage
// has changed or is done, eggs still falling are removed along with the routine.
Routine EggsSceneManager::EggRoutine(int stage, float delay) {
  if (Chickens.empty()) {
    LogWarning("EggsSceneManager on '{0}' has no hens: no eggs are laid", Owner().Path());
    co_return;
  }
  while (true) {
    if (delay > 0) co_await Seconds(delay);
    const int pick = Random::Range(0, static_cast<int>(Chickens.size()));
    SceneStage* running = CurrentStage();
    const float speed = EggSpeed(running ? running->CurrentProgress : 0);
    if (GameObject* egg = Chickens[pick]->LayEgg(speed)) _eggs.push_back(egg);
    const float interval = EggInterval;
    co_await Seconds(interval);
    running = CurrentStage();
    if (CurrentStageIndex() != stage || !running || running->IsDone()) {
      ClearEggs();
      co_return;
    }
    // The first delay applies once; from here on the interval alone sets the pace.
    delay = 0;
  }
}

void EggsSceneManager::ClearEggs() {
  for (auto& egg : _eggs) {
    // Caught and broken eggs destroy themselves, so a handle may already be empty.
    if (GameObject* g = egg.Get()) platform::Destroy(g);
  }
  _eggs.clear();
}

}  // namespace farm
