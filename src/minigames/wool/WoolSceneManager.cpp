/*
 * Drives the wool mini-game's scene through the base class's hooks for reset, stage change and
 * progress. A stage change brings in the first sheep, the table or the basket. While the sheep are
 * shorn, the patch count alone decides when one leaves and the next arrives, so no index of the
 * current sheep is stored. The reset empties the trash holder and hides the clipper.
 */
#include "minigames/wool/WoolSceneManager.h"

#include "minigames/wool/Clipper.h"
#include "minigames/wool/Sheep.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "shell/Reset.h"
#include "toolkit/Disolve.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(WoolSceneManager);

void WoolSceneManager::Describe(Schema<WoolSceneManager>& s) {
  using Self = WoolSceneManager;
  s.Base<BaseSceneManager>("BaseSceneManager");
  s.Field("TrashHolder", &Self::TrashHolder).Required();
  // The minimum length is what lets OnStageChange take Sheep.front() without a check.
  s.Field("Sheep", &Self::Sheep).Required().MinLength(3);
  s.Field("Clipper", &Self::Clipper).Required();
  s.Field("GroundWool", &Self::GroundWool).Required().MinLength(3);
  s.Field("Table", &Self::Table).Required();
}

void WoolSceneManager::Awake() {
  ResetList.Add(Table.Get());
  ResetList.Add(Clipper.Get());
  for (auto& sheep : Sheep) ResetList.Add(sheep.Get());
  BaseSceneManager::Awake();
}

void WoolSceneManager::OnReset() {
  // Walks a snapshot of the children, so that destroying one cannot disturb the loop.
  for (auto& child : ChildSnapshot(TrashHolder->Children())) {
    if (GameObject* g = child.Get()) platform::Destroy(g);
  }
  // The clipper comes with the first sheep.
  Clipper->Owner().SetActive(false);
}

void WoolSceneManager::OnStageChange(StageType stage) {
  GameManager& game = GameManager::Instance();
  switch (stage) {
    case StageType::Stage1:
      game.PlayRepeatSound("SheepMove");
      Sheep.front()->Owner().SetActive(true);
      break;
    case StageType::Stage2:
      game.PlayFarmSound("SheepTableMove", 4);
      Table->Owner().SetActive(true);
      break;
    case StageType::Stage3: {
      game.PlayFarmSound("BasketJoin", 1);
      GameObject& basketObject = Basket->Owner();
      basketObject.SetActive(true);
      // Without a Move component the basket is still shown, it just does not slide in.
      if (auto* move = basketObject.GetComponent<farm::Move>()) {
        Vector3 target = BasketPosition();
        target.x *= ScreenDifference();
        move->StartMove(target);
      }
      break;
    }
    default:
      break;
  }
}

void WoolSceneManager::OnUpdateProgress(int currentStage, int progress) {
  // Acts on full sets of four patches: progress 4 gives index 0, progress 8 gives index 1, and
  // progress 5 does nothing.
  if (currentStage != 0 || progress <= 0 || progress % PatchesPerSheep != 0) return;
  const size_t shorn = static_cast<size_t>(progress / PatchesPerSheep) - 1;
  if (shorn >= Sheep.size()) return;
  Sheep[shorn]->Remove();
  const bool another = shorn + 1 < Sheep.size();
  if (another) GameManager::Instance().PlayRepeatSound("SheepMove");
  if (shorn < GroundWool.size()) GroundWool[shorn]->StartDisolve();
  if (another) {
    farm::Sheep& next = *Sheep[shorn + 1];
    // Set before the activation, so the delay is in place when the sheep wakes up.
    next.MoveScript->Delay = NextSheepDelay;
    next.Owner().SetActive(true);
  }
  Clipper->Hide();
}

}  // namespace farm
