#include "shell/Character.h"

#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/render/ParticleBurst.h"
#include "shell/GameManager.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(Character);

void Character::Describe(Schema<Character>& s) {
  using Self = Character;
  s.Base<Reset>("Reset")
      .Field("CharacterAnimator", &Self::CharacterAnimator)
      .Field("MoveScript", &Self::MoveScript)
      .Field("Cloud", &Self::Cloud)
      .Field("StartPosition", &Self::StartPosition)
      .Field("NextLevelPosition", &Self::NextLevelPosition)
      .Field("StartLevelPosition", &Self::StartLevelPosition)
      .Field("EndPosition", &Self::EndPosition)
      .Field("BasketPosition", &Self::BasketPosition)
      .Field("CoinParticles", &Self::CoinParticles)
      .Field("StartMoveSound", &Self::StartMoveSound)
      .Field("EndMoveSound", &Self::EndMoveSound)
      .Field("MoveType", &Self::MoveType)
      .Method("OnMoveDone", &Self::OnMoveDone)
      .Method("ShowCloud", &Self::ShowCloud)
      .Method("HideCloud", &Self::HideCloud)
      .Method("DropCoins", &Self::DropCoins);
}

void Character::SetWalk(bool walking) {
  if (platform::Animator* animator = CharacterAnimator.Get()) animator->SetBool("IsWalk", walking);
}

void Character::PlayMoveSound(const std::string& sound) {
  GameManager::Instance().PlayFarmSound(sound, 3);
}

void Character::WalkTo(const Vector3& position) {
  if (farm::Move* mover = MoveScript.Get()) mover->StartMove(position);
}

void Character::Move(CharacterMove moveType, float delay) {
  GameObject& self = Owner();
  if (!self.ActiveInHierarchy()) self.SetActive(true);
  MoveType = moveType;
  SetWalk(true);
  UpdateTransform();
  if (farm::Move* mover = MoveScript.Get()) mover->Delay = delay;
  switch (moveType) {
    case CharacterMove::Start:
      GetTransform().SetPosition(StartPosition);
      break;
    case CharacterMove::NextLevel:
      PlayMoveSound(StartMoveSound);
      GetTransform().SetPosition(NextLevelPosition);
      HideCloud();
      WalkTo(StartLevelPosition);
      break;
    case CharacterMove::StartLevel:
      PlayMoveSound(StartMoveSound);
      WalkTo(StartLevelPosition);
      break;
    case CharacterMove::End:
      PlayMoveSound(StartMoveSound);
      HideCloud();
      WalkTo(EndPosition);
      break;
  }
}

void Character::OnMoveDone() {
  SetWalk(false);
  PlayMoveSound(EndMoveSound);
  switch (MoveType) {
    case CharacterMove::NextLevel:
    case CharacterMove::StartLevel:
      ShowCloud();
      break;
    case CharacterMove::End:
      ResetToDefault();
      break;
    case CharacterMove::Start:
      break;
  }
}

void Character::ShowCloud() {
  if (GameObject* cloud = Cloud.Get()) cloud->SetActive(true);
}

void Character::HideCloud() {
  if (GameObject* cloud = Cloud.Get()) cloud->SetActive(false);
}

void Character::DropCoins(int count) {
  platform::ParticleBurst* coins = CoinParticles.Get();
  if (!coins) return;
  coins->Emit(count);
  coins->Owner().SetActive(true);
  StartRoutine(HideCoins());
}

Routine Character::HideCoins() {
  co_await Seconds(2);
  if (platform::ParticleBurst* coins = CoinParticles.Get()) coins->Owner().SetActive(false);
}

}  // namespace farm
