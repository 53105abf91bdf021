/*
 * Runs the apple-tree level by reacting to stage changes and to progress inside a stage. A stage
 * change goes to Tree first, then equips the hand or starts a delayed routine, while progress
 * drives the hose's exit, the progress bar and the ladybird waves. Awake fills ResetList before
 * the base Awake runs, and OnReset deals with things not in that list, such as the hand and the
 * shovel holder's children.
 */
#include "minigames/apples/ApplesSceneManager.h"

#include <stdexcept>
#include <string>

#include "framework/Apple.h"
#include "framework/HandController.h"
#include "minigames/apples/Tree.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"
#include "toolkit/ProgressBarBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(ApplesSceneManager);

void ApplesSceneManager::Describe(Schema<ApplesSceneManager>& s) {
  using Self = ApplesSceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("HandSkin", &Self::HandSkin);
  s.Field("Hand", &Self::Hand).Required();
  s.Field("ShovelHolder", &Self::ShovelHolder).Required();
  s.Field("HandItem", &Self::HandItem).Required();
  s.Field("Tree", &Self::Tree).Required();
  s.Field("HandItem2", &Self::HandItem2).Required();
  s.Field("HandItem3", &Self::HandItem3).Required();
  s.Field("Hose", &Self::Hose).Required();
  s.Field("ProgressBar", &Self::ProgressBar).Required();
  // The last wave ends at 12 + 4 = 16, so the list needs 16 entries; ShowWave relies on this when
  // it indexes without a check of its own.
  s.Field("LadyBirds", &Self::LadyBirds).Required().MinLength(LadyBirdCount());
  s.Field("SunRays", &Self::SunRays).Required();
  s.Field("HandItem4", &Self::HandItem4).Required();
  s.Field("Apples", &Self::Apples).Required().MinLength(1);
}

// Matches the count exactly: 2 finds the second wave, while 3 gives null and ShowWave then does
// nothing.
const ApplesSceneManager::Wave* ApplesSceneManager::WaveAt(int count) {
  for (const Wave& w : Waves) {
    if (w.Count == count) return &w;
  }
  return nullptr;
}

void ApplesSceneManager::Awake() {
  for (auto& bird : LadyBirds) ResetList.Add(bird.Get());
  for (auto& apple : Apples) ResetList.Add(apple.Get());
  ResetList.Add(Hose.Get());
  ResetList.Add(Tree.Get());
  BaseSceneManager::Awake();
}

void ApplesSceneManager::OnReset() {
  // Walks a snapshot because destroying children can change the live list, and skips handles whose
  // object is already gone.
  for (auto& child : ChildSnapshot(ShovelHolder->Owner().Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
  Hand->ResetToDefault();
  ProgressBar->ResetToDefault();
  SunRays->SetActive(false);
}

void ApplesSceneManager::GiveHand(GameObject* item, Vector3 offset) {
  Hand->SetItem(item, offset, true);
  Hand->Show();
  GameManager::Instance().PlayFarmSound("HandWithTree", 2);
}

void ApplesSceneManager::OnStageChange(StageType stage) {
  // The tree goes first, so in Stage2 the seed drop zone is active before the hand receives its
  // item.
  Tree->OnStageChange(stage);
  GameManager& game = GameManager::Instance();
  switch (stage) {
    case StageType::Stage1:
      Hand->SetSkin(HandSkin);
      Hand->SetItem(HandItem.Get(), {0, -0.3f, 0}, true);
      game.PlayFarmSound("HandWithTree", 2);
      Hand->Owner().SetActive(true);
      break;
    case StageType::Stage2:
      GiveHand(HandItem2.Get(), {0, -0.1f, 0});
      break;
    case StageType::Stage3:
      GiveHand(HandItem4.Get(), {0, -0.1f, 0});
      break;
    case StageType::Stage4:
      GiveHand(HandItem3.Get(), {0.1f, -0.4f, 0});
      StartRoutine(HoseRoutine());
      break;
    case StageType::Stage5:
      ProgressBar->Show();
      // Waves otherwise start from OnUpdateProgress, so the one with Count 0 (ladybirds 0 and 1)
      // has to be started here.
      ShowWave(0);
      game.PlayRepeatSound("BugFly");
      break;
    case StageType::Stage6:
      StartRoutine(BasketRoutine());
      break;
    case StageType::LevelEnd:
      break;
    default:
      throw std::out_of_range("ApplesSceneManager: no stage " +
                              std::to_string(static_cast<int>(stage) + 1));
  }
}

void ApplesSceneManager::OnUpdateProgress(int currentStage, int progress) {
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  switch (static_cast<StageType>(currentStage)) {
    case StageType::Stage4: {
      if (!stage->IsDone()) break;
      SendAway(Hose->Owner());
      break;
    }
    case StageType::Stage5: {
      GameManager& game = GameManager::Instance();
      ProgressBar->SetProgress(stage->Fraction());
      game.PlayRepeatSound("BugFlyMany");
      // Each wave's Count equals the number of ladybirds shown before it, so the next wave comes
      // once those are all tapped: after 2 taps ladybirds 2 to 4 appear, and after 5 taps 5 to 7.
      ShowWave(progress);
      if (!stage->IsDone()) break;
      // The loop was requested again above even for the last tap, so it is stopped only after
      // that.
      game.StopRepeatSound();
      ProgressBar->Hide();
      SunRays->SetActive(true);
      game.PlayFarmSound("MainMagic", 3);
      for (auto& apple : Apples) apple->Grow();
      break;
    }
    default:
      break;
  }
}

void ApplesSceneManager::ShowWave(int count) {
  const Wave* wave = WaveAt(count);
  if (!wave) return;
  for (int i = wave->First; i < wave->First + wave->Size; ++i) {
    LadyBirds[i]->Owner().SetActive(true);
  }
}

Routine ApplesSceneManager::HoseRoutine() {
  co_await Seconds(HoseDelay);
  Hand->ClearChilds();
  Hose->Owner().SetActive(true);
  Hand->Hide();
}

Routine ApplesSceneManager::BasketRoutine() {
  co_await Seconds(BasketDelay);
  GameManager::Instance().PlayFarmSound("BasketJoin", 0);
  GameObject& basket = Basket->Owner();
  basket.SetActive(true);
  if (Move* move = basket.GetComponent<Move>()) {
    Vector3 target = BasketPosition();
    // Only x follows the screen: a factor of 1.2 would move the target from 1.35 to 1.62, with y
    // and z unchanged.
    target.x *= ScreenDifference();
    move->StartMove(target);
  }
}

}  // namespace farm
