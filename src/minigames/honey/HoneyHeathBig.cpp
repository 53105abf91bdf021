/*
 * Runs the jars through a repeating cycle. Enabling the object shows the empty jar, OnJarMoveEnd
 * marks it as arrived, and OnClick then starts FillRoutine, which releases a full jar, reports
 * progress and shows the next empty one. _isJar and _isFill keep taps from starting a second fill
 * or filling a jar that is not there.
 */
#include "minigames/honey/HoneyHeathBig.h"

#include "framework/BaseSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "shell/GameManager.h"
#include "toolkit/Move.h"

namespace farm {

FARM_REGISTER_COMPONENT(HoneyHeathBig);

void HoneyHeathBig::Describe(Schema<HoneyHeathBig>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &HoneyHeathBig::SceneManager).Required();
  s.Field("Animator", &HoneyHeathBig::Animator).Required();
  s.Field("FullJar", &HoneyHeathBig::FullJar).Required();
  s.Field("TrashHolder", &HoneyHeathBig::TrashHolder).Required();
  s.Field("CanPosition", &HoneyHeathBig::CanPosition);
  s.Field("Jar", &HoneyHeathBig::Jar).Required();
  s.Field("EmptyJar", &HoneyHeathBig::EmptyJar).Required();
  s.Field("MaxJarCount", &HoneyHeathBig::MaxJarCount);
  s.Method("OnJarMoveEnd", &HoneyHeathBig::OnJarMoveEnd);
  s.Method("OnClick", &HoneyHeathBig::OnClick);
  s.Method("ResetToDefault", &HoneyHeathBig::ResetToDefault);
}

void HoneyHeathBig::OnEnable() {
  EmptyJar->Owner().SetActive(true);
  GameManager::Instance().PlaySoundWithDelay(SoundType::Farm, "JarJoinLong", 0, JarSoundDelay);
}

void HoneyHeathBig::OnJarMoveEnd() { _isJar = true; }

void HoneyHeathBig::PutEmptyJarAway() {
  EmptyJar->ResetToDefault();
  EmptyJar->Owner().SetActive(false);
}

void HoneyHeathBig::OnClick() {
  // With MaxJarCount at 3, the index is 3 after the third fill has started, so no fourth can
  // begin.
  if (!_isJar || _isFill || _currentJarIndex >= MaxJarCount) return;
  _isFill = true;
  Jar->SetActive(true);
  PutEmptyJarAway();
  StartRoutine(FillRoutine());
}

Routine HoneyHeathBig::FillRoutine() {
  GameManager& game = GameManager::Instance();
  // Counted at the start of the fill, so the test at the end already includes this jar: for the
  // third, 3 < 3 fails and no empty jar follows.
  ++_currentJarIndex;
  Animator->SetTrigger("IsFill");
  game.PlayFarmSound("FlowingHoney");
  co_await Seconds(FlowTime);
  game.PlayFarmSound("CloseJarTopGlass");
  co_await Seconds(CloseTime);
  Jar->SetActive(false);
  Scene* scene = Owner().GetScene();
  GameObject* full = scene ? scene->Instantiate(*FullJar, CanPosition, Quaternion::Identity(),
                                                &TrashHolder->Owner())
                           : nullptr;
  // Without a scene no full jar appears, but the routine goes on and the fill still counts.
  if (full) {
    full->SetActive(true);
    game.PlaySoundWithDelay(SoundType::Farm, "JarLeftLong", 1, JarSoundDelay);
    if (Move* move = full->GetComponent<Move>()) move->StartMove();
  }
  // Cleared before the last wait. Taps stay refused, because _isJar remains false until the next
  // jar has arrived.
  _isFill = false;
  _isJar = false;
  co_await Seconds(LeaveTime);
  // Progress comes 3.5 s after the tap: 1 for the flow, 1.5 for closing and 1 for leaving.
  SceneManager->UpdateProgress();
  if (_currentJarIndex < MaxJarCount) {
    game.PlaySoundWithDelay(SoundType::Farm, "JarJoinLong", 0, JarSoundDelay);
    EmptyJar->Owner().SetActive(true);
  }
}

void HoneyHeathBig::ResetToDefault() {
  Jar->SetActive(false);
  // The empty jar stays hidden after a reset until OnEnable shows it.
  PutEmptyJarAway();
  _currentJarIndex = 0;
  _isFill = false;
  _isJar = false;
  Reset::ResetToDefault();
}

}  // namespace farm
