/*
 * Carries one hole through the carrot game, driven by taps, by water colliders and by calls from
 * CarrotsSceneManager. Hit scores a tapped mole while Hide takes it down without a score, and both
 * hold _isClick so that a mole already leaving ignores taps. During watering, the enabled state of
 * EarthAnimator marks that soaking has begun, its speed follows the contact with water, and
 * EarthWait reports the hole when the animation is through.
 */
#include "minigames/carrots/Hole.h"

#include "framework/BaseSceneManager.h"
#include "platform/anim/Animator.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider2D.h"
#include "shell/Effects.h"
#include "shell/GameManager.h"
#include "toolkit/Scale.h"

namespace farm {

FARM_REGISTER_COMPONENT(Hole);

void Hole::Describe(Schema<Hole>& s) {
  s.Base<Reset>("Reset");
  s.Field("SceneManager", &Hole::SceneManager).Required();
  s.Field("Mole", &Hole::Mole).Required();
  s.Field("ScaleScript", &Hole::ScaleScript).Required();
  s.Field("EarthAnimator", &Hole::EarthAnimator).Required();
  s.Field("Carrot", &Hole::Carrot).Required();
  s.Field("SeedsDropzone", &Hole::SeedsDropzone).Required();
  s.Field("Particles", &Hole::Particles).Required();
  s.Field("MoleAnimator", &Hole::MoleAnimator).Required();
  s.Method("OnMoleClick", &Hole::OnMoleClick);
  s.Method("HideMole", &Hole::HideMole);
  s.Method("ScaleDown", &Hole::ScaleDown);
  s.Method("ActivateCarrot", &Hole::ActivateCarrot);
  s.Method("ShowParticles", &Hole::ShowParticles);
  s.Method("UpdateProgress", &Hole::UpdateProgress);
  s.Method("ResetToDefault", &Hole::ResetToDefault);
}

float Hole::MoleZ(float localY) {
  if (localY < 0) return LowRowZ;
  if (localY <= HighRowY) return MiddleRowZ;
  return HighRowZ;
}

void Hole::Awake() {
  Reset::Awake();
  Transform& t = Mole->GetTransform();
  Vector3 p = t.Position();
  // The row comes from the hole's local height, but the z is written to the mole's own position.
  p.z = MoleZ(GetTransform().LocalPosition().y);
  t.SetPosition(p);
}

bool Hole::IsMoleUp() const { return Mole->ActiveSelf(); }

void Hole::OnMoleClick() {
  if (_isClick) return;
  _isClick = true;
  StartRoutine(Hit());
}

Routine Hole::Hit() {
  GameManager& game = GameManager::Instance();
  game.PlayFarmSound("MagicShort", 1);
  game.PlaySoundWithDelay(SoundType::Farm, "KillMole", 1, KillSoundDelay);
  MoleAnimator->SetTrigger("IsHide");
  co_await Seconds(HitWait);
  // The mole must be down before progress is reported, because StartMoleWave checks IsMoleUp and
  // would not start the next wave.
  Mole->SetActive(false);
  UpdateProgress();
  _isClick = false;
}

void Hole::HideMole() {
  if (!IsMoleUp()) return;
  StartRoutine(Hide());
}

Routine Hole::Hide() {
  // Taps during the 0.25 s of ducking are ignored, so a mole hidden by the timer does not score.
  _isClick = true;
  GameManager::Instance().PlayFarmSound("MoleJoin", 0);
  MoleAnimator->SetTrigger("IsHide");
  co_await Seconds(HitWait);
  Mole->SetActive(false);
  _isClick = false;
}

void Hole::ScaleDown() {
  ScaleScript->ScaleDown();
  SeedsDropzone->SetActive(true);
}

void Hole::ActivateCarrot() {
  Carrot->SetActive(true);
  SeedsDropzone->SetActive(false);
}

void Hole::ShowParticles() {
  if (_isParticlesShowed) return;
  _isParticlesShowed = true;
  SpawnEffect(*Particles, GetTransform().Position(), Quaternion::Identity(), &Owner(),
              ParticlesLifetime);
}

void Hole::UpdateProgress() { SceneManager->UpdateProgress(); }

void Hole::ResetToDefault() {
  Reset::ResetToDefault();
  SeedsDropzone->SetActive(false);
  EarthAnimator->SetEnabled(false);
  _isParticlesShowed = false;
  // If a reset cuts Hit or Hide short, the flag would otherwise stay set and block later taps.
  _isClick = false;
}

bool Hole::IsWater(const platform::Collider2D& other) const {
  return other.GetGameObject() && other.Owner().CompareTag("Water");
}

void Hole::OnTriggerEnter2D(platform::Collider2D& other) {
  if (!IsWater(other)) return;
  // Only the first contact after a reset gets in here. The animator stays enabled afterwards, so
  // returning water resumes the animation without starting a second EarthWait, and the hole counts
  // once.
  if (!EarthAnimator->Enabled()) {
    EarthAnimator->SetEnabled(true);
    EarthAnimator->Play("Earth");
    StartRoutine(EarthWait());
  }
  EarthAnimator->SetSpeed(1);
}

void Hole::OnTriggerExit2D(platform::Collider2D& other) {
  if (!IsWater(other)) return;
  // Freezes the soaking where it is; EarthWait keeps polling until water returns and the animation
  // can finish.
  EarthAnimator->SetSpeed(0);
}

// Counts the hole once its earth has soaked through to the idle state.
Routine Hole::EarthWait() {
  while (!EarthAnimator->IsTag("Idle")) co_await NextFrame;
  UpdateProgress();
}

}  // namespace farm
