/*
 * Runs the tomato mini-game as a stage machine on top of BaseSceneManager. OnStageChange sets up
 * what a stage needs (a tool in the hand, the jar and spawner, the sun rays), and OnUpdateProgress
 * reacts to units counted within the stage. The hand reports back through OnItemInHandEvent, which
 * leads to OnItemInHand and a delayed progress step. OnReset puts the hand, spawner, progress bar
 * and jar pictures back to their starting state, and Stage4 relies on the spawner still being
 * disabled and holding the first wave's count.
 */
#include "minigames/tomatoes/TomatoesSceneManager.h"

#include <stdexcept>
#include <string>

#include "framework/Apple.h"
#include "framework/HandController.h"
#include "framework/ItemSpawner.h"
#include "minigames/tomatoes/Caterpillar.h"
#include "minigames/tomatoes/TomatoesHole.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/DragBehaviour.h"
#include "toolkit/Move.h"
#include "toolkit/ProgressBarBehaviour.h"

namespace farm {

FARM_REGISTER_COMPONENT(TomatoesSceneManager);

void TomatoesSceneManager::Describe(Schema<TomatoesSceneManager>& s) {
  using Self = TomatoesSceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("Hand", &Self::Hand).Required();
  s.Field("HandSkin", &Self::HandSkin);
  s.Field("TrashHolder", &Self::TrashHolder).Required();
  s.Field("Holes", &Self::Holes).Required().MinLength(1);
  s.Field("HandItem", &Self::HandItem).Required();
  s.Field("HandItem2", &Self::HandItem2).Required();
  s.Field("HandItem3", &Self::HandItem3).Required();
  s.Field("ProgressBar", &Self::ProgressBar).Required();
  s.Field("Jar", &Self::Jar).Required();
  // One picture per caterpillar of both waves, 3 + 4 = 7, because OnUpdateProgress picks them by
  // catch number.
  s.Field("JarCaterpillars", &Self::JarCaterpillars).Required().MinLength(Caterpillars);
  s.Field("CatterpillarSpawner", &Self::CatterpillarSpawner).Required();
  s.Field("SunRays", &Self::SunRays).Required();
  s.Field("Tomatoes", &Self::Tomatoes).Required().MinLength(1);
}

void TomatoesSceneManager::Awake() {
  // Holes, tomatoes and jar join ResetList before the base Awake runs, so they are already listed
  // by then.
  for (auto& hole : Holes) ResetList.Add(hole.Get());
  for (auto& tomato : Tomatoes) ResetList.Add(tomato.Get());
  ResetList.Add(Jar.Get());
  BaseSceneManager::Awake();
}

void TomatoesSceneManager::OnReset() {
  ProgressBar->ResetToDefault();
  ItemSpawner& spawner = *CatterpillarSpawner;
  // Stage4 raises Count to SecondWave, so a replay has to start again from the first wave.
  spawner.Count = FirstWave;
  spawner.StopAllRoutines();
  spawner.Reset();
  SunRays->SetActive(false);
  for (auto& picture : JarCaterpillars) picture->SetActive(false);
  // A copy the hand gave that lies outside the trash (a watering can dropped anywhere) goes too.
  if (GameObject* copy = Hand->CloneItem()) platform::Destroy(copy);
  Hand->ResetToDefault();
  Handle<TomatoesSceneManager> self(this);
  // The listener captures a handle instead of a raw pointer, so an event raised after the manager
  // is gone does nothing.
  Hand->OnItemInHandEvent.AddListener([self] {
    if (TomatoesSceneManager* game = self.Get()) game->OnItemInHand();
  });
  spawner.SetEnabled(false);
  // Iterates over a snapshot, so destroying children cannot disturb the list being walked.
  for (auto& child : ChildSnapshot(TrashHolder->GetGameObject()->Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
}

void TomatoesSceneManager::GiveHand(GameObject* item, Vector3 offset) {
  Hand->SetItem(item, offset, true);
  Hand->Show();
}

void TomatoesSceneManager::OnStageChange(StageType stage) {
  switch (stage) {
    case StageType::Stage1:
      Hand->SetSkin(HandSkin);
      Hand->SetItem(HandItem.Get(), {0, -0.2f, 0}, true);
      GameManager::Instance().PlayFarmSound("HandWithShovel", 1);
      Hand->Owner().SetActive(true);
      break;
    case StageType::Stage2:
      GiveHand(HandItem2.Get(), {0, -0.4f, 0});
      break;
    case StageType::Stage3:
      GiveHand(HandItem3.Get(), {0, -0.2f, 0});
      break;
    case StageType::Stage4: {
      SendCanAway();
      ProgressBar->Show();
      GameObject& jar = Jar->Owner();
      jar.SetActive(true);
      if (Move* move = jar.GetComponent<Move>()) {
        Vector3 target = JarPosition();
        // Only x follows the screen factor: at a factor of 1.2 the jar's -1.27 becomes -1.524,
        // while y and z stay put.
        target.x *= ScreenDifference();
        move->StartMove(target);
      }
      CatterpillarSpawner->SetEnabled(true);
      break;
    }
    case StageType::Stage5:
      ClearCaterpillars();
      StartRoutine(ActivateSunRays());
      break;
    case StageType::LevelEnd:
      break;
    default:
      // The enum value is a zero-based index, so the message adds one to give the stage's ordinary
      // number.
      throw std::out_of_range("TomatoesSceneManager: no stage " +
                              std::to_string(static_cast<int>(stage) + 1));
  }
}

void TomatoesSceneManager::OnUpdateProgress(int currentStage, int progress) {
  SceneStage* stage = CurrentStage();
  if (!stage) return;
  switch (static_cast<StageType>(currentStage)) {
    case StageType::Stage1:
      // Fires one unit before the goal: with ProgressToDone 3, the shovel is given up when
      // progress is reported as 2.
      if (progress + 1 == stage->ProgressToDone) {
        Hand->ReturnItem(ReturnHandItemType::Destroy, nullptr);
      }
      break;
    case StageType::Stage2:
      // The hand offers its next item only while the stage still has units to go.
      if (!stage->IsDone()) {
        Hand->SetNext();
        Hand->Show();
      }
      break;
    case StageType::Stage4: {
      // The last unit of the stage is not a catch, so the bar fills one unit early. With
      // ProgressToDone 8, total is 7 and three catches show 3/7, about 0.43. A goal of 1 leaves
      // total at 0, and the bar is set to full instead of dividing by it.
      const int total = stage->ProgressToDone - 1;
      if (stage->CurrentProgress == total) ProgressBar->Hide();
      ProgressBar->SetProgress(total > 0 ? static_cast<float>(stage->CurrentProgress) / total
                                         : 1.0f);
      // Equality, not a threshold, so later catches do not launch the second wave again.
      if (progress == FirstWave) {
        CatterpillarSpawner->Count = SecondWave;
        CatterpillarSpawner->Activate();
      }
      // Catch 1 shows picture 0. Progress of 0, or beyond the list, shows nothing and stays within
      // bounds.
      if (progress >= 1 && static_cast<int>(JarCaterpillars.size()) >= progress) {
        JarCaterpillars[progress - 1]->SetActive(true);
      }
      if (progress == total) {
        ClearCaterpillars();
        GameManager::Instance().PlayFarmSound("JarMove", 1);
        Hand->ReturnItem(ReturnHandItemType::Ignore, &Jar->Owner());
      }
      break;
    }
    default:
      break;
  }
}

void TomatoesSceneManager::ClearCaterpillars() {
  // The jar leaves with the catch: nothing still on a bush is left to tap afterwards.
  ItemSpawner& spawner = *CatterpillarSpawner;
  spawner.StopAllRoutines();
  spawner.SetEnabled(false);
  for (auto& child : ChildSnapshot(spawner.Owner().Children())) {
    GameObject* g = child.Get();
    auto* caterpillar = g ? g->GetComponent<Caterpillar>() : nullptr;
    // Caught caterpillars are spared; only those still waiting for a tap are destroyed.
    if (caterpillar && !caterpillar->IsCaught()) platform::Destroy(g);
  }
}

void TomatoesSceneManager::SendCanAway() {
  GameObject* can = Hand->CloneItem();
  // Acts only when the hand's current item is the Stage3 tool and a copy of it exists; otherwise
  // nothing is sent off.
  if (!can || Hand->CurrentItem() != HandItem3.Get()) return;
  // Drag goes off first, so the can cannot be pulled about while it moves away, and its "Water"
  // children are hidden so that it leaves without pouring.
  if (auto* drag = can->GetComponent<DragBehaviour>()) drag->SetEnabled(false);
  for (auto& child : ChildSnapshot(can->Children())) {
    if (GameObject* g = child.Get(); g && g->CompareTag("Water")) g->SetActive(false);
  }
  if (auto* move = can->GetComponent<Move>()) move->StartMove();
}

// Runs for whatever item reaches the hand. In Stage4 that is the point where the jar itself is
// reset, after the last catch handed it over.
void TomatoesSceneManager::OnItemInHand() {
  if (CurrentStageIndex() == static_cast<int>(StageType::Stage4)) Jar->ResetToDefault();
  StartRoutine(DelayProgress(ItemInHandDelay));
}

Routine TomatoesSceneManager::ActivateSunRays() {
  SunRays->SetActive(true);
  GameManager::Instance().PlayFarmSound("MainMagic", 0);
  for (auto& tomato : Tomatoes) tomato->Grow();
  // Rays, sound and ripening start together; the basket waits five seconds before it is activated
  // and slides in.
  co_await Seconds(SunRaysBasketDelay);
  GameManager::Instance().PlayFarmSound("BasketJoin", 1);
  GameObject& basket = Basket->Owner();
  basket.SetActive(true);
  if (Move* move = basket.GetComponent<Move>()) {
    Vector3 target = BasketPosition();
    target.x *= ScreenDifference();
    move->StartMove(target);
  }
}

}  // namespace farm
