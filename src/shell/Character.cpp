/*
 * Walks a character between level positions and keeps its animation, sounds and cloud in step.
 * Move records the kind of move and starts MoveScript; OnMoveDone must be called when the walk
 * ends, and picks the follow-up from the recorded MoveType. The coin burst runs apart from this,
 * on its own timed routine.
 */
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
  s.Base<Reset>("Reset");
  // CharacterAnimator, MoveScript, Cloud and CoinParticles are dereferenced below without null
  // checks, so they depend on being marked Required.
  s.Field("CharacterAnimator", &Self::CharacterAnimator).Required();
  s.Field("MoveScript", &Self::MoveScript).Required();
  s.Field("Cloud", &Self::Cloud).Required();
  s.Field("StartPosition", &Self::StartPosition);
  s.Field("NextLevelPosition", &Self::NextLevelPosition);
  s.Field("StartLevelPosition", &Self::StartLevelPosition);
  s.Field("EndPosition", &Self::EndPosition);
  s.Field("BasketPosition", &Self::BasketPosition).Required();
  s.Field("CoinParticles", &Self::CoinParticles).Required();
  s.Field("StartMoveSound", &Self::StartMoveSound);
  s.Field("EndMoveSound", &Self::EndMoveSound);
  s.Field("MoveType", &Self::MoveType);
  s.Method("OnMoveDone", &Self::OnMoveDone);
  s.Method("ShowCloud", &Self::ShowCloud);
  s.Method("HideCloud", &Self::HideCloud);
  s.Method("DropCoins", &Self::DropCoins);
}

void Character::SetWalk(bool walking) { CharacterAnimator->SetBool("IsWalk", walking); }

void Character::PlayMoveSound(const std::string& sound) {
  GameManager::Instance().PlayFarmSound(sound, 3);
}

void Character::WalkTo(const Vector3& position) { MoveScript->StartMove(position); }

void Character::Move(CharacterMove moveType, float delay) {
  GameObject& self = Owner();
  if (!self.ActiveInHierarchy()) self.SetActive(true);
  // Kept for OnMoveDone, which gets no argument telling it which move has ended.
  MoveType = moveType;
  SetWalk(true);
  UpdateTransform();
  // Set before the switch, so the delay is in place when WalkTo starts the move.
  MoveScript->Delay = delay;
  switch (moveType) {
    case CharacterMove::Start:
      // Only places the character; no walk is started here.
      GetTransform().SetPosition(StartPosition);
      break;
    case CharacterMove::NextLevel:
      PlayMoveSound(StartMoveSound);
      // Jumps to NextLevelPosition first, so the walk to StartLevelPosition begins there.
      // StartLevel walks to the same place from wherever the character stands.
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
    // Both moves end at StartLevelPosition, where the cloud appears; NextLevel and End hide it
    // again on setting off.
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

void Character::ShowCloud() { Cloud->SetActive(true); }

void Character::HideCloud() { Cloud->SetActive(false); }

void Character::DropCoins(int count) {
  CoinParticles->Emit(count);
  CoinParticles->Owner().SetActive(true);
  // HideCoins deactivates the particle object two seconds later, so the burst has that long to be
  // seen.
  StartRoutine(HideCoins());
}

Routine Character::HideCoins() {
  co_await Seconds(2);
  CoinParticles->Owner().SetActive(false);
}

}  // namespace farm
