#include "minigames/wool/Sheep.h"

#include "framework/BaseSceneManager.h"
#include "minigames/wool/SheepWool.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "toolkit/Disolve.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(Sheep);

void Sheep::Describe(Schema<Sheep>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Sheep::SceneManager).Required();
  s.Field("SheepWools", &Sheep::SheepWools).Required().MinLength(1);
  s.Field("MoveScript", &Sheep::MoveScript).Required();
  s.Field("Animator", &Sheep::Animator).Required();
  s.Field("GroundWools", &Sheep::GroundWools).Required();
  s.Field("OnArrived", &Sheep::OnArrived);
  s.Method("Remove", &Sheep::Remove);
  s.Method("UpdateProgress", &Sheep::UpdateProgress);
  s.Method("ResetToDefault", &Sheep::ResetToDefault);
}

void Sheep::Awake() {
  Reset::Awake();
  // A finger lifted while a sheep walks must not leave the clipper half dragged: the sheep's
  // mover leaves the input block to the clipper.
  MoveScript->IsBlockInput = false;
  Handle<Sheep> self(this);
  MoveScript->OnMoveDone.AddListener([self] {
    if (Sheep* sheep = self.Get()) sheep->OnMoveDone();
  });
}

void Sheep::OnEnable() {
  _isLeaving = false;
  _hasArrived = false;
  Animator->SetTrigger("IsWalk");
}

void Sheep::OnMoveDone() {
  if (_isLeaving) {
    // Off screen: put away, so no part of it shows on the widest screens.
    Owner().SetActive(false);
    return;
  }
  if (_hasArrived) return;
  _hasArrived = true;
  // The walking loop that brought it in ends with it.
  GameManager::Instance().StopRepeatSound();
  Animator->SetTrigger("IsWalk");
  OnArrived.Invoke();
}

void Sheep::Remove() {
  _isLeaving = true;
  GameManager::Instance().PlayFarmSound("SheepMove", 4);
  Animator->SetTrigger("IsWalk");
  MoveScript->Delay = 0;
  MoveScript->StartMove(ExitPosition());
}

void Sheep::UpdateProgress() { SceneManager->UpdateProgress(); }

void Sheep::ResetToDefault() {
  for (auto& wool : SheepWools) wool->ResetToDefault();
  for (auto& pile : GroundWools) {
    pile->Invert = true;
    pile->ResetToDefault();
  }
  _isLeaving = false;
  _hasArrived = false;
  Reset::ResetToDefault();
}

}  // namespace farm
