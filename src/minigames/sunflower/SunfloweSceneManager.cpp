/*
 * Runs the four stages of the sunflower game by switching its actors on and off. OnStageChange
 * sets a stage up, and OnUpdateProgress reacts to each count inside it by sending the hose away or
 * bringing more ravens. The two timed sequences, hose and sun rays, run as routines, so the stage
 * change returns before they finish. The tractor calls ActivateHoleDropzone, which picks the hole
 * from the stage's own count.
 */
#include "minigames/sunflower/SunfloweSceneManager.h"

#include "framework/HandController.h"
#include "minigames/sunflower/SunflowerHole.h"
#include "minigames/sunflower/Tractor.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"
#include "toolkit/ProgressBarBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(SunfloweSceneManager);

void SunfloweSceneManager::Describe(Schema<SunfloweSceneManager>& s) {
  using Self = SunfloweSceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("Hand", &Self::Hand).Required();
  s.Field("TrashHolder", &Self::TrashHolder).Required();
  s.Field("Holes", &Self::Holes).Required();
  s.Field("Tractor", &Self::Tractor).Required();
  s.Field("HandItem", &Self::HandItem).Required();
  s.Field("Hose", &Self::Hose).Required();
  s.Field("ProgressBar", &Self::ProgressBar).Required();
  // The waves name ravens 0 to 5.
  s.Field("Crows", &Self::Crows).Required().MinLength(RavenCount);
  s.Field("SunRays", &Self::SunRays).Required();
  s.Method("ActivateHoleDropzone", &Self::ActivateHoleDropzone);
}

// The waves follow from the ravens already chased: one after {0}, then 1 + 2 = 3 after {1, 2}. A
// count of 2 brings none, because one raven of the second wave is still there.
std::vector<int> SunfloweSceneManager::RavenWave(int progress) {
  switch (progress) {
    case 0:
      return {0};
    case 1:
      return {1, 2};
    case 3:
      return {3, 4, 5};
    default:
      return {};
  }
}

void SunfloweSceneManager::Awake() {
  for (auto& hole : Holes) ResetList.Add(hole.Get());
  for (auto& crow : Crows) ResetList.Add(crow.Get());
  ResetList.Add(Tractor.Get());
  ResetList.Add(Hose.Get());
  BaseSceneManager::Awake();
}

void SunfloweSceneManager::OnReset() {
  ProgressBar->ResetToDefault();
  SunRays->SetActive(false);
  // The loop runs over a snapshot, so destroying children cannot disturb the list being walked.
  for (auto& child : ChildSnapshot(TrashHolder->Owner().Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
  Hand->ResetToDefault();
}

void SunfloweSceneManager::ActivateCrows(int progress) {
  for (int i : RavenWave(progress)) {
    if (i < static_cast<int>(Crows.size())) Crows[i]->Owner().SetActive(true);
  }
}

void SunfloweSceneManager::OnStageChange(StageType stage) {
  GameManager& game = GameManager::Instance();
  switch (stage) {
    case StageType::Stage1:
      Tractor->Owner().SetActive(true);
      break;
    case StageType::Stage2:
      Hand->Owner().SetActive(true);
      Hand->SetItem(HandItem.Get(), {0.1f, -0.4f, 0}, true);
      game.PlayFarmSound("HandWithSeeds", 2);
      // The hand with the seeds is shown first; ActivateHose swaps it for the hose after
      // HoseDelay.
      StartRoutine(ActivateHose());
      break;
    case StageType::Stage3:
      game.PlayRepeatSound("RavensCroak");
      ProgressBar->Show();
      // No progress has been counted yet, so the first wave is started by hand; the later ones
      // come from OnUpdateProgress.
      ActivateCrows(0);
      game.PlayFarmSound("MoveRavensSound", 2);
      break;
    case StageType::Stage4:
      game.StopRepeatSound();
      StartRoutine(ActivateSunRays());
      break;
    default:
      break;
  }
}

void SunfloweSceneManager::OnUpdateProgress(int currentStage, int progress) {
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  switch (static_cast<StageType>(currentStage)) {
    case StageType::Stage2: {
      // The hose stays until the whole stage is done, not just one sunflower.
      if (!stage->IsDone()) break;
      SendAway(Hose->Owner());
      break;
    }
    case StageType::Stage3:
      ProgressBar->SetProgress(stage->Fraction());
      if (stage->IsDone()) ProgressBar->Hide();
      if (progress == 1 || progress == 3) {
        GameManager::Instance().PlayFarmSound("MoveRavensSound", 2);
        ActivateCrows(progress);
      }
      break;
    default:
      break;
  }
}

void SunfloweSceneManager::ActivateHoleDropzone() {
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  // The count is used and not the tractor's stop number, because the turning stop opens no hole.
  // With three holes seeded, the stop after the turn opens Holes[3].
  const int index = stage->CurrentProgress;
  if (index < 0 || index >= static_cast<int>(Holes.size())) return;
  Holes[index]->ActivateDropzone();
}

Routine SunfloweSceneManager::ActivateHose() {
  co_await Seconds(HoseDelay);
  Hand->ClearChilds();
  Hose->Owner().SetActive(true);
  Hand->Hide();
}

// Times add up from the start of the stage: the basket comes after 5 seconds and the holes grow
// their heads after 5 + 1 = 6.
Routine SunfloweSceneManager::ActivateSunRays() {
  GameManager& game = GameManager::Instance();
  SunRays->SetActive(true);
  game.PlayFarmSound("MainMagic", 3);
  co_await Seconds(SunRaysTime);
  game.PlayFarmSound("BasketJoin", 0);
  GameObject& basket = Basket->Owner();
  basket.SetActive(true);
  if (Move* move = basket.GetComponent<Move>()) {
    Vector3 target = BasketPosition();
    // The screen factor applies to x alone: a factor of 1.2 would give 1.35 * 1.2 = 1.62, with y
    // and z unchanged.
    target.x *= ScreenDifference();
    move->StartMove(target);
  }
  co_await Seconds(GrowDelay);
  for (auto& hole : Holes) hole->Grow();
}

}  // namespace farm
